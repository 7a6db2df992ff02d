#!/bin/sh
# Runs textmesh beside OpenSCAD's text() and prints the tables of bench/README.md: builds textmesh
# and the bench in Release (unless QB_TEXTMESH_BENCH_BIN names a built bench_textmesh_openscad,
# which then runs the textmesh built beside it), then runs it. Arguments go to the program
# (--rounds N, --quick, --work DIR, --textmesh PATH, --openscad PATH, --admesh PATH).
# QB_PEERS_BUILD names the build folder (default build-release, shared with the other benchmarks).
set -eu
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
BIN=${QB_TEXTMESH_BENCH_BIN:-}
if [ -z "$BIN" ]; then
    BUILD=${QB_PEERS_BUILD:-$ROOT/build-release}
    cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DQB_BUILD_TESTS=OFF >/dev/null
    cmake --build "$BUILD" -j2 --target textmesh bench_textmesh_openscad outline_deviation >/dev/null
    BIN=$BUILD/bench/textmesh/bench_textmesh_openscad
fi
exec "$BIN" "$@"
