// peer_harness.h - a small side-by-side timing harness: every case is sampled in turn, round after
// round, so that a burst of load on a shared machine falls on all cases alike; the table shows
// medians and the ratios between cases measured in the same run.
#ifndef QUILLBROOK_BENCH_PEER_HARNESS_H
#define QUILLBROOK_BENCH_PEER_HARNESS_H

#include <functional>
#include <string>
#include <vector>

struct PeerCase {
    std::string key;    // short unique name, used by comparisons
    std::string label;  // what one item is, as shown in the table
    std::string unit;   // "strings", "frames", "loads", "images", ...
    // Runs `batches` batches of the case; each batch does `itemsPerBatch` items and ends with
    // whatever closes it (glFinish for drawing). Only this call is timed.
    std::function<void(int batches)> run;
    int itemsPerBatch = 1;
    // Untimed work before every sample (projection, state, clearing).
    std::function<void()> prepare;
    // Untimed check after one batch into a cleared buffer: pixels drawn, or -1 when not a
    // drawing case. Filled in by the harness.
    std::function<long()> verify;
    long pixels = -1;
    // Seconds per item of every sample, and the batches per sample chosen by calibration.
    std::vector<double> samples;
    int batchesPerSample = 1;
    // Externally measured samples (seconds per item) replace timing when `run` is empty.
    bool external = false;
    // When positive, every sample is this many batches instead of a calibrated number (for
    // cases whose `prepare` sets up a condition that only the first batch sees).
    int fixedBatches = 0;
    // One untimed batch after `prepare` and before every sample, so that whatever the previous
    // case left behind (driver state, caches) is not charged to this one.
    bool warmUp = true;
};

// A comparison of two cases: `kind` "peer" gives speed ours/peer (higher = ours faster), "floor"
// gives time ours/floor (1.00 = no cost beyond the floor). `goal` is the bound the ratio must
// meet (>= for peers, <= for floors); 0 = no goal, shown for information.
struct PeerComparison {
    std::string ours, other, kind;
    double goal = 0.0;
    std::string note;
};

struct HarnessOptions {
    int rounds = 15;              // samples per case
    double sampleSeconds = 0.02;  // target duration of one sample
    bool judgeGoals = true;       // false: a smoke run, whose ratios say nothing against a goal
    std::string
        only;  // when set, only cases whose key starts with one of its comma-separated prefixes
};

// Calibrates every case, then takes `rounds` samples of each, round-robin.
void runCases(std::vector<PeerCase>& cases, const HarnessOptions& options);

double medianSeconds(const PeerCase& c);

// Prints the table of medians and the comparisons; returns the number of goals missed.
int printTable(const std::vector<PeerCase>& cases, const std::vector<PeerComparison>& comparisons,
               const HarnessOptions& options);

// Takes one of the harness's own options at argv[*i] (--rounds N, --sample-ms M, --only
// PREFIX[,PREFIX...], --no-goals), moving *i past its value; false when argv[*i] is none of them.
bool peerHarnessOption(int argc, char** argv, int* i, HarnessOptions* o);

// The cases' common GL state: a w x h viewport with one unit a pixel, origin at the lower left,
// nothing but colour writes (white), both buffers cleared. The culled form drops every polygon
// after the vertex stage, which leaves the CPU's share of a draw (calls, vertex work, set-up).
void peerPrepare2D(int w, int h);
void peerPrepareCulled(int w, int h);

// llvmpipe allocates and frees its binning memory at every flush. With glibc's default, adaptive
// thresholds, whether that memory is kept or handed back to the kernel (and faulted in again at
// the next flush) depends on what else sits on the heap, so one case could run 2-6 times slower
// from one run to the next. Fixed thresholds keep every case on reused memory. Called first by
// the programs that want it (bench_peers keeps glibc's own settings: fixing them there would
// favour our in-process decoder over a separate process).
void peerSteadyHeap();

// The colour buffer of a w x h context as RGB rows, bottom row first (after glFinish).
std::vector<unsigned char> peerReadRGB(int w, int h);
// Pixels whose RGB differ between two such buffers of the same size.
long peerDifferingPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b);

#endif
