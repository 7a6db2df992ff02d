// tool_cli.h - the command-line policy every tool shares: --help and --version on standard
// output with status 0 (answered by the command-line reader, tool_args.h), a bad command line on
// standard error with status 2, and input or output failures as one line
// "TOOL: what failed: 'PATH': reason" with status 1.
#ifndef QUILLBROOK_TOOLS_TOOL_CLI_H
#define QUILLBROOK_TOOLS_TOOL_CLI_H

#include <string>

// Exit statuses.
constexpr int TOOL_EXIT_OK = 0;
constexpr int TOOL_EXIT_FAILURE = 1;  // an input or output failed
constexpr int TOOL_EXIT_USAGE = 2;    // the command line is wrong

struct ToolInfo {
    const char* name;   // e.g. "bmfconv"; starts every message
    const char* usage;  // the whole help text, beginning "usage: NAME ..." and ending in '\n'
};

// Prints "NAME: problem" (unless problem is empty) and the usage on standard error; returns
// TOOL_EXIT_USAGE.
int toolUsageError(const ToolInfo& tool, const std::string& problem);

// Prints "NAME: what: 'path': reason" on standard error; returns TOOL_EXIT_FAILURE.
int toolFailure(const ToolInfo& tool, const char* what, const char* path,
                const std::string& reason);

// Reads all of `text` as a number with above < value <= atMost into `out`. Returns false, leaving
// `out` alone, for an empty text, trailing characters, a value beyond the range of a double (or
// below its smallest step), NaN, or a value outside the bounds.
bool toolParseReal(const char* text, double above, double atMost, double* out);

// A short lower-case reason for an errno value, e.g. "no such file", "permission denied".
std::string toolErrnoReason(int error);

// Checks that `path` names a regular file the tool can read. Returns false with the reason
// ("no such file", "is a directory", "permission denied", ...) otherwise. A file with no read
// permission bit at all counts as unreadable even for root, who could open it anyway.
bool toolCheckInput(const char* path, std::string* reason);

#endif
