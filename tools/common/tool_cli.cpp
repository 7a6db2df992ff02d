// tool_cli.cpp - the shared command-line policy.
#include "tool_cli.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Gives failures one form and one exit status, and checks input files and numbers before they are
// used. The two reporting functions print on standard error and return the status, so a caller can
// return their result directly. The checks print nothing: they return false, and toolCheckInput
// also leaves a reason that fits toolFailure's last argument.
int toolUsageError(const ToolInfo& tool, const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "%s: %s\n", tool.name, problem.c_str());
    std::fputs(tool.usage, stderr);
    return TOOL_EXIT_USAGE;
}

int toolFailure(const ToolInfo& tool, const char* what, const char* path,
                const std::string& reason) {
    std::fprintf(stderr, "%s: %s: '%s': %s\n", tool.name, what, path, reason.c_str());
    return TOOL_EXIT_FAILURE;
}

std::string toolErrnoReason(int error) {
    switch (error) {
        case ENOENT: return "no such file";
        case ENOTDIR: return "a folder on the path is not a folder";
        case EACCES:
        case EPERM: return "permission denied";
        case EISDIR: return "is a directory";
        case ENOSPC: return "no space left on the device";
        case EROFS: return "read-only file system";
        case ENAMETOOLONG: return "the name is too long";
        case ELOOP: return "too many levels of symbolic links";
        case EPIPE: return "the reader went away (broken pipe)";
        default: break;
    }
    std::string text = std::strerror(error);
    // Only an ASCII capital is lowered, so "Invalid argument" becomes "invalid argument".
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}

bool toolCheckInput(const char* path, std::string* reason) {
    struct stat st;
    if (stat(path, &st) != 0) {
        *reason = toolErrnoReason(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        *reason = "is a directory";
        return false;
    }
    // Must come before the open below, which on a FIFO would wait for a writer.
    if (!S_ISREG(st.st_mode)) {
        *reason = "not a regular file";
        return false;
    }
    if ((st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0) {
        *reason = "permission denied";
        return false;
    }
    // The mode bits do not say whether this user may read the file; opening it does.
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *reason = toolErrnoReason(errno);
        return false;
    }
    close(fd);
    return true;
}

bool toolParseReal(const char* text, double above, double atMost, double* out) {
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an old value would refuse a good
    // number.
    errno = 0;
    const double value = std::strtod(text, &end);
    // Written so that NaN fails both bounds.
    if (errno != 0 || end == text || *end != '\0' || !(value > above) || !(value <= atMost))
        return false;
    *out = value;
    return true;
}
