#!/usr/bin/env bash
# Builds everything and runs every test: unit tests with the GL call recorder, offscreen rendering
# through Mesa (OSMesa), and end-to-end runs of the real demonstrator under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
build="$root/build"
cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j"$(nproc)"
cd "$build"
ctest --output-on-failure -j"$(nproc)"
