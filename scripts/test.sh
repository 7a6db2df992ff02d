#!/usr/bin/env bash
# Builds everything and runs every test:
#   1. the plain build: unit tests with the GL call recorder, offscreen rendering through Mesa
#      (OSMesa), the tools, the installed package, each install component and the Debian
#      packages, end-to-end runs of the real demonstrator under Xvfb (a scripted session with
#      and without the font, the installed program, valgrind memcheck, a monkey test);
#   2. the demonstrator built for the browser (emscripten) and its end-to-end test in chromium
#      (web/test), whose frames are compared with the plain build's offscreen renders;
#   3. the font library and its recorder tests cross-built for Windows and run under wine
#      (scripts/windows.sh);
#   4. the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer, with the
#      replay of every fuzz corpus (scripts/sanitize.sh);
#   5. each fuzz target for FUZZ_SECONDS (default 60) after replaying its corpus (scripts/fuzz.sh).
# QB_TEST_QUICK=1 runs only the plain build's tests (a faster loop while developing).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh" run test  # the demonstrator's packages and the test toolchain
build="$root/build"

echo "== plain build and tests"
# Every part on, whatever an earlier configure of this folder chose.
cmake -S "$root" -B "$build" -DQB_BUILD_APP=ON -DQB_BUILD_TESTS=ON -DQB_BUILD_TOOLS=ON -DQB_BUILD_BENCH=ON -DQB_SANITIZE=OFF -DQB_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && ctest --output-on-failure --no-tests=error -j"$(nproc)")

if [ "${QB_TEST_QUICK:-0}" = 1 ]; then
    exit 0
fi

echo "== web build and browser test"
# The demonstrator as WebAssembly in chromium; its frames are compared with the plain build's
# renders and its events replayed on the plain build's program.
web_build="$root/build-web"
emcmake cmake -S "$root" -B "$web_build" -DQB_NATIVE_BUILD_DIR="$build" >/dev/null
cmake --build "$web_build" -j"$(nproc)"
(cd "$web_build" && ctest --output-on-failure --no-tests=error)

echo "== Windows cross-build and tests under wine"
bash "$root/scripts/windows.sh" "$root/build-windows"

echo "== sanitizer build and tests"
bash "$root/scripts/sanitize.sh"

echo "== fuzzing"
bash "$root/scripts/fuzz.sh"
