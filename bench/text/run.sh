#!/bin/sh
# Runs the text benchmark: builds it in Release (unless QB_TEXT_BENCH_BIN names a built binary)
# and prints the table. Arguments go to the program (--rounds N, --sample-ms M, --only P,
# --no-goals). QB_PEERS_BUILD names the build folder (default build-release, shared with the
# other benchmarks). GALLIUM_DRIVER defaults to llvmpipe and LP_NUM_THREADS to 0, as for them.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=${QB_TEXT_BENCH_BIN:-}
if [ -z "$BIN" ]; then
    BUILD=${QB_PEERS_BUILD:-$ROOT/build-release}
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_TESTS=OFF >/dev/null
    cmake --build "$BUILD" -j2 --target bench_text >/dev/null
    BIN=$BUILD/bench/text/bench_text
fi
GALLIUM_DRIVER=${GALLIUM_DRIVER:-llvmpipe} LP_NUM_THREADS=${LP_NUM_THREADS:-0} exec "$BIN" "$@"
