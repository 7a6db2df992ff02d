#!/bin/sh
# Runs the side-by-side benchmark: builds it in Release (unless QB_PEERS_BIN names a built
# binary), starts a private Xvfb so that GLUT's fonts can be initialised, and prints the table.
# Arguments go to the program (--rounds N, --sample-ms M, --sgi-side S, --no-pillow, --no-goals).
# GALLIUM_DRIVER defaults to llvmpipe and LP_NUM_THREADS to 0 (rasterising on the calling thread,
# the steadier setting on a 2-core machine); set either to measure otherwise.
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=${QB_PEERS_BIN:-}
if [ -z "$BIN" ]; then
    BUILD=${QB_PEERS_BUILD:-$ROOT/build-release}
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_TESTS=OFF >/dev/null
    cmake --build "$BUILD" -j2 --target bench_peers >/dev/null
    BIN=$BUILD/bench/peers/bench_peers
fi
. "$ROOT/tests/support/xvfb.sh"
XVFB_PID=
if ! start_xvfb; then
    echo "no Xvfb: running without GLUT's fonts" >&2
    unset DISPLAY
fi
trap stop_xvfb EXIT
status=0
GALLIUM_DRIVER=${GALLIUM_DRIVER:-llvmpipe} LP_NUM_THREADS=${LP_NUM_THREADS:-0} "$BIN" "$@" || status=$?
exit $status
