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
#   5. the tools built in a folder under /tmp, a nodev tmpfs there as root, and the tests that
#      depend on where files lie run from it (tests/support/build_under_tmp.sh);
#   6. each fuzz target for FUZZ_SECONDS (default 60) after replaying its corpus (scripts/fuzz.sh).
# QB_TEST_QUICK=1 runs only the plain build's tests (a faster loop while developing).
# The run stops at the first stage that fails. Its last line sums up every stage that ran, as
# "total: N passed, N failed, N skipped": each ctest test counts once, each fuzz target once, and
# a stage that fails before its tests report (a build error, say) counts as one failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
jobs=$(nproc)

passed=0 failed=0 skipped=0
current=setup logs=
finish() {
    local status=$?
    trap - EXIT
    [ -z "$logs" ] || rm -rf "$logs"
    if [ "$status" -ne 0 ]; then
        echo "== stopped: $current failed (exit status $status)"
        # A failed run never reads as a clean one.
        [ "$failed" -gt 0 ] || failed=1
    fi
    echo "total: $passed passed, $failed failed, $skipped skipped"
    exit "$status"
}
trap finish EXIT
logs=$(mktemp -d)

# stage KIND NAME COMMAND...: runs COMMAND (a program, not a shell function), its output shown
# and kept, and adds up what it reports: KIND ctest (every ctest summary in the output), fuzz
# (fuzz.sh's targets), none, or quiet (none, its output shown only when it fails). A failing
# stage ends the run with its status.
stage() {
    local kind=$1 name=$2 log="$logs/stage.log" status=0 counts
    shift 2
    current=$name
    if [ "$kind" = quiet ]; then
        "$@" >"$log" 2>&1 || { status=$?; cat "$log"; }
    else
        "$@" 2>&1 | tee "$log" || status=$?
    fi
    case $kind in
    ctest)
        # "N% tests passed, F tests failed out of T" counts skipped tests among the passed;
        # they are listed after it as "  ID - NAME (Skipped)".
        counts=$(awk '/^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+$/ {t += $NF; f += $4}
                      /^\t *[0-9]+ - .* \(Skipped\)$/ {s++}
                      END {print t - f - s, f + 0, s + 0}' "$log") ;;
    fuzz)
        counts=$(awk '/^== [a-z0-9_]+: [0-9]+ corpus files$/ {t++}
                      /^  (corpus replay|fuzzing).*: FAILED$/ {f++}
                      END {print t - f, f + 0, 0}' "$log") ;;
    *) counts="0 0 0" ;;
    esac
    set -- $counts
    passed=$((passed + $1)) skipped=$((skipped + $3))
    # A failure reported is a failed stage, whatever the status said.
    [ "$2" -eq 0 ] || [ "$status" -ne 0 ] || status=1
    if [ "$status" -ne 0 ] && [ "$2" -eq 0 ]; then
        failed=$((failed + 1))
    else
        failed=$((failed + $2))
    fi
    if [ "$status" -ne 0 ]; then
        # Counted here already; the exit handler adds nothing.
        exit "$status"
    fi
}

stage none "installing packages" bash "$root/scripts/deps.sh" run test  # the demonstrator's packages and the test toolchain

echo "== plain build and tests"
# Every part on, whatever an earlier configure of this folder chose.
stage quiet "plain configure" cmake -S "$root" -B "$build" -DQB_BUILD_APP=ON -DQB_BUILD_TESTS=ON \
    -DQB_BUILD_TOOLS=ON -DQB_BUILD_BENCH=ON -DQB_SANITIZE=OFF -DQB_BUILD_FUZZ=OFF
stage none "plain build" cmake --build "$build" -j"$jobs"
stage ctest "plain tests" ctest --test-dir "$build" --output-on-failure --no-tests=error -j"$jobs"

if [ "${QB_TEST_QUICK:-0}" = 1 ]; then
    exit 0
fi

echo "== web build and browser test"
# The demonstrator as WebAssembly in chromium; its frames are compared with the plain build's
# renders and its events replayed on the plain build's program.
web_build="$root/build-web"
stage quiet "web configure" emcmake cmake -S "$root" -B "$web_build" -DQB_NATIVE_BUILD_DIR="$build"
stage none "web build" cmake --build "$web_build" -j"$jobs"
stage ctest "web tests" ctest --test-dir "$web_build" --output-on-failure --no-tests=error

echo "== Windows cross-build and tests under wine"
stage ctest "Windows tests" bash "$root/scripts/windows.sh" "$root/build-windows"

echo "== sanitizer build and tests"
stage ctest "sanitizer tests" bash "$root/scripts/sanitize.sh"

echo "== build folder under /tmp"
stage ctest "build under /tmp" bash "$root/tests/support/build_under_tmp.sh" "$root" "$jobs"

echo "== fuzzing"
stage fuzz fuzzing bash "$root/scripts/fuzz.sh"
