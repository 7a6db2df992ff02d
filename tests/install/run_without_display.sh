#!/usr/bin/env bash
# scripts/run.sh without a display that answers: one line on standard error that says so, exit
# status 1, and nothing built. The script runs from a copy of scripts/ in an empty folder, where
# a build could not even be configured, so that a missed check cannot start a build of the tree.
# Usage: run_without_display.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/scripts"
cp "$src/scripts/run.sh" "$src/scripts/deps.sh" "$work/scripts/"

# A display number with no server: no socket and no lock file.
n=500
while [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; do n=$((n + 1)); done

status=0
# case EXPECTED_TEXT DISPLAY_VALUE ARGS...: DISPLAY_VALUE "-" leaves DISPLAY unset.
case_() {
    local want=$1 disp=$2 rc=0
    shift 2
    if [ "$disp" = - ]; then
        env -u DISPLAY bash "$work/scripts/run.sh" "$@" >"$work/out" 2>"$work/err" || rc=$?
    else
        DISPLAY=$disp bash "$work/scripts/run.sh" "$@" >"$work/out" 2>"$work/err" || rc=$?
    fi
    local lines
    lines=$(wc -l <"$work/err")
    if [ "$rc" != 1 ] || [ "$lines" != 1 ] || ! grep -qF -- "$want" "$work/err" ||
        [ -s "$work/out" ] || [ -e "$work/build" ]; then
        echo "FAIL: DISPLAY=$disp run.sh $*: status $rc, $lines lines on standard error, wanted '$want':" >&2
        cat "$work/out" "$work/err" >&2
        status=1
    else
        echo "DISPLAY=$disp run.sh $*: $(cat "$work/err")"
    fi
}
case_ "no X display is set" -
case_ "no X display is set" ""
case_ "the X display ':$n' does not answer" ":$n"
case_ "the X display ':$n' does not answer" - -display ":$n"
exit $status
