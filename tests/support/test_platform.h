// test_platform.h - what a test may use beyond ISO C++, named so that a test which cannot run on
// a host says so (GTEST_SKIP with the reason) instead of passing without checking.
//
//   QB_HAVE_POSIX   POSIX calls (setrlimit, /proc, fork-based death tests); 0 on Windows
//   QB_UNDER_ASAN   1 in a build with AddressSanitizer, which runs a test a few times slower and
//                   counts its shadow memory as resident, so bounds of time and memory widen
//
// openDescriptorCount() shows a file left open: the entries of /proc/self/fd where there is one;
// elsewhere (Windows) the lowest free C runtime descriptor, which a file left open moves up too.
//
// privateTempDir() is a folder of the process's own for the files a test writes, made and
// removed with std::filesystem, so that test processes running side by side never share a name.
#ifndef QUILLBROOK_TESTS_TEST_PLATFORM_H
#define QUILLBROOK_TESTS_TEST_PLATFORM_H

#if defined(__unix__) || defined(__APPLE__)
#define QB_HAVE_POSIX 1
#else
#define QB_HAVE_POSIX 0
#endif

#if defined(__SANITIZE_ADDRESS__)
#define QB_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QB_UNDER_ASAN 1
#endif
#endif
#ifndef QB_UNDER_ASAN
#define QB_UNDER_ASAN 0
#endif

#if !QB_HAVE_POSIX && defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace qbtest {

struct PrivateTempDir {
    std::string path;
    PrivateTempDir() {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = ".";
        std::random_device seed;
        std::mt19937 pick(seed());
        // create_directory reports whether it made the folder, so a name in use is never shared.
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            fs::path candidate = base / ("qb_test_" + std::to_string(pick()));
            if (fs::create_directory(candidate, ec)) path = candidate.string();
        }
        // Sharing the system's folder would let side-by-side tests overwrite each other's
        // files: stop the test program with the reason instead.
        if (path.empty()) {
            std::fprintf(stderr, "cannot make a private temporary folder in %s\n",
                         base.string().c_str());
            std::abort();
        }
    }
    ~PrivateTempDir() {
        std::error_code ec;
        if (path.find("qb_test_") != std::string::npos) std::filesystem::remove_all(path, ec);
    }
};

inline int openDescriptorCount() {
    int n = 0;
#if QB_HAVE_POSIX
    std::error_code ec;
    for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end;
         it.increment(ec))
        ++n;
#elif defined(_WIN32)
    n = _open("NUL", _O_RDONLY);
    if (n >= 0) _close(n);
#endif
    return n;
}

inline const std::string& privateTempDir() {
    static PrivateTempDir dir;
    return dir.path;
}

}  // namespace qbtest

#endif
