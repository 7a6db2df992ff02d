// tool_run.h - a tool run as a program from a test: its exit status and both output streams.
#ifndef QUILLBROOK_TESTS_TOOL_RUN_H
#define QUILLBROOK_TESTS_TOOL_RUN_H

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ToolRun {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out, err;
};

inline std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// One shell word, whatever the string holds.
inline std::string shellQuoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs `program` with `args` (each passed as one word); the streams go through the files
// dir/stdout and dir/stderr.
inline ToolRun runTool(const std::string& program, const std::vector<std::string>& args,
                       const std::string& dir) {
    std::string command = shellQuoted(program);
    for (const std::string& a : args) command += " " + shellQuoted(a);
    command += " >" + shellQuoted(dir + "/stdout") + " 2>" + shellQuoted(dir + "/stderr");
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = slurp(dir + "/stdout");
    run.err = slurp(dir + "/stderr");
    return run;
}

#endif
