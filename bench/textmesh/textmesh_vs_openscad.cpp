// bench_textmesh_openscad - textmesh beside OpenSCAD's linear_extrude() text() on the same texts,
// font and sizes, in one run: wall time (median of the rounds, the two programs taking turns) and
// peak memory (the child's ru_maxrss) per export, facets at equal largest deviation from the
// font's true outline (outline_deviation.h), admesh's findings, and growth with the text's length.
//
// OpenSCAD has no line layout, so a text of several lines is one text() a line, translated down
// by the font's line height, all inside one linear_extrude (a 2D union, as a user writes it).
// textmesh gets the same lines joined by line feeds. Both write binary STL (OpenSCAD's default
// ASCII is timed too, for the record). textmesh's --size is scaled by whatever factor makes its
// capital H as tall as OpenSCAD's at the same size (1 once both mean the same).
//
// Options: --rounds N (default 7), --quick (one round, short texts: the smoke test), --work DIR
// (kept; default a fresh folder under TMPDIR, removed at the end), --textmesh PATH,
// --openscad PATH, --admesh PATH, --font NAME (default "DejaVu Sans"), --tables LIST (of
// deviation, time, boxes, admesh, growth; default all). Exit status: 0 done (goals are reported, not enforced), 1 a run
// or a check failed, 77 OpenSCAD or admesh is missing.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "outline_deviation.h"

namespace {

constexpr double kSize = 10;   // OpenSCAD's size=
constexpr double kDepth = 2;   // millimetres
constexpr int kTimeoutSeconds = 300;
const char kOneLine[] = "The quick brown fox jumps over the lazy dog";

struct Options {
    int rounds = 7;
    bool quick = false;
    std::string work, textmesh, openscad = "openscad", admesh = "admesh";
    std::string font = "DejaVu Sans";  // a fontconfig name both programs resolve alike
    std::string tables = "deviation,time,boxes,admesh,growth";
};

Options opt;
std::string fontFile;
double textmeshSizeFactor = 1;  // textmesh --size = this x OpenSCAD's size
double em = 0;                  // millimetres an em at OpenSCAD's size kSize
double linePitch = 0;
double openscadAdvance = 1, textmeshAdvance = 1;  // measured advance scales
int failures = 0;

void fail(const std::string& what) {
    std::fprintf(stderr, "bench_textmesh_openscad: %s\n", what.c_str());
    ++failures;
}

// ---- running a child ----

struct RunResult {
    bool ok = false;
    double seconds = 0;
    long maxRssKb = 0;
    std::string error;  // the child's last line of standard error, when it failed
};

void onAlarm(int) {}

// Runs one child to its end: wall time from fork to reaping, its own ru_maxrss.
RunResult runDirect(const std::vector<std::string>& args, int timeoutSeconds) {
    RunResult r;
    const std::string errPath = opt.work + "/child.err";
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        r.error = "fork failed";
        return r;
    }
    if (pid == 0) {
        const int out = open("/dev/null", O_WRONLY);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) dup2(out, 1);
        if (err >= 0) dup2(err, 2);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "cannot run %s\n", argv[0]);
        _exit(127);
    }
    struct sigaction sa {};
    sa.sa_handler = onAlarm;  // no SA_RESTART: the wait returns when the alarm rings
    sigaction(SIGALRM, &sa, nullptr);
    alarm(static_cast<unsigned>(timeoutSeconds));
    int status = 0;
    struct rusage ru {};
    const pid_t got = wait4(pid, &status, 0, &ru);
    alarm(0);
    if (got < 0) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &ru);
        r.error = "timed out after " + std::to_string(timeoutSeconds) + " s";
        return r;
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.maxRssKb = ru.ru_maxrss;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!r.ok) r.error = "exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return r;
}

// Linux counts a forked child's inherited pages into its ru_maxrss even after exec, so children
// forked by this process, grown by the meshes it measures, would all report its size. They are
// forked instead by a spawner forked at the start, while this process is still small; it takes
// argument lists over one pipe and answers over another.
struct Spawner {
    int request = -1, reply = -1;
    pid_t pid = -1;
};
Spawner spawner;

bool writeAll(int fd, const void* p, std::size_t n) {
    const char* c = static_cast<const char*>(p);
    while (n > 0) {
        const ssize_t w = write(fd, c, n);
        if (w <= 0) return false;
        c += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool readAll(int fd, void* p, std::size_t n) {
    char* c = static_cast<char*>(p);
    while (n > 0) {
        const ssize_t got = read(fd, c, n);
        if (got <= 0) return false;
        c += got;
        n -= static_cast<std::size_t>(got);
    }
    return true;
}

struct SpawnReply {
    int ok, timedOut;
    double seconds;
    long maxRssKb;
    char error[128];
};

void serveSpawns(int in, int out) {
    for (;;) {
        std::uint32_t head[2];  // timeout, argument count
        if (!readAll(in, head, sizeof head)) _exit(0);
        std::vector<std::string> args(head[1]);
        for (std::string& a : args) {
            std::uint32_t n = 0;
            if (!readAll(in, &n, sizeof n)) _exit(1);
            a.resize(n);
            if (n && !readAll(in, &a[0], n)) _exit(1);
        }
        const RunResult r = runDirect(args, static_cast<int>(head[0]));
        SpawnReply rep{};
        rep.ok = r.ok;
        rep.seconds = r.seconds;
        rep.maxRssKb = r.maxRssKb;
        std::snprintf(rep.error, sizeof rep.error, "%s", r.error.c_str());
        if (!writeAll(out, &rep, sizeof rep)) _exit(1);
    }
}

bool startSpawner() {
    int toChild[2], toParent[2];
    if (pipe(toChild) != 0 || pipe(toParent) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(toChild[1]);
        close(toParent[0]);
        serveSpawns(toChild[0], toParent[1]);
    }
    close(toChild[0]);
    close(toParent[1]);
    spawner = {toChild[1], toParent[0], pid};
    return true;
}

void stopSpawner() {
    if (spawner.pid < 0) return;
    close(spawner.request);
    close(spawner.reply);
    waitpid(spawner.pid, nullptr, 0);
    spawner.pid = -1;
}

RunResult runChild(const std::vector<std::string>& args, int timeoutSeconds = kTimeoutSeconds) {
    RunResult r;
    const std::uint32_t head[2] = {static_cast<std::uint32_t>(timeoutSeconds),
                                   static_cast<std::uint32_t>(args.size())};
    bool sent = writeAll(spawner.request, head, sizeof head);
    for (const std::string& a : args) {
        const std::uint32_t n = static_cast<std::uint32_t>(a.size());
        sent = sent && writeAll(spawner.request, &n, sizeof n) && writeAll(spawner.request, a.data(), n);
    }
    SpawnReply rep{};
    if (!sent || !readAll(spawner.reply, &rep, sizeof rep)) {
        r.error = "the spawner stopped";
        return r;
    }
    r.ok = rep.ok != 0;
    r.seconds = rep.seconds;
    r.maxRssKb = rep.maxRssKb;
    r.error = rep.error;
    if (!r.ok && r.error.rfind("exit status", 0) == 0) {
        // The child's first line of standard error says more than its status.
        std::FILE* f = std::fopen((opt.work + "/child.err").c_str(), "r");
        char line[512];
        std::string last;
        if (f && std::fgets(line, sizeof line, f)) last = line;
        if (f) std::fclose(f);
        while (!last.empty() && (last.back() == '\n' || last.back() == '\r')) last.pop_back();
        if (!last.empty()) r.error = last;
    }
    return r;
}

std::string capture(const std::string& command) {
    std::string out;
    std::FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

bool onPath(const std::string& program) {
    return !capture("command -v '" + program + "' 2>/dev/null").empty();
}

// ---- the texts ----

// Words of the usual filler, wrapped at 60 columns, exactly n characters (line feeds included).
std::string paragraph(std::size_t n) {
    static const char* words =
        "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
        "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
        "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat. Duis aute irure "
        "dolor in reprehenderit in voluptate velit esse cillum dolore eu fugiat nulla pariatur. "
        "Excepteur sint occaecat cupidatat non proident, sunt in culpa qui officia deserunt "
        "mollit anim id est laborum. ";
    std::string text, word;
    std::size_t column = 0;
    for (std::size_t i = 0; text.size() < n; i = (i + 1) % std::strlen(words)) {
        const char c = words[i];
        if (c != ' ') {
            word += c;
            continue;
        }
        if (column > 0 && column + 1 + word.size() > 60) {
            text += '\n';
            column = 0;
        } else if (column > 0) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        word.clear();
    }
    text.resize(n);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.back() = 'x';
    return text;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

std::string scadString(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// ---- the two exports ----

struct Export {
    std::string setting;  // "$fn=32", "--tolerance 0.01", "default"
    bool openscad = false;
    bool ascii = false;
    bool byPath = false;  // textmesh given the font's file, so that fontconfig is not asked
};

std::string scadFor(const std::string& text, double size, const std::string& setting) {
    std::string s;
    if (setting != "default") s += setting + ";\n";
    char head[128];
    std::snprintf(head, sizeof head, "linear_extrude(height=%g) {\n", kDepth);
    s += head;
    const std::vector<std::string> lines = linesOf(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "translate([0, %.9g]) text(", -static_cast<double>(i) * linePitch);
        s += buf;
        std::snprintf(buf, sizeof buf, ", size=%g, font=\"%s\", halign=\"left\", valign=\"baseline\");\n",
                      size, opt.font.c_str());
        s += scadString(lines[i]) + buf;
    }
    return s + "}\n";
}

bool writeFile(const std::string& path, const std::string& body) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fwrite(body.data(), 1, body.size(), f) == body.size();
    return std::fclose(f) == 0 && ok;
}

std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string fmtNumber(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// The command line of one export of `text` into `out`.
std::vector<std::string> exportCommand(const Export& e, const std::string& text, double size,
                                       const std::string& out, const std::string& tag) {
    // Floors: a process that does nothing, textmesh loading its libraries and stopping, and
    // fontconfig's own tool finding the font by its name (the same library and configuration).
    if (e.setting == "floor") return {"true"};
    if (e.setting == "help") return {opt.textmesh, "--help"};
    if (e.setting == "fcmatch") return {"fc-match", opt.font};
    if (e.setting == "cube") {
        const std::string scad = opt.work + "/cube.scad";
        if (!writeFile(scad, "cube(1);\n")) fail("cannot write " + scad);
        return {opt.openscad, "--export-format", "binstl", "-o", out, scad};
    }
    if (e.openscad) {
        const std::string scad = opt.work + "/" + tag + ".scad";
        if (!writeFile(scad, scadFor(text, size, e.setting))) fail("cannot write " + scad);
        return {opt.openscad, "--export-format", e.ascii ? "asciistl" : "binstl", "-o", out, scad};
    }
    std::vector<std::string> args = {opt.textmesh, "--size", fmtNumber(size * textmeshSizeFactor),
                                     "--depth", fmtNumber(kDepth)};
    if (!e.byPath) args.insert(args.begin() + 1, {"--font", opt.font});
    if (e.setting != "default") {
        args.push_back("--tolerance");
        args.push_back(e.setting);
    }
    args.push_back("--");
    if (e.byPath) args.push_back(fontFile);
    args.push_back(text);
    args.push_back(out);
    return args;
}

// ---- measuring meshes ----

struct Box {
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
};

Box boxOf(const std::vector<OutlineSegment>& segs) {
    Box b;
    for (const OutlineSegment& s : segs) {
        b.lo[0] = std::min({b.lo[0], s.ax, s.bx});
        b.lo[1] = std::min({b.lo[1], s.ay, s.by});
        b.hi[0] = std::max({b.hi[0], s.ax, s.bx});
        b.hi[1] = std::max({b.hi[1], s.ay, s.by});
    }
    return b;
}

bool meshBox(const std::string& stl, Box* b) {
    std::vector<OutlineSegment> edges;
    std::size_t facets = 0;
    std::string error;
    if (!stlTopOutline(stl, &edges, &facets, &error)) {
        fail(error);
        return false;
    }
    *b = boxOf(edges);
    return true;
}

Box fontBox(const std::string& text, double emMm) {
    OutlineLayout l;
    l.fontPath = fontFile;
    l.text = text;
    l.em = emMm;
    std::vector<OutlineSegment> segs;
    std::string error;
    if (!fontOutline(l, &segs, &error)) fail(error);
    return boxOf(segs);
}

struct Measured {
    std::size_t facets = 0;
    OutlineDeviation dev;
    bool ok = false;
};

Measured measure(const std::string& stl, const std::string& text, double advance) {
    Measured m;
    OutlineLayout l;
    l.fontPath = fontFile;
    l.text = text;
    l.em = em;
    l.linePitch = linePitch;
    l.advanceScale = advance;
    std::vector<OutlineSegment> mesh, font;
    std::string error;
    if (!stlTopOutline(stl, &mesh, &m.facets, &error) || !fontOutline(l, &font, &error)) {
        fail(error);
        return m;
    }
    m.dev = outlineDeviation(mesh, font);
    m.ok = true;
    return m;
}

// The size and advances each program gives: one H, and two, from each.
bool probe() {
    const std::string h = opt.work + "/probe-h.stl", hh = opt.work + "/probe-hh.stl";
    Box oh, ohh, th, thh;
    const Export os{"default", true, false}, tm{"default", false, false};
    linePitch = 0;
    textmeshSizeFactor = 1;
    struct Probe {
        const Export* e;
        const char* text;
        const std::string* out;
        Box* box;
    } probes[] = {{&os, "H", &h, &oh}, {&os, "HH", &hh, &ohh}, {&tm, "H", &h, &th}, {&tm, "HH", &hh, &thh}};
    for (const Probe& p : probes) {
        const RunResult r = runChild(exportCommand(*p.e, p.text, kSize, *p.out, "probe"));
        if (!r.ok) {
            fail(std::string(p.e->openscad ? "openscad" : "textmesh") + " on the probe: " + r.error);
            return false;
        }
        if (!meshBox(*p.out, p.box)) return false;
    }
    const Box trueH = fontBox("H", 10), trueHH = fontBox("HH", 10);
    const double trueHeight = trueH.hi[1] - trueH.lo[1];
    em = 10 * (oh.hi[1] - oh.lo[1]) / trueHeight;
    // OpenSCAD's glyph points lie up to half a font unit off (see the README), so the probe's
    // figures are snapped to the ratios they approach: an em of size x 100/72 (its 100 dpi
    // against 72 points an inch) and advances 1000/1024 of the font's.
    if (std::fabs(em / kSize / (100.0 / 72) - 1) < 1e-4) em = kSize * 100 / 72;
    textmeshSizeFactor = (oh.hi[1] - oh.lo[1]) / (th.hi[1] - th.lo[1]);
    if (std::fabs(textmeshSizeFactor - 1) < 1e-4)
        textmeshSizeFactor = 1;  // the same size means the same letters
    else if (std::fabs(textmeshSizeFactor / (100.0 / 72) - 1) < 1e-4)
        textmeshSizeFactor = 100.0 / 72;  // textmesh's --size is the em
    const double trueAdvance = (trueHH.hi[0] - trueH.hi[0]) * em / 10;
    openscadAdvance = (ohh.hi[0] - oh.hi[0]) / trueAdvance;
    if (std::fabs(openscadAdvance / (1000.0 / 1024) - 1) < 1e-4) openscadAdvance = 1000.0 / 1024;
    // The probe ran textmesh at an em of em / factor.
    textmeshAdvance = (thh.hi[0] - th.hi[0]) * textmeshSizeFactor / trueAdvance;
    if (std::fabs(textmeshAdvance - 1) < 1e-4) textmeshAdvance = 1;
    else if (std::fabs(textmeshAdvance / (1000.0 / 1024) - 1) < 1e-4) textmeshAdvance = 1000.0 / 1024;
    std::string error;
    if (!fontLineHeight(fontFile, em, &linePitch, &error)) {
        fail(error);
        return false;
    }
    std::printf("Probe: OpenSCAD's size=%g gives an em of %.4f mm (size / %.4f); textmesh --size "
                "%s OpenSCAD's size (factor %.6g); advances: OpenSCAD %.6f, textmesh %.6f of the "
                "font's; line pitch %.4f mm (the font's line height)\n\n",
                kSize, em, kSize / em, textmeshSizeFactor == 1 ? "equals" : "is scaled from",
                textmeshSizeFactor, openscadAdvance, textmeshAdvance, linePitch);
    return true;
}

// ---- tables ----

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string ms(double s) {
    char buf[32];
    if (s >= 10)
        std::snprintf(buf, sizeof buf, "%.1f s", s);
    else if (s >= 1)
        std::snprintf(buf, sizeof buf, "%.2f s", s);
    else
        std::snprintf(buf, sizeof buf, "%.1f ms", s * 1e3);
    return buf;
}

std::string us(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f us", s * 1e6);
    return buf;
}

std::string mb(double kb) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f MB", kb / 1024);
    return buf;
}

struct Series {
    std::string label;
    Export e;
    std::vector<double> seconds, rssKb;
    std::string error;
    std::size_t facets = 0;
};

// Runs every series `rounds` times, taking turns (every other round backwards), so a burst of
// load falls on all alike. One untimed run of each first (page cache, font caches).
void timeSeries(std::vector<Series>& all, const std::string& text, const std::string& tag,
                int rounds, int timeout = kTimeoutSeconds) {
    for (std::size_t k = 0; k < all.size(); ++k) {
        Series& s = all[k];
        const std::string out = opt.work + "/" + tag + "-" + std::to_string(k) + ".stl";
        const RunResult r = runChild(exportCommand(s.e, text, kSize, out, tag), timeout);
        if (!r.ok) {
            s.error = r.error;
            continue;
        }
        std::vector<OutlineSegment> edges;
        std::string error;
        const bool floor = s.e.setting == "floor" || s.e.setting == "help" ||
                           s.e.setting == "fcmatch" || s.e.setting == "cube";
        if (!s.e.ascii && !floor && !stlTopOutline(out, &edges, &s.facets, &error)) s.error = error;
    }
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < all.size(); ++i) {
            Series& s = all[round % 2 ? all.size() - 1 - i : i];
            if (!s.error.empty()) continue;
            // Each export makes a new file, as a user's usually does, so that no program pays
            // for dropping the pages of the file the last one wrote (nor flushes it first).
            const std::string out = opt.work + "/" + tag + "-t.stl";
            std::remove(out.c_str());
            const RunResult r = runChild(exportCommand(s.e, text, kSize, out, tag), timeout);
            if (!r.ok) {
                s.error = r.error;
                continue;
            }
            s.seconds.push_back(r.seconds);
            s.rssKb.push_back(static_cast<double>(r.maxRssKb));
        }
}

void printSeries(const std::vector<Series>& all) {
    std::printf("| export | wall, median | fastest - slowest | peak memory | facets |\n");
    std::printf("|---|---|---|---|---|\n");
    for (const Series& s : all) {
        if (!s.error.empty()) {
            std::printf("| %s | failed: %s | | | |\n", s.label.c_str(), s.error.c_str());
            continue;
        }
        const auto [lo, hi] = std::minmax_element(s.seconds.begin(), s.seconds.end());
        std::printf("| %s | %s | %s - %s | %s | %s |\n", s.label.c_str(), ms(median(s.seconds)).c_str(),
                    ms(*lo).c_str(), ms(*hi).c_str(), mb(median(s.rssKb)).c_str(),
                    s.facets ? std::to_string(s.facets).c_str() : "-");
    }
}

// OpenSCAD's time over textmesh's, the median of the rounds' own ratios.
double speedup(const Series& ours, const Series& theirs) {
    std::vector<double> r;
    for (std::size_t i = 0; i < ours.seconds.size() && i < theirs.seconds.size(); ++i)
        r.push_back(theirs.seconds[i] / ours.seconds[i]);
    return median(r);
}

void goal(const std::string& what, double value, double atLeast) {
    std::printf("Goal: %s: %.2f (goal >= %.2f) %s\n", what.c_str(), value, atLeast,
                value >= atLeast ? "met" : "MISSED");
}

// `matched`: the tolerance at which textmesh's deviation meets OpenSCAD's default one.
void timeTable(const std::string& title, const std::string& text, const std::string& tag,
               const std::string& matched) {
    std::printf("### %s (%zu characters, %zu lines)\n\n", title.c_str(), text.size(),
                linesOf(text).size());
    std::vector<Series> all = {{"textmesh, defaults", {"default", false, false}, {}, {}, {}, 0},
                               {"OpenSCAD, binary STL", {"default", true, false}, {}, {}, {}, 0},
                               {"OpenSCAD, ASCII STL (its default)", {"default", true, true}, {}, {}, {}, 0}};
    if (!matched.empty())
        all.push_back({"textmesh --tolerance " + matched + " (OpenSCAD's default deviation)",
                       {matched, false, false}, {}, {}, {}, 0});
    // The font by its file: what textmesh costs apart from fontconfig's finding it.
    all.push_back({"textmesh, defaults, the font by its file (" + fileName(fontFile) + ")",
                   {"default", false, false, true}, {}, {}, {}, 0});
    if (tag == "line") {
        all.push_back({"floor: `true`, a process doing nothing", {"floor", false, false}, {}, {}, {}, 0});
        all.push_back({"floor: `textmesh --help`, its start and libraries", {"help", false, false}, {}, {}, {}, 0});
        all.push_back({"floor: `fc-match \"" + opt.font + "\"`, fontconfig finding the font by name",
                       {"fcmatch", false, false}, {}, {}, {}, 0});
        all.push_back({"floor: OpenSCAD exporting `cube(1);`", {"cube", false, false}, {}, {}, {}, 0});
    }
    timeSeries(all, text, tag, opt.rounds);
    printSeries(all);
    std::printf("\n");
    // Where the time goes: what finding the font by name adds to textmesh, beside what
    // fontconfig's own tool pays for it, and the floors under the rest. Each a median of the
    // rounds' own differences: the series of a round run within moments of each other.
    const auto find = [&all](const std::string& setting, bool byPath) -> const Series* {
        for (const Series& s : all)
            if (!s.e.openscad && s.e.setting == setting && s.e.byPath == byPath && s.error.empty())
                return &s;
        return nullptr;
    };
    const auto over = [](const Series* a, const Series* b) {
        std::vector<double> d;
        for (std::size_t i = 0; i < a->seconds.size() && i < b->seconds.size(); ++i)
            d.push_back(a->seconds[i] - b->seconds[i]);
        const double m = median(d);
        return (m < 0 ? "-" : "") + ms(std::fabs(m));
    };
    const Series *byName = find("default", false), *byFile = find("default", true);
    const Series *none = find("floor", false), *help = find("help", false),
                 *fcMatch = find("fcmatch", false);
    if (byName && byFile)
        std::printf("The font by name rather than by file adds %s to textmesh",
                    over(byName, byFile).c_str());
    if (byName && byFile && none && fcMatch)
        std::printf("; `fc-match` takes %s more than `true`", over(fcMatch, none).c_str());
    if (byName && byFile) std::printf(".\n");
    if (byFile && help && none)
        std::printf("The font by file: %s, of which %s the start of any process, %s textmesh's "
                    "libraries and start (`--help` over `true`), %s the work.\n",
                    ms(median(byFile->seconds)).c_str(), ms(median(none->seconds)).c_str(),
                    over(help, none).c_str(), over(byFile, help).c_str());
    if (byName && byFile) std::printf("\n");
    if (all[0].error.empty() && all[1].error.empty())
        goal("OpenSCAD's time / textmesh's, " + title, speedup(all[0], all[1]), 10);
    if (!matched.empty() && all[1].error.empty() && all[3].error.empty())
        goal("OpenSCAD's time / textmesh's at OpenSCAD's deviation, " + title,
             speedup(all[3], all[1]), 10);
    std::printf("\n");
}

// Facets at equal largest deviation: OpenSCAD at its default and several $fn, then textmesh with
// each of OpenSCAD's measured deviations as its tolerance, then textmesh's own tolerances.
// Returns the tolerance matched to OpenSCAD's default ("" when that failed).
std::string deviationTable(const std::string& title, const std::string& text, const std::string& tag,
                    const std::vector<int>& fns, const std::vector<double>& tolerances) {
    std::printf("### Facets at equal deviation: %s\n\n", title.c_str());
    std::printf("| OpenSCAD | facets | largest deviation | textmesh --tolerance | facets | largest deviation | facets, textmesh / OpenSCAD |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    const std::string out = opt.work + "/" + tag + "-d.stl";
    bool allFewer = true;
    std::string matched;
    std::vector<std::string> settings = {"default"};
    for (int fn : fns) settings.push_back("$fn=" + std::to_string(fn));
    for (const std::string& setting : settings) {
        RunResult r = runChild(exportCommand({setting, true, false}, text, kSize, out, tag));
        if (!r.ok) {
            fail("openscad " + setting + ": " + r.error);
            continue;
        }
        const Measured o = measure(out, text, openscadAdvance);
        if (!o.ok) continue;
        // The largest tolerance (from twice OpenSCAD's deviation down to it, in quarter
        // octaves) whose measured deviation is within OpenSCAD's: textmesh's flattening keeps
        // under its tolerance, often well under, so the tolerance alone would flatter OpenSCAD.
        Measured t;
        char tol[32] = "";
        for (int k = 4; k >= 0; --k) {
            std::snprintf(tol, sizeof tol, "%.3g", o.dev.largest() * std::exp2(k / 4.0));
            r = runChild(exportCommand({tol, false, false}, text, kSize, out, tag));
            if (!r.ok) {
                fail(std::string("textmesh --tolerance ") + tol + ": " + r.error);
                break;
            }
            t = measure(out, text, textmeshAdvance);
            if (!t.ok || t.dev.largest() <= o.dev.largest()) break;
        }
        if (!r.ok || !t.ok) continue;
        if (setting == "default") matched = tol;
        const double ratio = static_cast<double>(t.facets) / static_cast<double>(o.facets);
        allFewer = allFewer && t.facets < o.facets && t.dev.largest() <= o.dev.largest() * 1.001;
        std::printf("| %s | %zu | %.4f mm | %s | %zu | %.4f mm | %.2f |\n", setting.c_str(), o.facets,
                    o.dev.largest(), tol, t.facets, t.dev.largest(), ratio);
    }
    std::printf("\n| textmesh --tolerance | facets | largest deviation | mesh to font | font to mesh |\n");
    std::printf("|---|---|---|---|---|\n");
    for (double tol : tolerances) {
        const std::string setting = tol > 0 ? fmtNumber(tol) : "default";
        const RunResult r = runChild(exportCommand({setting, false, false}, text, kSize, out, tag));
        if (!r.ok) {
            fail("textmesh --tolerance " + setting + ": " + r.error);
            continue;
        }
        const Measured t = measure(out, text, textmeshAdvance);
        if (!t.ok) continue;
        std::printf("| %s | %zu | %.4f mm | %.4f mm | %.4f mm |\n", setting.c_str(), t.facets,
                    t.dev.largest(), t.dev.meshToFont, t.dev.fontToMesh);
        // The tolerance is a promise: the measured deviation stays within it (float rounding of
        // the STL's coordinates aside).
        if (tol > 0 && t.dev.largest() > tol * 1.001 + 1e-5)
            fail("textmesh --tolerance " + setting + " measured " + fmtNumber(t.dev.largest()) +
                 " mm: CHECK FAILED, beyond its tolerance");
    }
    std::printf("\nGoal: fewer facets at the same largest deviation, %s: %s\n\n", title.c_str(),
                allFewer ? "met" : "MISSED");
    return matched;
}

// admesh's findings on each default export.
void admeshTable(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::printf("### admesh's findings (default settings)\n\n");
    const char* keys[] = {"Number of facets", "Number of parts", "Volume", "Total disconnected facets",
                          "Degenerate facets", "Edges fixed", "Facets removed", "Facets added",
                          "Facets reversed", "Backwards edges", "Normals fixed"};
    std::printf("| export | facets | parts | volume | disconnected | degenerate | edges fixed | removed | added | reversed | backwards edges | normals fixed |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|---|---|\n");
    for (const auto& [title, text] : texts)
        for (bool os : {false, true}) {
            const std::string out = opt.work + "/admesh.stl";
            const RunResult r = runChild(exportCommand({"default", os, false}, text, kSize, out, "admesh"));
            if (!r.ok) {
                fail("export for admesh: " + r.error);
                continue;
            }
            const std::string report = capture("'" + opt.admesh + "' '" + out + "' 2>&1");
            std::printf("| %s, %s |", os ? "OpenSCAD" : "textmesh", title.c_str());
            for (const char* key : keys) {
                std::size_t at = report.find(key);
                std::string value = "?";
                if (at != std::string::npos) {
                    at = report.find(':', at);
                    const std::size_t end = report.find('\n', at);
                    // "Number of facets : 2336   2336" (original, final): the final count.
                    std::string field = report.substr(at + 1, end - at - 1);
                    if (!std::strcmp(key, "Number of parts")) field = field.substr(0, field.find("Volume"));
                    std::vector<std::string> words;
                    std::size_t p = 0;
                    while ((p = field.find_first_not_of(" \t", p)) != std::string::npos) {
                        const std::size_t q = field.find_first_of(" \t", p);
                        words.push_back(field.substr(p, q - p));
                        p = q;
                    }
                    if (!words.empty()) value = words.back();
                }
                std::printf(" %s |", value.c_str());
            }
            std::printf("\n");
        }
    std::printf("\n");
}

// The outline boxes of both default exports: the same text, font and size should give the same.
void boxTable(const std::vector<std::pair<std::string, std::string>>& texts) {
    std::printf("### Outline boxes (default settings)\n\n");
    std::printf("| text | textmesh x | textmesh y | OpenSCAD x | OpenSCAD y | width, textmesh / OpenSCAD | height |\n");
    std::printf("|---|---|---|---|---|---|---|\n");
    for (const auto& [title, text] : texts) {
        Box b[2];
        bool ok = true;
        for (int os = 0; os < 2 && ok; ++os) {
            const std::string out = opt.work + "/box.stl";
            const RunResult r = runChild(exportCommand({"default", os == 1, false}, text, kSize, out, "box"));
            ok = r.ok && meshBox(out, &b[os]);
            if (!r.ok) fail("export for the boxes: " + r.error);
        }
        if (!ok) continue;
        std::printf("| %s | %.3f .. %.3f | %.3f .. %.3f | %.3f .. %.3f | %.3f .. %.3f | %.4f | %.4f |\n",
                    title.c_str(), b[0].lo[0], b[0].hi[0], b[0].lo[1], b[0].hi[1], b[1].lo[0],
                    b[1].hi[0], b[1].lo[1], b[1].hi[1],
                    (b[0].hi[0] - b[0].lo[0]) / (b[1].hi[0] - b[1].lo[0]),
                    (b[0].hi[1] - b[0].lo[1]) / (b[1].hi[1] - b[1].lo[1]));
    }
    std::printf("\n");
}

void growthTable(const std::vector<std::size_t>& lengths, std::size_t openscadUpTo) {
    std::printf("### Growth with the text (paragraphs wrapped at 60 columns)\n\n");
    std::printf("| characters | textmesh wall | per character | peak memory | facets | OpenSCAD wall | peak memory | OpenSCAD / textmesh |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    // textmesh's (characters, seconds, kilobytes) at each length, for the marginal costs.
    std::vector<std::array<double, 3>> points;
    for (std::size_t n : lengths) {
        const std::string text = paragraph(n);
        std::vector<Series> all = {{"textmesh", {"default", false, false}, {}, {}, {}, 0}};
        if (n <= openscadUpTo) all.push_back({"OpenSCAD", {"default", true, false}, {}, {}, {}, 0});
        const int rounds = n >= 10000 ? std::max(1, opt.rounds / 2) : opt.rounds;
        timeSeries(all, text, "grow", rounds);
        const Series& t = all[0];
        std::printf("| %zu |", n);
        if (t.error.empty()) points.push_back({static_cast<double>(n), median(t.seconds), median(t.rssKb)});
        if (t.error.empty())
            std::printf(" %s | %s | %s | %zu |", ms(median(t.seconds)).c_str(),
                        us(median(t.seconds) / static_cast<double>(n)).c_str(),
                        mb(median(t.rssKb)).c_str(), t.facets);
        else
            std::printf(" failed: %s | | | |", t.error.c_str());
        if (all.size() > 1 && all[1].error.empty()) {
            std::printf(" %s | %s |", ms(median(all[1].seconds)).c_str(), mb(median(all[1].rssKb)).c_str());
            if (t.error.empty()) std::printf(" %.2f |", speedup(t, all[1]));
            else std::printf(" |");
        } else if (all.size() > 1) {
            std::printf(" failed: %s | | |", all[1].error.c_str());
        } else {
            std::printf(" not run | | |");
        }
        std::printf("\n");
    }
    std::printf("\n");
    // Linear growth: each decade's further characters cost about what the decade before's did;
    // marginal costs leave the fixed start out.
    if (points.size() >= 3) {
        double lo[2] = {1e300, 1e300}, hi[2] = {0, 0};
        std::printf("Marginal cost a character, textmesh:");
        for (std::size_t i = 1; i < points.size(); ++i) {
            const double dn = points[i][0] - points[i - 1][0];
            const double dt = (points[i][1] - points[i - 1][1]) / dn;
            const double dm = (points[i][2] - points[i - 1][2]) / dn;
            std::printf(" %g-%g: %s, %.1f KB;", points[i - 1][0], points[i][0], us(dt).c_str(), dm);
            if (i >= 2) {  // the first step's few characters weigh little against the start's noise
                lo[0] = std::min(lo[0], dt), hi[0] = std::max(hi[0], dt);
                lo[1] = std::min(lo[1], dm), hi[1] = std::max(hi[1], dm);
            }
        }
        std::printf("\n");
        const double spread = std::max(hi[0] / lo[0], hi[1] / lo[1]);
        std::printf("Goal: time and peak memory linear in the text (largest / smallest marginal cost "
                    "from 100 characters on): %.2f (goal <= 1.50) %s\n\n",
                    spread, spread <= 1.5 ? "met" : "MISSED");
    }
}

bool wanted(const std::string& table) {
    const std::string list = "," + opt.tables + ",";
    return list.find("," + table + ",") != std::string::npos;
}

bool parseOptions(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--quick") {
            opt.quick = true;
            opt.rounds = 1;
        } else if (a == "--rounds" && value(&v) && std::atoi(v.c_str()) > 0) {
            opt.rounds = std::atoi(v.c_str());
        } else if (a == "--work" && value(&opt.work)) {
        } else if (a == "--textmesh" && value(&opt.textmesh)) {
        } else if (a == "--openscad" && value(&opt.openscad)) {
        } else if (a == "--admesh" && value(&opt.admesh)) {
        } else if (a == "--font" && value(&opt.font)) {
        } else if (a == "--tables" && value(&opt.tables)) {
        } else {
            std::fprintf(stderr, "bench_textmesh_openscad: bad option %s (see the source's head)\n", a.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!parseOptions(argc, argv)) return 2;
    if (opt.textmesh.empty()) {
        // The textmesh built beside this program.
        char exe[4096];
        const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        const std::string self = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : argv[0];
        const std::size_t slash = self.rfind('/');
        opt.textmesh = (slash == std::string::npos ? std::string(".") : self.substr(0, slash)) +
                       "/../../tools/textmesh/textmesh";
    }
    for (const std::string& p : {opt.openscad, opt.admesh})
        if (!onPath(p)) {
            std::printf("SKIP: %s is not installed (scripts/deps.sh installs it)\n", p.c_str());
            return 77;
        }
    fontFile = capture("fc-match -f '%{file}' '" + opt.font + "'");
    if (fontFile.empty()) {
        std::printf("SKIP: fontconfig finds no %s (fonts-dejavu-core)\n", opt.font.c_str());
        return 77;
    }
    const bool ownWork = opt.work.empty();
    if (ownWork) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/textmesh-openscad-XXXXXX";
        if (!mkdtemp(pattern.data())) {
            std::fprintf(stderr, "bench_textmesh_openscad: cannot make a work folder\n");
            return 1;
        }
        opt.work = pattern;
    } else {
        mkdir(opt.work.c_str(), 0755);
    }
    if (!startSpawner()) {
        std::fprintf(stderr, "bench_textmesh_openscad: cannot start the spawner\n");
        return 1;
    }
    std::printf("textmesh: %s\nOpenSCAD: %s\nFont: %s (%s)\nSize %g, depth %g mm, %d rounds\n\n",
                opt.textmesh.c_str(), capture("'" + opt.openscad + "' --version 2>&1 | tr -d '\\n'").c_str(),
                opt.font.c_str(), fontFile.c_str(), kSize, kDepth, opt.rounds);
    if (probe()) {
        const std::string para = paragraph(opt.quick ? 100 : 1000);
        const std::string paraTitle = opt.quick ? "Paragraph" : "1,000-character paragraph";
        std::string lineTol, paraTol;
        if (!wanted("deviation")) {
        } else if (opt.quick) {
            lineTol = deviationTable("one line", kOneLine, "devline", {32}, {0.01});
            paraTol = deviationTable(paraTitle, para, "devpara", {}, {});
        } else {
            lineTol = deviationTable("one line", kOneLine, "devline", {8, 16, 32, 64, 128},
                                     {0, 0.1, 0.03, 0.01, 0.003, 0.001});
            paraTol = deviationTable(paraTitle, para, "devpara", {16, 32, 64}, {0, 0.01, 0.001});
        }
        if (wanted("time")) {
            timeTable("One line", kOneLine, "line", lineTol);
            timeTable(paraTitle, para, "para", paraTol);
        }
        if (wanted("boxes")) boxTable({{"one line", kOneLine}, {"paragraph", para}});
        if (wanted("admesh")) admeshTable({{"one line", kOneLine}, {"paragraph", para}});
        if (!wanted("growth")) {
        } else if (opt.quick) {
            growthTable({10, 100}, 100);
        } else {
            growthTable({10, 100, 1000, 10000}, 10000);
        }
    }
    stopSpawner();
    if (ownWork) capture("rm -rf '" + opt.work + "'");
    if (failures) std::printf("%d failures (see standard error)\n", failures);
    return failures ? 1 : 0;
}
