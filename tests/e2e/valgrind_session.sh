#!/usr/bin/env bash
# The real demonstrator under valgrind memcheck and a private Xvfb, driven by xdotool: points
# placed in every mode, a drag, every menu entry, many barycentric queries (each one draws the
# result line with the vector font, which is loaded from a copy of fonts/), then Clear. Passes
# when memcheck reports no error and no leak other than those tests/gl.supp explains (Mesa, X,
# freeglut); prints the run's length. Skips (77) when the program is built with AddressSanitizer,
# which valgrind cannot run.
#
# usage: valgrind_session.sh APP SUPPORT_DIR FONTS_DIR SUPPRESSIONS
set -euo pipefail
APP=$(realpath "$1")
SUPPORT=$2
FONTS=$(realpath "$3")
SUPP=$(realpath "$4")
TIMEOUT=${E2E_TIMEOUT:-120}  # the first frame alone took up to 22 s under valgrind

# Read ldd's whole output first: with pipefail, grep -q stopping early would fail the pipe.
deps=$(ldd "$APP" 2>/dev/null || true)
if [[ $deps == *libasan* ]]; then
    echo "SKIP: $APP is built with AddressSanitizer"
    exit 77
fi
command -v valgrind >/dev/null || { echo "SKIP: no valgrind"; exit 77; }

WORK=$(mktemp -d)
OUT="$WORK/stdout.bin"
VGLOG="$WORK/memcheck.log"
APP_PID=
source "$SUPPORT/xvfb.sh"
source "$(dirname "$0")/session_lib.sh"
cleanup() {
    stop_app
    stop_xvfb
    if [ -n "${KEEP_VGLOG:-}" ]; then cp "$VGLOG" "$KEEP_VGLOG"; fi
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- memcheck log:" >&2
    cat "$VGLOG" >&2 || true
    exit 1
}

POLL_INTERVAL=0.05  # memcheck slows the program; no need to ask more often

start_xvfb || { echo "FAIL: no X display" >&2; exit 1; }
mkdir -p "$WORK/run"
cp -r "$FONTS" "$WORK/run/fonts"
cd "$WORK/run"
: > "$OUT"
START=$SECONDS
# softpipe: the simpler of Mesa's software drivers is faster under valgrind than llvmpipe.
GALLIUM_DRIVER=softpipe valgrind --tool=memcheck --log-file="$VGLOG" --keep-debuginfo=yes \
    --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --num-callers=30 \
    --suppressions="$SUPP" "$APP" > "$OUT" 2> "$WORK/stderr.txt" &
APP_PID=$!

poll find_window || fail "no window titled Quillbrook"
lines() { iconv -f CP949 -t UTF-8 < "$OUT" 2>/dev/null | grep -c -- "$1" || true; }
lines_ge() { [ "$(lines "$1")" -ge "$2" ]; }

drag() { move "$1" "$2"; xdotool mousedown 1; move "$3" "$4"; move "$5" "$6"; xdotool mouseup 1; }
# No mode, then Hermite: five points, one dragged.
click 120 100
click 250 300
choose 2
click 400 200
click 550 350
click 700 250
poll lines_ge "번째 좌표 입력 x" 5 || fail "Hermite placements missing"
move 402 203
drag 402 203 450 220 480 260
# Spline: four points, one dragged.
choose 3
click 100 500
click 250 400
click 400 450
click 600 300
poll lines_ge "Spline" 4 || fail "spline placements missing"
move 251 402
drag 251 402 260 380 270 350
# Barycentric: the triangle, then many pointer positions, each a query and a drawn result line.
choose 1
click 100 550
click 700 550
click 400 50
poll lines_ge "barycentric" 3 || fail "triangle placements missing"
QUERIES=0
for y in 120 220 320 420 520; do
    for x in 150 250 350 450 550 650 750 20; do
        move "$x" "$y"
        QUERIES=$((QUERIES + 1))
    done
done
poll lines_ge "알파3" "$QUERIES" || fail "expected $QUERIES barycentric reports, got $(lines "알파3")"
# Clear, and a press afterwards that places a Hermite point again.
choose 4
click 300 300
poll lines_ge "번째 좌표 입력 x" 6 || fail "no placement after Clear"

# The program never returns from its main loop; a signal ends it and memcheck then checks the
# heap. Memory still reachable from the program's globals is not a leak.
kill -TERM "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=
ELAPSED=$((SECONDS - START))
summary=$(grep -E 'ERROR SUMMARY: [0-9]+ errors' "$VGLOG" | tail -1)
[ -n "$summary" ] || fail "memcheck wrote no summary"
echo "memcheck: ${summary#*== }"
grep -A6 'LEAK SUMMARY' "$VGLOG" | sed 's/^==[0-9]*== /  /' || echo "  no leak at all"
echo "$QUERIES barycentric queries; the session took $ELAPSED s under valgrind"
echo "$summary" | grep -q 'ERROR SUMMARY: 0 errors' || fail "memcheck found errors"
echo "valgrind session: ok"
