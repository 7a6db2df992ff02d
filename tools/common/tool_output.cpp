// tool_output.cpp - safe output writing for the tools.
#include "tool_output.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tool_cli.h"

namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinks = 40;

enum class TargetKind { Missing, Regular, Direct };

struct Target {
    std::string path;  // after following symbolic links
    TargetKind kind = TargetKind::Missing;
    struct stat st;
};

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether `path` names the file standard output already writes to (as /dev/stdout does, or the
// file's own name under `>> file`). Such a path is written through standard output: replacing the
// file would drop what the shell opened for appending, and truncating it is not ours to do.
bool isStandardOutput(const char* path) {
    struct stat named, console;
    return stat(path, &named) == 0 && fstat(STDOUT_FILENO, &console) == 0 &&
           named.st_dev == console.st_dev && named.st_ino == console.st_ino;
}

bool noWriteBit(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Follows a chain of symbolic links that ends in nothing to the name of the file to create.
bool resolveMissing(const char* path, Target* target, std::string* reason) {
    std::string p = path;
    for (int hop = 0; hop <= kMaxLinks; ++hop) {
        if (lstat(p.c_str(), &target->st) != 0) {
            if (errno != ENOENT) break;
            target->path = p;
            target->kind = TargetKind::Missing;
            return true;
        }
        if (!S_ISLNK(target->st.st_mode)) break;  // appeared meanwhile
        char link[4096];
        const ssize_t n = readlink(p.c_str(), link, sizeof link);
        if (n < 0 || n >= static_cast<ssize_t>(sizeof link)) break;
        link[n] = '\0';
        p = link[0] == '/' ? std::string(link) : folderOf(p) + "/" + link;
    }
    *reason = "cannot follow the symbolic link";
    return false;
}

// Finds what writing `path` must change: through symbolic links, the regular file to replace or
// create, or the FIFO or device to write into.
bool resolveTarget(const char* path, Target* target, std::string* reason) {
    if (stat(path, &target->st) != 0) {
        if (errno == ENOENT) return resolveMissing(path, target, reason);
        *reason = toolErrnoReason(errno);
        return false;
    }
    if (S_ISDIR(target->st.st_mode)) {
        *reason = "is a directory";
        return false;
    }
    if (S_ISSOCK(target->st.st_mode)) {
        *reason = "is a socket";
        return false;
    }
    if (!S_ISREG(target->st.st_mode)) {
        // Opened by the name given, so that links such as /dev/stdout reach what they stand for.
        target->path = path;
        target->kind = TargetKind::Direct;
        return true;
    }
    char* real = realpath(path, nullptr);
    if (!real) {
        *reason = toolErrnoReason(errno);
        return false;
    }
    target->path = real;
    std::free(real);
    target->kind = TargetKind::Regular;
    return true;
}

// Writes all bytes to `fd`, retrying short writes. Returns 0 or the errno of the failure.
int writeAll(int fd, const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return 0;
}

// What is written: bytes in memory, or bytes a fill function makes piece by piece.
struct Source {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    ToolFill fill = nullptr;
    void* user = nullptr;
};

// Writes all of a source's bytes to `fd`. Returns 0 or the errno of the failure.
int writeSource(int fd, const Source& source) {
    if (!source.fill) return writeAll(fd, source.data, source.size);
    // Small enough to stay in the cache between filling and writing; not cleared first, so a
    // small output touches only the pages it fills.
    constexpr std::size_t kPiece = 256 * 1024;
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kPiece]);
    for (;;) {
        const std::size_t n = source.fill(source.user, buffer.get(), kPiece);
        if (n == 0) return 0;
        if (const int error = writeAll(fd, buffer.get(), std::min(n, kPiece))) return error;
    }
}

// A FIFO, a device or standard output: written in place, never truncated, renamed or removed.
bool writeDirect(int fd, const Source& source, std::string* reason) {
    // A reader that goes away must give an error message, not a silent death by SIGPIPE.
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    const int error = writeSource(fd, source);
    sigaction(SIGPIPE, &previous, nullptr);
    if (error != 0) *reason = toolErrnoReason(error);
    return error == 0;
}

// The folder must take a new file: it exists, is a folder and is writable.
bool checkFolder(const std::string& folder, std::string* reason) {
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) {
        *reason = errno == ENOENT ? "no such folder" : toolErrnoReason(errno);
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        *reason = "a folder on the path is not a folder";
        return false;
    }
    if (noWriteBit(st)) {
        *reason = "read-only folder";
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        *reason = errno == EROFS ? "read-only file system" : "read-only folder";
        return false;
    }
    return true;
}

// The temporary file being written, for the signal handler, which may only read memory that is
// already there: a fixed buffer, and a flag set once the buffer holds the name of a file that
// exists.
char gTemporary[4096 + 256];
volatile sig_atomic_t gTemporaryMade = 0;

// The signals that end a tool from outside while it writes; each removes the temporary file.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kStopSignalCount = sizeof kStopSignals / sizeof kStopSignals[0];

void removeTemporaryAndStop(int signal) {
    if (gTemporaryMade) unlink(gTemporary);
    gTemporaryMade = 0;
    // The signal's own action ends the process, with the status a caller expects of it; it is
    // blocked until this handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// While a temporary file exists: the handler above for each stop signal the tool does not ignore
// (a background job's ignored SIGINT stays ignored), and the previous actions to put back.
struct StopGuard {
    struct sigaction previous[kStopSignalCount];
    sigset_t stops, mask;
};

// Blocks the stop signals, so that none arrives while the name is half made or being recorded.
void blockStops(StopGuard* guard) {
    sigemptyset(&guard->stops);
    for (int s : kStopSignals) sigaddset(&guard->stops, s);
    pthread_sigmask(SIG_BLOCK, &guard->stops, &guard->mask);
}

void unblockStops(const StopGuard& guard) { pthread_sigmask(SIG_SETMASK, &guard.mask, nullptr); }

void catchStops(StopGuard* guard) {
    struct sigaction remove = {};
    remove.sa_handler = removeTemporaryAndStop;
    sigemptyset(&remove.sa_mask);
    for (int i = 0; i < kStopSignalCount; ++i) {
        sigaction(kStopSignals[i], nullptr, &guard->previous[i]);
        if (guard->previous[i].sa_handler != SIG_IGN)
            sigaction(kStopSignals[i], &remove, nullptr);
    }
}

void releaseStops(const StopGuard& guard) {
    for (int i = 0; i < kStopSignalCount; ++i)
        sigaction(kStopSignals[i], &guard.previous[i], nullptr);
}

// Writes a temporary file beside target.path and renames it over the target. A stop signal
// meanwhile removes the temporary file before the tool ends.
bool replaceAtomically(const Target& target, const Source& source, std::string* reason) {
    const std::string folder = folderOf(target.path);
    if (!checkFolder(folder, reason)) return false;
    const std::string pattern = folder + "/." + baseOf(target.path).substr(0, 200) + ".XXXXXX";
    if (pattern.size() >= sizeof gTemporary) {
        *reason = toolErrnoReason(ENAMETOOLONG);
        return false;
    }
    StopGuard guard;
    blockStops(&guard);
    catchStops(&guard);
    std::memcpy(gTemporary, pattern.c_str(), pattern.size() + 1);
    const int fd = mkstemp(gTemporary);
    if (fd < 0) {
        const int error = errno;
        releaseStops(guard);
        unblockStops(guard);
        *reason = toolErrnoReason(error);
        return false;
    }
    gTemporaryMade = 1;
    unblockStops(guard);

    mode_t mode;
    if (target.kind == TargetKind::Regular) {
        mode = target.st.st_mode & 07777;
        // Best effort: root replacing another user's file hands it back to that user.
        if (target.st.st_uid != geteuid() || target.st.st_gid != getegid())
            (void)!fchown(fd, target.st.st_uid, target.st.st_gid);
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }
    int error = writeSource(fd, source);
    if (error == 0 && fchmod(fd, mode) != 0) error = errno;
    // Replacing a file: its new contents reach the disk before the rename does, so a crash
    // cannot leave the name pointing at a file the system never wrote, with the old one gone.
    // A new name loses nothing that way, and its flush would cost as much as the writing.
    if (error == 0 && target.kind == TargetKind::Regular && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;

    blockStops(&guard);
    if (error == 0 && rename(gTemporary, target.path.c_str()) != 0) error = errno;
    if (error != 0) unlink(gTemporary);
    gTemporaryMade = 0;
    releaseStops(guard);
    unblockStops(guard);
    if (error != 0) {
        *reason = toolErrnoReason(error);
        return false;
    }
    return true;
}

}  // namespace

namespace {

bool writeOutput(const char* path, const Source& source, std::string* reason) {
    if (std::strcmp(path, "-") == 0 || isStandardOutput(path)) {
        std::fflush(stdout);
        return writeDirect(STDOUT_FILENO, source, reason);
    }
    Target target;
    if (!resolveTarget(path, &target, reason)) return false;
    if (target.kind != TargetKind::Missing) {
        if (noWriteBit(target.st)) {
            *reason = "read-only file";
            return false;
        }
        if (access(target.path.c_str(), W_OK) != 0) {
            *reason = errno == EROFS ? "read-only file system" : "read-only file";
            return false;
        }
    }
    if (target.kind != TargetKind::Direct) return replaceAtomically(target, source, reason);
    // No O_CREAT: the FIFO or device must still be there, and no O_TRUNC: it is not ours to cut.
    const int fd = open(target.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *reason = toolErrnoReason(errno);
        return false;
    }
    const bool written = writeDirect(fd, source, reason);
    if (close(fd) != 0 && written) {
        *reason = toolErrnoReason(errno);
        return false;
    }
    return written;
}

}  // namespace

bool toolWriteOutput(const char* path, const void* data, std::size_t size, std::string* reason) {
    Source source;
    source.data = static_cast<const unsigned char*>(data);
    source.size = size;
    return writeOutput(path, source, reason);
}

bool toolWriteOutputBy(const char* path, ToolFill fill, void* user, std::string* reason) {
    Source source;
    source.fill = fill;
    source.user = user;
    return writeOutput(path, source, reason);
}

bool toolOutputIsInput(const char* outputPath, const char* inputPath) {
    struct stat input, output;
    if (stat(inputPath, &input) != 0) return false;
    // "-" is standard output; any other path is followed through its links (/dev/stdout too).
    const int got = std::strcmp(outputPath, "-") == 0 ? fstat(STDOUT_FILENO, &output)
                                                      : stat(outputPath, &output);
    return got == 0 && output.st_dev == input.st_dev && output.st_ino == input.st_ino;
}

std::FILE* toolSummaryStream(const char* outputPath) {
    return std::strcmp(outputPath, "-") == 0 || isStandardOutput(outputPath) ? stderr : stdout;
}
