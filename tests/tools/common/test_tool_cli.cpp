// The command-line reader and the number reader the tools' options share. The reader: what each
// argument becomes (option, value, operand) and when the line is answered or refused, over a table
// with long and short options, switches and options with values. The number reader: the bounds
// (the lower one excluded, the upper one included), and the texts that are not one number.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "tool_args.h"
#include "tool_cli.h"

namespace {

TEST(ToolParseReal, TakesOnlyWholeNumbersWithinTheBounds) {
    struct Case {
        const char* text;
        double above, atMost;
        bool taken;
        double value;
    };
    const Case cases[] = {
        {"0.5", 0.0, 10.0, true, 0.5},
        {"10", 0.0, 10.0, true, 10.0},
        {"1e-300", 0.0, 10.0, true, 1e-300},
        {"0", 0.0, 10.0, false, 0},
        {"-1", 0.0, 10.0, false, 0},
        {"10.000001", 0.0, 10.0, false, 0},
        {"3.4028234e38", 0.0, FLT_MAX, true, 3.4028234e38},
        {"3.5e38", 0.0, FLT_MAX, false, 0},
        {"1e999", 0.0, DBL_MAX, false, 0},  // beyond a double
        {"1e-999", -1.0, 1.0, false, 0},    // below a double's smallest step
        {"nan", -DBL_MAX, DBL_MAX, false, 0},
        {"inf", 0.0, DBL_MAX, false, 0},
        {"", 0.0, 10.0, false, 0},
        {"abc", 0.0, 10.0, false, 0},
        {"1x", 0.0, 10.0, false, 0},
        {"1 ", 0.0, 10.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double got = -7.0;
        EXPECT_EQ(toolParseReal(c.text, c.above, c.atMost, &got), c.taken);
        EXPECT_EQ(got, c.taken ? c.value : -7.0);
    }
}

enum { QUIET, DEPTH, NAME };

const ToolOption kOptions[] = {
    {QUIET, "--quiet", 'q', nullptr},
    {DEPTH, "--depth", 'd', "--depth needs a value"},
    {NAME, "--name", 0, "--name needs a text"},
};

const ToolInfo kInfo = {"reader", "usage: reader [options] A B\n"};

// The line as read: "-1" (go on) or the status, then each option as "id=value" (a switch as "id"),
// then each operand in brackets.
std::string readLine(std::vector<std::string> args) {
    args.insert(args.begin(), "reader");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    ToolCommandLine line;
    const int status =
        toolReadCommandLine(kInfo, kOptions, static_cast<int>(argv.size()), argv.data(), &line);
    std::string got = std::to_string(status);
    if (status >= 0) return got;
    for (const ToolArgument& o : line.options)
        got += " " + std::to_string(o.id) + (o.value ? std::string("=") + o.value : "");
    for (const char* operand : line.operands) got += std::string(" [") + operand + "]";
    return got;
}

TEST(ToolReadCommandLine, ReadsOptionsValuesAndOperands) {
    struct Case {
        std::vector<std::string> args;
        const char* read;
    };
    const Case cases[] = {
        {{"a", "--quiet", "b"}, "-1 0 [a] [b]"},
        {{"--depth", "2", "a"}, "-1 1=2 [a]"},
        {{"--depth=2", "a"}, "-1 1=2 [a]"},
        {{"--depth=", "a"}, "-1 1= [a]"},
        {{"--name=x=y"}, "-1 2=x=y"},
        {{"--depth", "-1"}, "-1 1=-1"},          // a value, whatever it looks like
        {{"--depth", "--help"}, "-1 1=--help"},  // not a request for help
        {{"--name", "--"}, "-1 2=--"},
        {{"-d", "3", "-d4", "-q"}, "-1 1=3 1=4 0"},
        {{"-qd5"}, "-1 0 1=5"},
        {{"-qd", "-q"}, "-1 0 1=-q"},
        {{"-", "a"}, "-1 [-] [a]"},
        {{"", "a"}, "-1 [] [a]"},
        {{"a", "--", "-q", "--help", "--"}, "-1 [a] [-q] [--help] [--]"},
        {{"--depth", "1", "--depth", "2"}, "-1 1=1 1=2"},
        // answered: help and the version where they stand as options, the first one winning
        {{"a", "-h"}, "0"},
        {{"--version", "--help"}, "0"},
        {{"-qh"}, "0"},
        {{"--bogus", "--help"}, "0"},
        {{"-xh"}, "0"},
        // refused
        {{"--bogus"}, "2"},
        {{"--bogus=1", "a"}, "2"},
        {{"-x", "a"}, "2"},
        {{"-qx"}, "2"},
        {{"--quiet=1"}, "2"},
        {{"--help=1"}, "2"},
        {{"--dept", "1"}, "2"},  // no abbreviations
        {{"a", "--depth"}, "2"},
        {{"a", "-d"}, "2"},
        {{"---quiet"}, "2"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& a : c.args) trace += " '" + a + "'";
        SCOPED_TRACE(trace);
        EXPECT_EQ(readLine(c.args), c.read);
    }
}

// The answer and the refusal as a user sees them.
TEST(ToolReadCommandLine, PrintsTheHelpTheVersionAndTheProblem) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(readLine({"x", "-h"}), "0");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kInfo.usage);
    testing::internal::CaptureStdout();
    EXPECT_EQ(readLine({"--version"}), "0");
    const std::string version = testing::internal::GetCapturedStdout();
    EXPECT_EQ(version.rfind("reader (Quillbrook) ", 0), 0u) << version;
    const struct {
        std::vector<std::string> args;
        const char* problem;
    } refusals[] = {
        {{"--bogus=1"}, "unknown option --bogus"},
        {{"-qx"}, "unknown option -x"},
        {{"--quiet=1"}, "--quiet takes no value"},
        {{"a", "--depth"}, "--depth needs a value"},
        {{"-d"}, "--depth needs a value"},
        {{"--name"}, "--name needs a text"},
        {{"--bogus", "-x"}, "unknown option --bogus"},  // the first mistake
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.problem);
        testing::internal::CaptureStderr();
        EXPECT_EQ(readLine(r.args), "2");
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("reader: ") + r.problem + "\n" + kInfo.usage);
    }
}

}  // namespace
