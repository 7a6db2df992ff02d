// fuzz_support.cpp - an anonymous in-memory file, rewritten for every input.
#include "fuzz_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

// Keeps one descriptor open for the life of the process, so every call refills the same file and
// returns the same path; a new call replaces the previous input.
int fuzzLastInputLoaded = 0;

namespace {

int memoryFile() {
    static int fd = -1;
    if (fd < 0) {
        fd = memfd_create("qb-fuzz-input", 0);
        if (fd < 0) {
            std::perror("memfd_create");
            std::abort();
        }
    }
    return fd;
}

}  // namespace

const char* fuzzFilePath(const std::uint8_t* data, std::size_t size) {
    static char path[64];
    const int fd = memoryFile();
    // Without this, a 10-byte input after a 100-byte one would keep 90 stale bytes.
    if (ftruncate(fd, 0) != 0) {
        std::perror("ftruncate");
        std::abort();
    }
    std::size_t done = 0;
    while (done < size) {
        // A write may be partial, so the next one resumes at done.
        const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (n <= 0) {
            std::perror("pwrite");
            std::abort();
        }
        done += static_cast<std::size_t>(n);
    }
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    return path;
}
