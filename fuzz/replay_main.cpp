// replay_main.cpp - runs a fuzz target over files without libFuzzer.
//
// usage: replay_<target> FILE|DIR...   (a folder is replayed file by file, in name order)
// For debugging a saved input under gdb or valgrind, and for replaying the whole corpus in a
// build made with any compiler (the sanitizers, when built in, report as usual).
//
// The corpus's named seeds say what the loader must do with them: a file whose name begins with
// "ok-" or "real-" must load, one beginning with "bad-", "cut-", "size-", "index-" or "rle-" must
// be refused (see fuzz/README.md, bad input policy). Other names (fuzzer finds) only must not
// crash. Exit status 1 when an expectation fails.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

// 1: must load, 0: must be refused, -1: no expectation.
int expectation(const std::string& path) {
    const std::string name = path.substr(path.find_last_of('/') + 1);
    for (const char* p : {"ok-", "real-"})
        if (name.rfind(p, 0) == 0) return 1;
    for (const char* p : {"bad-", "cut-", "size-", "index-", "rle-"})
        if (name.rfind(p, 0) == 0) return 0;
    return -1;
}

bool readFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    out.clear();
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void collect(const std::string& path, std::vector<std::string>& files) {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::vector<std::string> names;
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.') names.push_back(path + "/" + e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) collect(n, files);
    } else {
        files.push_back(path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE|DIR...\n", argv[0]);
        return 2;
    }
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) collect(argv[i], files);
    std::vector<std::uint8_t> bytes;
    int wrong = 0;
    for (const std::string& f : files) {
        if (!readFile(f, bytes)) {
            std::fprintf(stderr, "cannot read %s\n", f.c_str());
            return 2;
        }
        fuzzLastInputLoaded = -1;
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        const int expected = expectation(f);
        if (expected >= 0 && fuzzLastInputLoaded != expected) {
            std::fprintf(stderr, "%s: %s, expected it to be %s\n", f.c_str(),
                         fuzzLastInputLoaded ? "loaded" : "refused",
                         expected ? "loaded" : "refused");
            ++wrong;
        }
    }
    std::printf("replayed %zu inputs, %d against expectation\n", files.size(), wrong);
    if (files.empty()) return 2;
    return wrong ? 1 : 0;
}
