// tool_args.cpp - the shared command-line reader.
#include "tool_args.h"

#include <cstdio>
#include <cstring>
#include <string>

#ifndef QB_PROJECT_VERSION
#error "QB_PROJECT_VERSION must come from the build"
#endif

namespace {

// Walks argv once, sorting arguments into options, matched against the caller's table, and
// operands. The long and short readers append to the caller's ToolCommandLine and move the shared
// index on when they take the next argument as a value. Neither prints or stops the walk: requests
// for help and mistakes are kept in a Reading, and toolReadCommandLine settles the outcome after
// the last argument, help or version first, then the mistake, then -1.
enum class Info { None, Help, Version };

// What reading has found so far: the first request for help or the version, the first mistake.
struct Reading {
    Info info = Info::None;
    std::string problem;
};

// Keeps the earliest mistake. An empty string stands for "none yet", so a problem must have some
// text to count.
void noteProblem(Reading* reading, const std::string& problem) {
    if (reading->problem.empty()) reading->problem = problem;
}

// The length is compared as well as the text: `name` may run on into "=value", and without the
// length test "--dep" would match "--depth".
const ToolOption* findLong(const ToolOption* options, std::size_t count, const char* name,
                           std::size_t length) {
    for (std::size_t i = 0; i < count; ++i)
        if (std::strlen(options[i].name) == length &&
            std::strncmp(options[i].name, name, length) == 0)
            return &options[i];
    return nullptr;
}

const ToolOption* findShort(const ToolOption* options, std::size_t count, char letter) {
    for (std::size_t i = 0; i < count; ++i)
        if (options[i].letter != 0 && options[i].letter == letter) return &options[i];
    return nullptr;
}

// Reads the long option argv[*i] ("--name" or "--name=value"), taking the next argument as its
// value where it needs one.
void readLong(const ToolOption* options, std::size_t count, int argc, char** argv, int* i,
              Reading* reading, ToolCommandLine* line) {
    const char* arg = argv[*i];
    const char* equals = std::strchr(arg, '=');
    // For "--depth=5" the length is 7, which leaves "--depth" as the name and "5" after the sign.
    const std::size_t length = equals ? static_cast<std::size_t>(equals - arg) : std::strlen(arg);
    const std::string name(arg, length);
    if (name == "--help" || name == "--version") {
        if (equals)
            noteProblem(reading, name + " takes no value");
        else if (reading->info == Info::None)
            reading->info = name == "--help" ? Info::Help : Info::Version;
        return;
    }
    const ToolOption* option = findLong(options, count, arg, length);
    if (!option) {
        noteProblem(reading, "unknown option " + name);
        return;
    }
    const char* value = nullptr;
    if (!option->missing) {
        if (equals) noteProblem(reading, name + " takes no value");
    } else if (equals) {
        value = equals + 1;
    } else if (*i + 1 < argc) {
        // Moves the caller's index too, so the main loop does not read the value again as an
        // option or operand.
        value = argv[++*i];
    } else {
        noteProblem(reading, option->missing);
        return;
    }
    // The value points into argv, not at a copy, so it lasts only as long as argv does.
    line->options.push_back({option->id, value});
}

// Reads the short options of argv[*i] ("-x", several switches "-xy", or "-xvalue"), taking the
// next argument as the value of a last letter that needs one. 'h' is everyone's.
void readShort(const ToolOption* options, std::size_t count, int argc, char** argv, int* i,
               Reading* reading, ToolCommandLine* line) {
    const char* arg = argv[*i];
    for (const char* p = arg + 1; *p != '\0'; ++p) {
        if (*p == 'h') {
            if (reading->info == Info::None) reading->info = Info::Help;
            continue;
        }
        const ToolOption* option = findShort(options, count, *p);
        if (!option) {
            // Read on: a later 'h' still gets its help.
            noteProblem(reading, std::string("unknown option -") + *p);
            continue;
        }
        if (!option->missing) {
            line->options.push_back({option->id, nullptr});
            continue;
        }
        // The rest of the argument is the value, so reading stops here: with a switch 'x' and a
        // value option 'd', "-xd5h" gives x, then d with "5h", and that 'h' asks for nothing.
        if (p[1] != '\0') {
            line->options.push_back({option->id, p + 1});
        } else if (*i + 1 < argc) {
            line->options.push_back({option->id, argv[++*i]});
        } else {
            noteProblem(reading, option->missing);
        }
        return;
    }
}

}  // namespace

int toolReadCommandLine(const ToolInfo& tool, const ToolOption* options, std::size_t count,
                        int argc, char** argv, ToolCommandLine* line) {
    line->options.clear();
    line->operands.clear();
    Reading reading;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Testing optionsEnded first makes a second "--" an operand. An empty argument is one as
        // well, since its first character is not '-'.
        if (optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            line->operands.push_back(arg);
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (arg[1] == '-') {
            readLong(options, count, argc, argv, &i, &reading, line);
        } else {
            readShort(options, count, argc, argv, &i, &reading, line);
        }
    }
    switch (reading.info) {
        case Info::Help:
            std::fputs(tool.usage, stdout);
            return TOOL_EXIT_OK;
        case Info::Version:
            std::printf("%s (Quillbrook) %s\n", tool.name, QB_PROJECT_VERSION);
            return TOOL_EXIT_OK;
        case Info::None: break;
    }
    if (!reading.problem.empty()) return toolUsageError(tool, reading.problem);
    return -1;
}
