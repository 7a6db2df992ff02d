#!/usr/bin/env bash
# scripts/test.sh's closing line and exit status, with each stage's command replaced by a stub:
# the ctest stages run a real ctest on a small project of one passing, one skipped and one
# failing-on-request test, so the counts are read from ctest's own output.
# usage: test_summary.sh TEST_SH
set -euo pipefail
TEST_SH=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
CTEST=$(command -v ctest) CMAKE=$(command -v cmake)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0

# The small project, configured once.
mkdir -p "$WORK/project"
cat >"$WORK/project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.13)
project(summary NONE)
enable_testing()
add_test(NAME passes COMMAND true)
add_test(NAME skips COMMAND sh -c "echo SKIP: for the count; exit 77")
set_tests_properties(skips PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME fails_on_request COMMAND sh -c "[ \"$FAIL_IN\" != \"$STAGE\" ]")
CMAKE
"$CMAKE" -S "$WORK/project" -B "$WORK/project/build" >/dev/null

# A project folder holding test.sh and the scripts it calls, and stubs for the programs.
root=$WORK/root bin=$WORK/bin
mkdir -p "$root/scripts" "$root/tests/support" "$bin"
cp "$TEST_SH" "$root/scripts/test.sh"
stub() {  # stub PATH BODY
    printf '#!/bin/sh\n%s\n' "$2" >"$1"
    chmod +x "$1"
}
# A stage fails when FAIL_IN names it: its ctest test fails, or the stub exits 1.
ctest_in() { echo "STAGE=$1 '$CTEST' --test-dir '$WORK/project/build'"; }
# test.sh runs ctest itself in the plain and the web stage: the build folder tells them apart.
stub "$bin/ctest" "case \"\$*\" in *build-web*) st=web ;; *) st=plain ;; esac
STAGE=\$st exec '$CTEST' --test-dir '$WORK/project/build'"
stub "$bin/cmake" '[ "$FAIL_IN" != build ] || { echo "error: stub"; exit 2; }'
stub "$bin/emcmake" 'exec "$@"'
stub "$root/scripts/deps.sh" 'exit 0'
stub "$root/scripts/windows.sh" "$(ctest_in windows)"
stub "$root/scripts/sanitize.sh" "$(ctest_in sanitize); s=\$?; $(ctest_in sanitize-e2e) && exit \$s"
stub "$root/tests/support/build_under_tmp.sh" "$(ctest_in tmp)"
stub "$root/scripts/fuzz.sh" 'for t in glf bmf; do
    echo "== $t: 3 corpus files"
    if [ "$FAIL_IN" = fuzz-$t ]; then echo "  corpus replay: FAILED"; st=1
    else echo "  corpus replay: ok (1 executions)"; echo "  fuzzing 60 s: ok (9 executions)"; fi
done; exit ${st:-0}'

# Each case: QUICK FAIL_IN  expected status (0 or nonzero)  expected closing line.
while IFS='|' read -r quick fail_in want_status want_line; do
    [ -n "$quick" ] || continue
    out=$WORK/out status=0
    env PATH="$bin:$PATH" QB_TEST_QUICK="$quick" FAIL_IN="$fail_in" \
        bash "$root/scripts/test.sh" >"$out" 2>&1 </dev/null || status=$?
    last=$(tail -n 1 "$out")
    case_name="quick=$quick, failing: ${fail_in:-none}"
    if [ "$last" != "$want_line" ]; then
        echo "FAIL: $case_name: closing line \"$last\", want \"$want_line\""
        failed=1
    fi
    if [ "$want_status" = 0 ] && [ "$status" -ne 0 ] || [ "$want_status" != 0 ] && [ "$status" -eq 0 ]; then
        echo "FAIL: $case_name: exit status $status, want $want_status"
        failed=1
    fi
    if [ "$failed" -ne 0 ]; then
        sed 's/^/    /' "$out" | tail -n 30
        exit 1
    fi
done <<'CASES'
1||0|total: 2 passed, 0 failed, 1 skipped
1|plain|nonzero|total: 1 passed, 1 failed, 1 skipped
1|build|nonzero|total: 0 passed, 1 failed, 0 skipped
0||0|total: 14 passed, 0 failed, 6 skipped
0|web|nonzero|total: 3 passed, 1 failed, 2 skipped
0|sanitize|nonzero|total: 9 passed, 1 failed, 5 skipped
0|sanitize-e2e|nonzero|total: 9 passed, 1 failed, 5 skipped
0|fuzz-bmf|nonzero|total: 13 passed, 1 failed, 6 skipped
CASES
echo "the closing line sums up every stage, a failed one included"
