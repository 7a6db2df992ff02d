// textmesh on hostile fonts and at the ends of its options' ranges, through the tool itself: a
// font FreeType rejects, a truncated one, a glyph count its tables do not hold, a glyf table of
// random bytes, glyphs of 32,000 and 60,000 points, CFF subroutines that nest and recurse, each
// with every finish; then the smallest and largest sizes, the finest tolerance on a plate,
// rounding in 64 steps, a bevel wider than any stroke, the smallest cylinder, huge outsets and
// plates, and a 100 KB text file. Every run must end in exit status 0 and a closed mesh, or in
// 1 or 2 with one line that says why, the user's file at OUT as it was and nothing else left in
// its folder; within a time limit and 2 GiB of address space (peak resident memory under
// AddressSanitizer, whose shadow needs far more address space than that).
//
// The hostile fonts are written at test time by tests/text/make_hostile_fonts.py
// (python3-fonttools); the other cases use Debian's DejaVu Sans.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "mesh_repair.h"
#include "stl_read.h"
#include "test_platform.h"

namespace {

constexpr bool kAsan = QB_UNDER_ASAN;

// Every run's bounds. The sanitizers run the tool a few times slower, and their shadow memory
// counts as resident.
constexpr double kSeconds = kAsan ? 300.0 : 90.0;
constexpr long kAddressSpace = 2L << 30;
constexpr long kPeakMbUnderAsan = 3072;

const char* const DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const USERS_FILE = "the user's own file, which a failed run must leave alone\n";

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// A temporary folder, removed with what is in it (one level deep).
struct TempDir {
    std::string path;
    explicit TempDir(const char* name) {
        std::string tmpl = "/tmp/" + std::string(name) + "-XXXXXX";
        if (mkdtemp(&tmpl[0])) path = tmpl;
    }
    ~TempDir() {
        if (path.empty()) return;
        for (const std::string& n : entries(path)) unlink((path + "/" + n).c_str());
        rmdir(path.c_str());
    }
};

struct ToolRun {
    int status = -1;  // exit status; -1 for a signal or the time limit
    bool timedOut = false;
    int signal = 0;
    double seconds = 0.0;
    long peakMb = 0;
    std::string err;
};

// Runs textmesh with `args` in the folder `dir` (its streams there), under the limits.
ToolRun runTextmesh(const std::vector<std::string>& args, const std::string& dir, long addressSpace,
                    double limit) {
    const std::string errPath = dir + "/.stderr", outPath = dir + "/.stdout";
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        if (!kAsan) {
            const rlimit as = {static_cast<rlim_t>(addressSpace),
                               static_cast<rlim_t>(addressSpace)};
            setrlimit(RLIMIT_AS, &as);
        }
        std::vector<char*> argv;
        std::string program = QB_TEXTMESH;
        argv.push_back(&program[0]);
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ToolRun run;
    if (pid < 0) return run;
    int raw = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &raw, WNOHANG, &usage);
        run.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (done == pid) break;
        if (run.seconds > limit && !run.timedOut) {
            run.timedOut = true;
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.status = WIFEXITED(raw) && !run.timedOut ? WEXITSTATUS(raw) : -1;
    run.signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    run.peakMb = usage.ru_maxrss / 1024;
    run.err = slurp(errPath);
    unlink(errPath.c_str());
    unlink(outPath.c_str());
    return run;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The notes a successful or failed run may print besides its one line of failure.
bool isNote(const std::string& line) {
    return line.find("has no glyph in") != std::string::npos ||
           line.find("they keep a flat top") != std::string::npos ||
           line.find("single precision holds its points only to") != std::string::npos;
}

enum class Expect { any, ok, refused };

// What Debian's admesh finds in an STL file: each repair it would make must be zero, and the
// volume positive.
void expectAdmeshClean(const std::string& stl) {
    std::string report;
    if (FILE* p = popen(("admesh '" + stl + "' 2>&1").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) report.append(buf, n);
        EXPECT_EQ(pclose(p), 0) << report;
    }
    for (const char* label :
         {"Total disconnected facets", "Degenerate facets", "Edges fixed", "Facets removed",
          "Facets added", "Facets reversed", "Backwards edges", "Normals fixed"}) {
        const std::size_t at = report.find(label);
        ASSERT_NE(at, std::string::npos) << "no " << label << " in admesh's report:\n" << report;
        EXPECT_EQ(std::strtol(report.c_str() + report.find(':', at) + 1, nullptr, 10), 0)
            << label << "\n" << report;
    }
    const std::size_t volume = report.find("Volume   :");
    ASSERT_NE(volume, std::string::npos) << report;
    EXPECT_GT(std::strtod(report.c_str() + volume + 10, nullptr), 0.0) << report;
}

// Runs one case into a folder of its own, OUT there holding the user's file, and checks the
// outcome as the header says; `what` names the case in messages. With `admesh`, a mesh made
// must also be one Debian's admesh finds nothing to repair in.
void expectClean(const std::string& what, std::vector<std::string> args, Expect expect,
                 ToolRun* ran = nullptr, long addressSpace = kAddressSpace,
                 double limit = kSeconds, bool admesh = false) {
    TempDir dir("textmesh-hostile");
    ASSERT_FALSE(dir.path.empty());
    const std::string out = dir.path + "/out.stl";
    spit(out, USERS_FILE);
    args.push_back(out);
    const ToolRun run = runTextmesh(args, dir.path, addressSpace, limit);
    if (ran) *ran = run;
    SCOPED_TRACE(what + " (" + std::to_string(run.seconds) + " s, " +
                 std::to_string(run.peakMb) + " MB)\n" + run.err);
    EXPECT_FALSE(run.timedOut) << "still running after " << limit << " s";
    EXPECT_EQ(run.signal, 0) << "ended by a signal (out of memory, or a crash)";
    if (kAsan) {
        EXPECT_LE(run.peakMb, kPeakMbUnderAsan);
    }
    ASSERT_TRUE(run.status >= 0 && run.status <= 2) << "exit status " << run.status;
    const std::vector<std::string> lines = linesOf(run.err);
    for (const std::string& name : entries(dir.path))
        EXPECT_EQ(name, "out.stl") << "left behind in the output's folder";
    if (run.status == 0) {
        EXPECT_NE(expect, Expect::refused) << "made a mesh where a refusal was due";
        for (const std::string& line : lines) EXPECT_TRUE(isNote(line)) << line;
        IndexedMesh mesh;
        ASSERT_TRUE(stlReadIndexed(out, &mesh)) << "no binary STL at OUT";
        ASSERT_FALSE(mesh.indices.empty()) << "no binary STL at OUT";
        const MeshEdgeCheck check = meshCheckEdges(mesh);
        EXPECT_TRUE(meshIsClosed(check))
            << check.openEdges << " open, " << check.overusedEdges << " overused, "
            << check.misorientedEdges << " misoriented edges, " << check.degenerateFaces
            << " degenerate faces, " << check.inwardParts << " inward parts";
        if (admesh) expectAdmeshClean(out);
        return;
    }
    EXPECT_NE(expect, Expect::ok) << "refused a text it should mesh";
    EXPECT_EQ(slurp(out), USERS_FILE) << "the user's file at OUT was changed";
    ASSERT_FALSE(lines.empty()) << "refused without a word";
    if (run.status == 2) {
        // A bad command line: its line, then the usage.
        EXPECT_EQ(lines[0].rfind("textmesh: ", 0), 0u) << lines[0];
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1].rfind("usage: ", 0), 0u) << lines[1];
        return;
    }
    std::size_t failures = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.rfind("textmesh: ", 0), 0u) << line;
        if (!isNote(line)) ++failures;
    }
    EXPECT_EQ(failures, 1u) << "not one line of failure";
}

// The hostile fonts, once per run, beside a truncated one and one FreeType rejects.
struct HostileFonts {
    TempDir dir{"textmesh-hostile-fonts"};
    std::string skip;
    HostileFonts() {
        const std::string source = QB_SOURCE_DIR;
        const std::string script = source + "/tests/text/make_hostile_fonts.py";
        if (std::system("/usr/bin/python3 -c 'import fontTools' >/dev/null 2>&1") != 0) {
            skip = "python3-fonttools is not installed (bash scripts/deps.sh test installs it)";
            return;
        }
        if (dir.path.empty() ||
            std::system(("/usr/bin/python3 " + script + " " + dir.path + " >/dev/null").c_str()) !=
                0) {
            skip = "make_hostile_fonts.py could not write the fonts";
            return;
        }
        // Cut within the tables FreeType reads first, and a file with a font's first bytes
        // and nothing a font holds after them.
        const std::string many = slurp(path("many-points.ttf"));
        spit(path("truncated.ttf"), many.substr(0, many.size() / 3));
        spit(path("cut-in-directory.ttf"), many.substr(0, 40));
        spit(path("rejected.otf"), "OTTO" + std::string(300, '\x7f'));
    }
    std::string path(const char* name) const { return dir.path + "/" + name; }
};

const HostileFonts& hostileFonts() {
    static const HostileFonts fonts;
    return fonts;
}

// The finishes every hostile font goes through.
const std::vector<std::vector<std::string>>& finishes() {
    static const std::vector<std::vector<std::string>> all = {
        {},
        {"--outset", "0.3"},
        {"--bevel", "0.5"},
        {"--round", "0.5:8"},
        {"--plate", "2:1.5:1", "--hole", "3"},
        {"--engrave", "0.5"},
        {"--wrap", "20"},
        {"--outset", "0.2", "--round", "0.3:4", "--plate", "2:1:1", "--hole", "3", "--wrap", "30"},
    };
    return all;
}

std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
}

void hostileFontWithEveryFinish(const char* font, const char* text, Expect expect) {
    const HostileFonts& fonts = hostileFonts();
    if (!fonts.skip.empty()) GTEST_SKIP() << "SKIP: " << fonts.skip;
    for (const std::vector<std::string>& finish : finishes()) {
        std::vector<std::string> args = {fonts.path(font), text};
        args.insert(args.end(), finish.begin(), finish.end());
        expectClean(std::string(font) + " '" + text + "' " + joined(finish), args, expect);
    }
}

// Fonts that cannot be opened, whatever the finish: one line each.
TEST(TextmeshHostile, UnreadableFonts) {
    for (const char* font : {"rejected.otf", "truncated.ttf", "cut-in-directory.ttf"})
        hostileFontWithEveryFinish(font, "Aa", Expect::refused);
}

// 65,535 glyphs claimed for 4: 'X' maps past the tables, 'Y' to the first glyph beyond them.
TEST(TextmeshHostile, HugeGlyphCount) {
    hostileFontWithEveryFinish("huge-count.ttf", "ABXYa", Expect::ok);
}

// Glyph records of random bytes: nothing draws, or what draws is closed.
TEST(TextmeshHostile, GarbageGlyphs) {
    hostileFontWithEveryFinish("garbage-glyf.ttf", "ABCDa", Expect::any);
}

// Subroutines 30 deep and one that calls itself, beside a charstring of 10,000 curves.
TEST(TextmeshHostile, CffSubroutines) {
    hostileFontWithEveryFinish("cff-hostile.otf", "ABCa", Expect::any);
}

// 300 overlapping circles and 16,000 conic arcs with every finish; one contour of 32,000 points
// plain and on a plate (its finishes in ManyClosePointsFinished); 60,000 points, more than
// FreeType's outlines hold.
TEST(TextmeshHostile, ManyPoints) {
    hostileFontWithEveryFinish("many-points.ttf", "BCa", Expect::ok);
    const HostileFonts& fonts = hostileFonts();
    expectClean("a contour of 32,000 points", {fonts.path("many-points.ttf"), "A"}, Expect::ok);
    expectClean("a contour of 32,000 points on a plate",
                {fonts.path("many-points.ttf"), "Aa", "--plate", "1:1:1", "--hole", "2"},
                Expect::ok);
    expectClean("60,000 points", {fonts.path("many-points.ttf"), "D", "--round", "0.5:8"},
                Expect::refused);
}

// Offsets of outlines whose points lie far closer together than the offset: the saw blade of
// 32,000 points, its teeth 0.0023 apart, grown (the notches fill), chamfered and rounded (the
// teeth go), both, and grown by the most the tool allows (which ran for minutes); the wave's
// 16,000 arcs grown and chamfered. Each closed and clean to admesh, within a limit well short
// of the tens of seconds Clipper once took over them.
TEST(TextmeshHostile, ManyClosePointsFinished) {
    const HostileFonts& fonts = hostileFonts();
    if (!fonts.skip.empty()) GTEST_SKIP() << "SKIP: " << fonts.skip;
    if (std::system("command -v admesh >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "SKIP: admesh is not installed (bash scripts/deps.sh test installs it)";
    const double limit = kAsan ? 150.0 : 30.0;
    const struct {
        const char* glyph;
        std::vector<std::string> finish;
    } cases[] = {
        {"A", {"--outset", "0.3"}},
        {"A", {"--bevel", "0.5"}},
        {"A", {"--round", "0.5:8"}},
        {"A", {"--outset", "0.3", "--bevel", "0.5"}},
        {"A", {"--outset", "1000"}},
        {"C", {"--outset", "0.3"}},
        {"C", {"--bevel", "0.5"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {fonts.path("many-points.ttf"), c.glyph};
        args.insert(args.end(), c.finish.begin(), c.finish.end());
        expectClean(std::string("'") + c.glyph + "' " + joined(c.finish), args, Expect::ok,
                    nullptr, kAddressSpace, limit, true);
    }
}

// The ends of the options' ranges on a real face.
TEST(TextmeshHostile, ExtremeValues) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Expect expect;
        const char* text = "Quillbrook AVAWAY office\\n\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82, 3D";
    } cases[] = {
        {"the smallest size", {"--size", "0.01"}, Expect::ok},
        {"the largest size", {"--size", "10000"}, Expect::ok},
        {"the largest size rounded", {"--size", "10000", "--round", "500:64"}, Expect::ok},
        {"the finest tolerance on a plate",
         {"--tolerance", "0.0001", "--plate", "1:1:1", "--hole", "3"}, Expect::ok},
        {"the finest tolerance at the largest size", {"--size", "10000", "--tolerance", "0.1"},
         Expect::ok},
        {"rounding in 64 steps", {"--round", "0.5:64"}, Expect::ok},
        {"rounding in 64 steps at the finest tolerance",
         {"--round", "0.5:64", "--tolerance", "0.0001"}, Expect::ok},
        {"a bevel narrower than the tolerance", {"--bevel", "0.001"}, Expect::ok},
        {"a bevel wider than some strokes", {"--bevel", "0.6:1"}, Expect::ok},
        {"a bevel far wider than any stroke", {"--bevel", "1000:1"}, Expect::refused},
        {"a rounding far wider than any stroke", {"--round", "999:64", "--depth", "1000"},
         Expect::refused},
        {"the smallest cylinder", {"--depth", "2", "--wrap", "2"}, Expect::ok, "i."},
        {"a cylinder smaller than the depth", {"--depth", "2", "--wrap", "1.99"},
         Expect::refused, "i."},
        {"a cylinder the text goes round", {"--wrap", "5"}, Expect::refused},
        {"the largest cylinder", {"--wrap", "10000", "--plate", "1:1"}, Expect::ok},
        {"the largest outset", {"--outset", "1000"}, Expect::ok},
        {"the largest plate and hole", {"--plate", "1000:1000:1000", "--hole", "1000"},
         Expect::ok},
        {"a plate's margin finer than the grid", {"--plate", "0.00001:1"}, Expect::ok},
        {"a margin finer than the hole's corners", {"--plate", "0.001:1", "--hole", "1"},
         Expect::ok},
        {"a margin finer than a coarse hole's corners",
         {"--plate", "0.1:1", "--hole", "3", "--tolerance", "0.5"}, Expect::ok},
        {"a hole smaller than the tolerance", {"--plate", "1:1", "--hole", "0.005"}, Expect::ok},
        {"a hole finer than the grid", {"--plate", "1:1", "--hole", "0.000001"}, Expect::ok},
        {"an engraving a hair from the plate's bottom", {"--plate", "1:1000", "--engrave", "999"},
         Expect::ok},
        {"letters pushed through each other", {"--letter-spacing", "-1000", "--plate", "1:1"},
         Expect::ok},
        {"a break at every opportunity, lines on top of each other",
         {"--width", "0.01", "--line-spacing", "0.01", "--plate", "1:1"}, Expect::ok},
        {"the tightest and the widest spacing", {"--spacing", "0.01", "--line-spacing", "100"},
         Expect::ok},
        {"a tolerance finer than the size allows", {"--tolerance", "0.00001"}, Expect::refused},
        {"a depth past the largest", {"--depth", "1000.1"}, Expect::refused},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {DEJAVU, c.text};
        args.insert(args.end(), c.args.begin(), c.args.end());
        expectClean(c.what, args, c.expect);
    }
}

// A 100 KB text file of words in lines: at the default tolerance its outlines pass the
// triangle limit, which the tool sees before it builds anything; coarser, it meshes on a plate
// (5 million triangles) within the limits, and refuses in a line when memory runs out.
TEST(TextmeshHostile, LongTextFile) {
    if (!exists(DEJAVU)) GTEST_SKIP() << "SKIP: " << DEJAVU << " is not installed";
    TempDir dir("textmesh-hostile-text");
    ASSERT_FALSE(dir.path.empty());
    std::string text;
    const char* const words[] = {"Quillbrook", "prints", "AVAWAY", "office", "text", "3D"};
    for (std::size_t i = 0; text.size() < 100 * 1024; ++i)
        text += std::string(words[i % 6]) + ((i + 1) % 12 == 0 ? "\n" : " ");
    const std::string file = dir.path + "/text.txt";
    spit(file, text);
    struct Case {
        std::vector<std::string> finish;
        Expect expect;
    } cases[] = {
        {{"--tolerance", "0.005"}, Expect::refused},  // too many triangles, counted before building
        {{"--round", "0.3:4", "--tolerance", "0.2"}, Expect::refused},
        {{"--tolerance", "0.5", "--plate", "2:1:1"}, Expect::ok},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {DEJAVU, "--text-file", file};
        args.insert(args.end(), c.finish.begin(), c.finish.end());
        expectClean("100 KB of text " + joined(c.finish), args, c.expect);
    }
    // Memory running out on the way: one line, and the user's file as it was. (The sanitizers'
    // shadow memory cannot run under an address-space limit.)
    if (!kAsan) {
        ToolRun run;
        expectClean("100 KB of text on a plate in 512 MiB",
                    {DEJAVU, "--text-file", file, "--tolerance", "0.5", "--plate", "2:1:1"},
                    Expect::refused, &run, 512L << 20);
        EXPECT_NE(run.err.find("textmesh: out of memory"), std::string::npos) << run.err;
    }
    EXPECT_EQ(slurp(file), text) << "the text file was changed";
}

}  // namespace
