// peer_harness.cpp - calibration, round-robin sampling, medians and the printed table.
#include "peer_harness.h"
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "osmesa_context.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

// Runs prepare and the optional warm-up batch before the clock starts, so the returned seconds
// cover only the requested batches. Both steps are repeated on each call, which means every sample
// begins from the state prepare sets up.
double timeBatches(PeerCase& c, int batches) {
    if (c.prepare) c.prepare();
    if (c.warmUp) c.run(1);
    const Clock::time_point start = Clock::now();
    c.run(batches);
    const std::chrono::duration<double> elapsed = Clock::now() - start;
    return elapsed.count();
}

// The result points into the caller's vector, so it stays valid only while that vector is not
// resized. With duplicate keys the first case wins.
const PeerCase* findCase(const std::vector<PeerCase>& cases, const std::string& key) {
    for (const PeerCase& c : cases)
        if (c.key == key) return &c;
    return nullptr;
}

// A duration in the unit that keeps three significant digits readable.
std::string formatSeconds(double s) {
    char buf[32];
    // Seconds take over at 0.1 rather than at 1: 0.25 prints as "0.250 s", while 0.05 prints as
    // "50.000 ms".
    if (s >= 1e-1)
        std::snprintf(buf, sizeof buf, "%.3f s", s);
    else if (s >= 1e-3)
        std::snprintf(buf, sizeof buf, "%.3f ms", s * 1e3);
    else
        std::snprintf(buf, sizeof buf, "%.2f us", s * 1e6);
    return buf;
}

std::string formatRate(double perSecond) {
    char buf[32];
    if (perSecond >= 100)
        std::snprintf(buf, sizeof buf, "%.0f", perSecond);
    else
        std::snprintf(buf, sizeof buf, "%.2f", perSecond);
    // Thousands separators for the large rates.
    std::string s = buf;
    std::size_t dot = s.find('.');
    std::size_t end = dot == std::string::npos ? s.size() : dot;
    // Works leftwards from the end of the integer part, so an insertion never shifts the positions
    // still to come. "1234567" becomes "1234,567" at i = 7, then "1,234,567" at i = 4. Stopping at
    // 3 avoids a leading comma on "567".
    for (std::size_t i = end; i > 3; i -= 3) s.insert(i - 3, ",");
    return s;
}

// Spread of the samples: (third quartile - first quartile) / median, in per cent.
double spreadPercent(const PeerCase& c) {
    if (c.samples.size() < 4) return 0.0;
    std::vector<double> s = c.samples;
    std::sort(s.begin(), s.end());
    // Quartiles are picked by index without interpolation: with 8 sorted samples they are elements
    // 2 and 6.
    const double q1 = s[s.size() / 4], q3 = s[(3 * s.size()) / 4];
    const double m = medianSeconds(c);
    return m > 0 ? 100.0 * (q3 - q1) / m : 0.0;
}

// Whether a key starts with one of the comma-separated prefixes (all keys when there are none).
bool selected(const std::string& key, const std::string& prefixes) {
    if (prefixes.empty()) return true;
    std::size_t start = 0;
    // The bound includes prefixes.size() because a trailing comma leaves start exactly there;
    // substr then yields an empty prefix, which is skipped instead of matching every key.
    while (start <= prefixes.size()) {
        std::size_t end = prefixes.find(',', start);
        if (end == std::string::npos) end = prefixes.size();
        const std::string prefix = prefixes.substr(start, end - start);
        if (!prefix.empty() && key.compare(0, prefix.size(), prefix) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

double medianSeconds(const PeerCase& c) {
    if (c.samples.empty()) return 0.0;
    std::vector<double> s = c.samples;
    std::sort(s.begin(), s.end());
    const std::size_t n = s.size();
    // An even count has no middle element, so the two central ones are averaged: indices 1 and 2
    // for four samples. Sorting a copy leaves the samples in the order they were taken.
    return n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2.0;
}

void runCases(std::vector<PeerCase>& cases, const HarnessOptions& options) {
    // Calibration: one batch warms caches (glyph caches of the peers included), a second one
    // sizes the samples.
    for (PeerCase& c : cases) {
        if (c.external || !c.run) continue;
        if (!selected(c.key, options.only)) {
            // Clearing run is what keeps a deselected case out of the sampling loop below. It
            // changes the caller's case, so a later call cannot select it again.
            c.run = nullptr;
            continue;
        }
        timeBatches(c, 1);
        // The lower limit keeps the division below away from zero when a batch is too short for
        // the clock. With sampleSeconds at 0.2 and a batch of 0.01 s, a sample gets 20 batches; a
        // batch slower than the target still gets one.
        const double one = std::max(timeBatches(c, 1), 1e-7);
        c.batchesPerSample =
            c.fixedBatches > 0
                ? c.fixedBatches
                : std::max(1, static_cast<int>(std::lround(options.sampleSeconds / one)));
        if (c.verify) {
            // The timed batches have changed the state since the last prepare, so it runs again
            // before verify.
            if (c.prepare) c.prepare();
            c.pixels = c.verify();
        }
    }
    // Every other round runs backwards, so that no case always comes right before or after
    // the one it is compared with.
    for (int r = 0; r < options.rounds; ++r)
        for (std::size_t k = 0; k < cases.size(); ++k) {
            // With three cases, round 0 visits 0, 1, 2 and round 1 visits 2, 1, 0. Taking one
            // sample per case per round spreads slow drift of the machine over all cases.
            PeerCase& c = cases[r % 2 ? cases.size() - 1 - k : k];
            if (c.external || !c.run) continue;
            const double t = timeBatches(c, c.batchesPerSample);
            // Samples are stored as seconds per item: 0.2 s for 10 batches of 100 items gives
            // 0.0002 s. This makes cases with different batch sizes comparable.
            c.samples.push_back(t / (static_cast<double>(c.batchesPerSample) * c.itemsPerBatch));
        }
}

// Returns the number of missed goals, which stays 0 when goals are not judged. Comparisons lacking
// a measurement on either side are listed but not counted as missed.
int printTable(const std::vector<PeerCase>& cases, const std::vector<PeerComparison>& comparisons,
               const HarnessOptions& options) {
    std::printf("\nMedians of %d samples per case (samples taken round-robin over all cases).\n",
                options.rounds);
    std::printf("| case | one item | median per item | items/s | spread | pixels drawn |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const PeerCase& c : cases) {
        const double m = medianSeconds(c);
        const std::string pixels = c.pixels < 0 ? "-" : std::to_string(c.pixels);
        // A median of zero means there are no usable samples; leaving here also keeps 1.0 / m
        // below from dividing by zero.
        if (m <= 0) {
            std::printf("| %s | %s | not measured | - | - | %s |\n", c.key.c_str(), c.label.c_str(),
                        pixels.c_str());
            continue;
        }
        std::printf("| %s | %s | %s | %s %s | %.0f%% | %s |\n", c.key.c_str(), c.label.c_str(),
                    formatSeconds(m).c_str(), formatRate(1.0 / m).c_str(), c.unit.c_str(),
                    spreadPercent(c), pixels.c_str());
    }

    int missed = 0;
    std::printf(
        "\nRatios in this run. speed ours/peer: higher = ours faster; "
        "time ours/floor: 1.00 = nothing beyond the floor.\n");
    std::printf("| ours | against | ratio | goal | result | note |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const PeerComparison& k : comparisons) {
        const PeerCase* a = findCase(cases, k.ours);
        const PeerCase* b = findCase(cases, k.other);
        const double ma = a ? medianSeconds(*a) : 0.0, mb = b ? medianSeconds(*b) : 0.0;
        const bool peer = k.kind == "peer";
        if (ma <= 0 || mb <= 0) {
            std::printf("| %s | %s | - | - | not measured | %s |\n", k.ours.c_str(),
                        k.other.c_str(), k.note.c_str());
            continue;
        }
        // Medians are times, so speed is the inverse ratio. Ours at 2 ms against a peer at 3 ms
        // gives speed 1.50; against a floor of 1 ms it gives time 2.00.
        const double ratio = peer ? mb / ma : ma / mb;
        char goal[32] = "-";
        const char* result = "info";
        if (k.goal > 0) {
            std::snprintf(goal, sizeof goal, peer ? ">= %.2f" : "<= %.2f", k.goal);
            // The unrounded ratio is judged, so 1.996 against a goal of 2.00 is missed although it
            // prints as 2.00.
            const bool met = peer ? ratio >= k.goal : ratio <= k.goal;
            if (!options.judgeGoals) {
                result = "not judged";
            } else {
                result = met ? "met" : "MISSED";
                if (!met) ++missed;
            }
        }
        std::printf("| %s | %s | %s %.2f | %s | %s | %s |\n", k.ours.c_str(), k.other.c_str(),
                    peer ? "speed" : "time", ratio, goal, result, k.note.c_str());
    }
    if (options.judgeGoals)
        std::printf("\n%d goal(s) missed in this run.\n", missed);
    else
        std::printf("\nGoals not judged in this run.\n");
    return missed;
}

// Returns true when the argument belongs to the harness, and leaves *i on the last argument
// consumed, so the caller's loop still has to step past it.
bool peerHarnessOption(int argc, char** argv, int* i, HarnessOptions* o) {
    const std::string a = argv[*i];
    if (a == "--no-goals") {
        o->judgeGoals = false;
        return true;
    }
    if (a != "--rounds" && a != "--sample-ms" && a != "--only") return false;
    if (*i + 1 >= argc) return true;  // no value: nothing to take
    const char* value = argv[++*i];
    const int v = std::atoi(value);
    // atoi yields 0 for text that is not a number, so such a value, like a negative one, leaves
    // the current setting in place.
    if (a == "--rounds" && v > 0) o->rounds = v;
    if (a == "--sample-ms" && v > 0) o->sampleSeconds = v / 1000.0;
    if (a == "--only") o->only = value;
    return true;
}

void peerPrepare2D(int w, int h) {
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit equals one pixel, with the origin at the bottom left.
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glClearColor(0, 0, 0, 1);
    glColor3f(1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Waits until the clear is complete, so its cost cannot run into whatever is timed next.
    glFinish();
}

void peerPrepareCulled(int w, int h) {
    peerPrepare2D(w, h);
    // Must follow peerPrepare2D, which turns culling off. Polygons are then dropped before
    // rasterisation, while points and lines would still be drawn.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT_AND_BACK);
}

std::vector<unsigned char> peerReadRGB(int w, int h) { return readRGBPixels(w, h); }

// A pixel counts once however many of its three channels differ. Only the length common to both
// buffers is compared, so a size mismatch does not show in the result.
long peerDifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    long n = 0;
    for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3)
        if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
}

// The settings apply to the whole process. Without glibc the body is empty and the call does
// nothing.
void peerSteadyHeap() {
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    // Freed memory at the top of the heap is kept until it exceeds 256 MiB, so repeated allocation
    // does not keep returning pages and faulting them in again.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
#endif
}
