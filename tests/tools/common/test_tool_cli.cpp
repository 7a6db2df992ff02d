// The command-line reader and the number reader the tools' options share, and the output
// writer's clean-up when a signal stops it. The reader: what each argument becomes (option,
// value, operand) and when the line is answered or refused, over a table with long and short
// options, switches and options with values. The number reader: the bounds (the lower one
// excluded, the upper one included), and the texts that are not one number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <string>
#include <vector>

#include "test_platform.h"
#include "tool_args.h"
#include "tool_cli.h"
#include "tool_output.h"

#if QB_HAVE_POSIX
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#endif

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

#if QB_HAVE_POSIX
// The names in `folder` other than "." and "..".
std::vector<std::string> entriesOf(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* e = readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        closedir(dir);
    }
    return names;
}

double secondsNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}
#endif

// Bytes made piece by piece (pieces of every size up to the writer's buffer, more of them than
// one buffer holds) reach the file whole and in order, replacing what was there; a folder that
// cannot take the file gets the reason and nothing is left in it.
TEST(ToolWriteOutput, BytesMadePieceByPieceReachTheFileInOrder) {
#if !QB_HAVE_POSIX
    GTEST_SKIP() << "needs the POSIX file calls";
#else
    struct Maker {
        std::size_t made = 0, total = 0, calls = 0;
        static std::size_t fill(void* user, unsigned char* buffer, std::size_t capacity) {
            Maker* m = static_cast<Maker*>(user);
            const std::size_t want = (m->calls++ * 7919 + 1) % capacity + 1;
            const std::size_t n = std::min(want, m->total - m->made);
            for (std::size_t i = 0; i < n; ++i)
                buffer[i] = static_cast<unsigned char>((m->made + i) * 131 % 251);
            m->made += n;
            return n;
        }
    };
    const std::string folder = qbtest::privateTempDir() + "/pieces";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string out = folder + "/out.bin";
    std::FILE* old = std::fopen(out.c_str(), "w");
    ASSERT_TRUE(old);
    std::fputs("old", old);
    std::fclose(old);
    Maker maker;
    maker.total = (3u << 20) + 17;
    std::string reason;
    ASSERT_TRUE(toolWriteOutputBy(out.c_str(), &Maker::fill, &maker, &reason)) << reason;
    EXPECT_GT(maker.calls, 12u);
    std::FILE* f = std::fopen(out.c_str(), "rb");
    ASSERT_TRUE(f);
    std::vector<unsigned char> got(maker.total + 1);
    const std::size_t read = std::fread(got.data(), 1, got.size(), f);
    std::fclose(f);
    ASSERT_EQ(read, maker.total);
    for (std::size_t i = 0; i < read; ++i)
        ASSERT_EQ(got[i], static_cast<unsigned char>(i * 131 % 251)) << "byte " << i;
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"out.bin"});

    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    Maker again;
    again.total = 1000;
    EXPECT_FALSE(toolWriteOutputBy((folder + "/new.bin").c_str(), &Maker::fill, &again, &reason));
    EXPECT_EQ(reason, "read-only folder");
    EXPECT_EQ(entriesOf(folder), std::vector<std::string>{"out.bin"});
    chmod(folder.c_str(), 0755);
#endif
}

// A writer stopped by SIGINT, SIGTERM or SIGHUP while it writes leaves no temporary file, and the
// signal still ends it. In each round a child process writes 64 MB; the parent sends the signal
// the moment the temporary file appears, so that it lands mid-write. A child that ignores SIGINT
// (as a shell's background job does) keeps ignoring it and finishes the file.
TEST(ToolWriteOutput, AStopSignalWhileWritingLeavesNoTemporaryFile) {
#if !QB_HAVE_POSIX
    GTEST_SKIP() << "needs fork and kill";
#else
    const std::vector<unsigned char> bytes(64u << 20, 0x5a);
    const std::string folder = qbtest::privateTempDir() + "/stop";
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string out = folder + "/out.bin";
    const struct {
        int signal;
        bool ignored;
    } kinds[] = {{SIGINT, false}, {SIGTERM, false}, {SIGHUP, false}, {SIGINT, true}};
    int stoppedMidWrite = 0;
    for (int round = 0; round < 24; ++round) {
        const auto& kind = kinds[round % 4];
        SCOPED_TRACE("round " + std::to_string(round) + ", signal " + std::to_string(kind.signal) +
                     (kind.ignored ? " (ignored)" : ""));
        for (const std::string& name : entriesOf(folder)) unlink((folder + "/" + name).c_str());
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (kind.ignored) signal(SIGINT, SIG_IGN);
            std::string reason;
            _exit(toolWriteOutput(out.c_str(), bytes.data(), bytes.size(), &reason) ? 0 : 3);
        }
        // Waits, at most ten seconds, for the temporary file, then stops the child.
        bool seen = false;
        for (const double start = secondsNow(); !seen && secondsNow() - start < 10;) {
            for (const std::string& name : entriesOf(folder))
                if (name.rfind(".out.bin.", 0) == 0) seen = true;
            if (!seen && waitpid(child, nullptr, WNOHANG) == child) break;  // too quick to see
        }
        kill(child, kind.signal);
        int status = 0;
        waitpid(child, &status, 0);
        const std::vector<std::string> left = entriesOf(folder);
        struct stat st;
        if (WIFSIGNALED(status)) {
            EXPECT_FALSE(kind.ignored) << "an ignored signal stopped the writer";
            EXPECT_EQ(WTERMSIG(status), kind.signal);
            EXPECT_TRUE(left.empty()) << "left behind: " << left.front();
            stoppedMidWrite += seen;
        } else {
            // The write won the race, or the signal was ignored: the whole file, nothing else.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(left, std::vector<std::string>{"out.bin"});
            EXPECT_TRUE(stat(out.c_str(), &st) == 0 && st.st_size == off_t(bytes.size()));
        }
    }
    // Without a stop mid-write this test would show nothing.
    EXPECT_GT(stoppedMidWrite, 0);
#endif
}

}  // namespace
