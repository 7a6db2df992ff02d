// tool_args.h - the one reading of a command line that every tool shares.
//
// Options may stand anywhere before "--", which ends them: every argument after it is an operand,
// so a TEXT beginning with '-' is given as "-- -h". A long option's value is written
// "--name=value" or "--name value", a short one's "-xvalue" or "-x value". The argument after an
// option that takes a value is that value whatever it looks like, so "--depth -1" is a depth the
// tool refuses by its range, never an unknown option. A lone "-" is an operand (standard output
// where a tool writes). Any other argument beginning with '-' that no option of the tool's table
// names is a usage error, as is a value missing or given to an option that takes none.
// --help, -h and --version are answered here, where they stand as options: the first one wins
// over any mistake elsewhere on the line, so that asking for help always gets it.
#ifndef QUILLBROOK_TOOLS_TOOL_ARGS_H
#define QUILLBROOK_TOOLS_TOOL_ARGS_H

#include <cstddef>
#include <vector>

#include "tool_cli.h"

// One row of a tool's option table.
struct ToolOption {
    int id;               // the tool's own number for the option, handed back with its value
    const char* name;     // the long form with its dashes, e.g. "--depth"
    char letter;          // the short form's letter ('d' for -d), or 0 for none; 'h' is help's
    const char* missing;  // for an option that takes a value, the usage problem printed when the
                          // value is missing; nullptr for a switch, which takes none
};

struct ToolArgument {
    int id;             // the ToolOption's id
    const char* value;  // the option's value; nullptr for a switch
};

struct ToolCommandLine {
    std::vector<ToolArgument> options;  // in the order given, repeats included
    std::vector<const char*> operands;  // every other argument, in order
};

// Reads argv by the rules above into `line`. Returns -1 when the tool should go on; otherwise the
// tool's exit status, with the answer already printed: TOOL_EXIT_OK after --help or --version,
// TOOL_EXIT_USAGE after a usage error (the problem and the usage on standard error).
int toolReadCommandLine(const ToolInfo& tool, const ToolOption* options, std::size_t count,
                        int argc, char** argv, ToolCommandLine* line);

template <std::size_t N>
int toolReadCommandLine(const ToolInfo& tool, const ToolOption (&options)[N], int argc,
                        char** argv, ToolCommandLine* line) {
    return toolReadCommandLine(tool, options, N, argc, argv, line);
}

#endif
