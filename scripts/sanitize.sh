#!/usr/bin/env bash
# sanitize.sh - builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer
# (-DQB_SANITIZE=ON) in its own build folder and runs it: unit, rendering, tool and package
# tests, the replay of every fuzz corpus (with the compiler at hand, no libFuzzer needed), and
# the end-to-end sessions of the real demonstrator. The installed-package test is left out: it
# links the installed (here instrumented) static library into a program built without the
# sanitizers, which cannot link; the plain build runs it.
#
# usage: scripts/sanitize.sh [extra ctest arguments]
# environment: SANITIZE_BUILD_DIR (default build-asan in the source tree)
#
# Leaks: every test except the end-to-end ones runs with LeakSanitizer on (OSMesa's own leftovers
# are suppressed by tests/lsan.supp, set per rendering test). The demonstrator's Mesa driver is
# unloaded before LeakSanitizer looks, so its leaks cannot be told apart by module; the
# end-to-end tests run with leak detection off and leave leaks to the valgrind session, which
# skips itself here since valgrind cannot run an AddressSanitizer build.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${SANITIZE_BUILD_DIR:-$ROOT/build-asan}

cmake -S "$ROOT" -B "$BUILD" -DQB_SANITIZE=ON -DQB_BUILD_FUZZ=ON -DQB_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j2

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$BUILD"
status=0
ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -E '^(e2e_|package_)' "$@" || status=1
# The program itself line-buffers its output (no stdbuf), but a test wrapper that preloads a
# library would trip ASan's link-order check, which is harmless here.
ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0 E2E_TIMEOUT=60 \
    ctest --output-on-failure -R '^e2e_' "$@" || status=1
exit $status
