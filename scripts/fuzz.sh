#!/usr/bin/env bash
# fuzz.sh - builds the fuzz targets with clang and, for each target, replays its whole corpus and
# then fuzzes it for a bounded time. Fails on a crash, a sanitizer report, a leak, a timeout or
# an allocation above the limits; the input that failed is copied into fuzz/corpus/<target>/ so
# that it stays in the regression set once committed.
#
# usage: scripts/fuzz.sh [TARGET...]        targets: glf bmf sgi geometry text textmesh (default: all)
# environment:
#   FUZZ_SECONDS     fuzzing time per target, in seconds (default 60; 0 = corpus replay only)
#   FUZZ_BUILD_DIR   build folder (default build-fuzz in the source tree)
#   FUZZ_FLAGS       further libFuzzer flags for every run (they override the limits below)
#   FUZZ_MERGE=1     afterwards, add the new inputs that reach new edges to fuzz/corpus/<target>/
#   CC, CXX          compilers (default clang-14, clang++-14)
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-60}
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(glf bmf sgi geometry text textmesh)

# Limits of every run: 256 MB of resident memory, no single allocation above 256 MB, 25 s for
# any one input (a loaded machine included).
LIMITS=(-rss_limit_mb=256 -malloc_limit_mb=256 -timeout=25)
# textmesh's recipes reach meshes of a million triangles and more within the tool's own limits
# (a plate of a few dozen glyphs rounded in 52 steps: about 290 MB under the sanitizers, with
# the harness's own closing checks), so its runs get twice the room.
declare -A RSS_MB=([textmesh]=512)
# Freed blocks that AddressSanitizer keeps back to catch late uses count as resident memory;
# a smaller quarantine keeps the limit above about one largest load.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Longest input the mutator makes: room for a few glyphs, or a ".bmf" header and a picture, or
# an outline of 512 points with 32-bit coordinates, or a font of a few glyphs and its text (and
# for textmesh, its finishing recipe).
declare -A MAX_LEN=([glf]=8192 [bmf]=16384 [sgi]=16384 [geometry]=4096 [text]=16384 [textmesh]=16384)

CC=${CC:-clang-14} CXX=${CXX:-clang++-14} cmake -S "$ROOT" -B "$BUILD" -DQB_BUILD_FUZZ=ON \
    -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCH=OFF -DQB_BUILD_TOOLS=OFF >/dev/null
cmake --build "$BUILD" -j2 --target "${TARGETS[@]/#/fuzz_}" >/dev/null

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=()

# keep_failure TARGET LOG: copies the input libFuzzer saved for a failure into the corpus.
keep_failure() {
    local t=$1 f name
    for f in "$WORK/$t-"*; do
        [ -e "$f" ] || continue
        name=found-$(basename "$f" | sed "s/^$t-//")
        cp "$f" "$ROOT/fuzz/corpus/$t/$name"
        echo "  kept the failing input as fuzz/corpus/$t/$name (commit it with the fix)"
    done
}

# stats LOG: the final figures of a libFuzzer run, on one line.
stats() {
    awk -F: '/^stat::number_of_executed_units/ {e=$NF} /^stat::average_exec_per_sec/ {s=$NF}
             /^stat::peak_rss_mb/ {r=$NF} /^#[0-9]+.*DONE/ {c=$0; sub(/.*corp: /, "", c); sub(/ .*/, "", c)}
             END {gsub(/ /, "", e); gsub(/ /, "", s); gsub(/ /, "", r)
                  printf "%s executions, %s/s, peak RSS %s MB, corpus %s\n", e, s, r, c}' "$1"
}

for t in "${TARGETS[@]}"; do
    bin="$BUILD/fuzz/fuzz_$t"
    corpus="$ROOT/fuzz/corpus/$t"
    echo "== $t: $(ls "$corpus" | wc -l) corpus files"

    # 1. Regression: every committed input once, at full length.
    log="$WORK/log-$t-replay"
    if "$bin" "${LIMITS[@]}" -rss_limit_mb="${RSS_MB[$t]:-256}" ${FUZZ_FLAGS:-} -runs=0 -print_final_stats=1 -artifact_prefix="$WORK/$t-" \
        "$corpus" >"$log" 2>&1; then
        echo "  corpus replay: ok ($(stats "$log"))"
    else
        echo "  corpus replay: FAILED"; grep -E 'ERROR|SUMMARY|runtime error' "$log" | head -5 || true
        echo "  (the failing input is one of fuzz/corpus/$t; replay_$t FILE narrows it down)"
        failed+=("$t"); continue
    fi

    # 2. Fuzzing from a copy of the corpus, so the committed folder only grows on request.
    [ "$SECONDS_EACH" -gt 0 ] || continue
    mkdir -p "$WORK/$t"
    cp "$corpus"/* "$WORK/$t/"
    log="$WORK/log-$t-fuzz"
    if "$bin" "${LIMITS[@]}" -rss_limit_mb="${RSS_MB[$t]:-256}" ${FUZZ_FLAGS:-} -max_len="${MAX_LEN[$t]}" -max_total_time="$SECONDS_EACH" \
        -print_final_stats=1 -artifact_prefix="$WORK/$t-" "$WORK/$t" >"$log" 2>&1; then
        echo "  fuzzing ${SECONDS_EACH} s: ok ($(stats "$log"))"
    else
        echo "  fuzzing: FAILED"; grep -E 'ERROR|SUMMARY|runtime error|Test unit written' "$log" | head -8 || true
        keep_failure "$t"; failed+=("$t"); continue
    fi
    if [ "${FUZZ_MERGE:-0}" = 1 ]; then
        # Edges only (no hit-count buckets), which keeps the corpus to tens of files.
        "$bin" "${LIMITS[@]}" -rss_limit_mb="${RSS_MB[$t]:-256}" ${FUZZ_FLAGS:-} -merge=1 -use_counters=0 "$corpus" "$WORK/$t" >"$WORK/log-$t-merge" 2>&1
        echo "  merged: fuzz/corpus/$t now holds $(ls "$corpus" | wc -l) files"
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzz: FAILED for ${failed[*]}"
    exit 1
fi
echo "fuzz: ok"
