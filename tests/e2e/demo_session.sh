#!/usr/bin/env bash
# End-to-end run of the real demonstrator under a private Xvfb, driven by xdotool.
# Started from an empty folder (so fonts/garamond1.glf is absent): the window, the menu, point
# placement, picking, dragging, every mode and the console bytes (CP949) must all work, and the
# barycentric result line is not drawn. With E2E_FONT=path/to/garamond1.glf the folder holds
# fonts/garamond1.glf and the result line must appear at the top of the window, centred.
#
# usage: [E2E_FONT=FONT.glf] demo_session.sh APP SUPPORT_DIR [SCREENSHOT_DIR]
set -euo pipefail
APP=$(realpath "$1")
SUPPORT=$2
SHOTS=${3:-}
HERE=$(cd "$(dirname "$0")" && pwd)
TIMEOUT=${E2E_TIMEOUT:-30}

WORK=$(mktemp -d)
OUT="$WORK/stdout.bin"
APP_PID=
source "$SUPPORT/xvfb.sh"
source "$HERE/session_lib.sh"
cleanup() {
    stop_app
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- console so far (decoded):" >&2
    iconv -f CP949 -t UTF-8 < "$OUT" >&2 || xxd "$OUT" >&2
    [ -n "${SHOT:-}" ] && [ -n "$SHOTS" ] && cp "$SHOT" "$SHOTS/failure.png" 2>/dev/null
    exit 1
}

# Called in a condition so that a server that cannot start ends the script with a message
# rather than silently under set -e.
start_xvfb || { echo "FAIL: no X display" >&2; exit 1; }
cd "$WORK"
if [ -n "${E2E_FONT:-}" ]; then
    mkdir fonts && cp "$E2E_FONT" fonts/garamond1.glf
else
    [ ! -e fonts/garamond1.glf ] || fail "the work folder must not hold the font"
fi
: > "$OUT"
# No stdbuf: the program itself must make each line appear at once.
"$APP" > "$OUT" 2> "$WORK/stderr.txt" &
APP_PID=$!

poll find_window || fail "no window titled Quillbrook"
eval "$(xdotool getwindowgeometry --shell "$WID")"
[ "$WIDTH" = 800 ] && [ "$HEIGHT" = 600 ] || fail "window is ${WIDTH}x${HEIGHT}, not 800x600"
[ "$X" = 300 ] && [ "$Y" = 200 ] || fail "window at $X,$Y, not 300,200"

SHOT="$WORK/shot.png"
shoot() { xwd -id "$WID" -silent | convert xwd:- "$SHOT"; }
# count R G B X0 Y0 X1 Y1: pixels of that colour in the box (screenshot rows, from the top).
count() { "$HERE/pixels.py" "$SHOT" count "$@"; }
# Predicates for poll: take a fresh screenshot, then test it.
shot_at() { shoot && [ "$("$HERE/pixels.py" "$SHOT" at "$1" "$2")" = "$3" ]; }
shot_count_ge() { shoot && [ "$(count "${@:2}")" -ge "$1" ]; }
shot_count_eq() { shoot && [ "$(count "${@:2}")" -eq "$1" ]; }
lines_ge() { [ "$(wc -l < "$OUT")" -ge "$1" ]; }
decoded_has() { iconv -f CP949 -t UTF-8 < "$OUT" 2>/dev/null | grep -qF -- "$1"; }

GREY="217 217 217"; POINT="76 128 26"; RED="255 0 0"; FILL="26 128 76"; CURVE="128 26 76"

poll shot_at 5 5 "$GREY" || fail "first frame is not the grey background"

# choose N, checking the menu's shape; with a screenshot folder, a picture of it open at entry 1.
choose_checked() {
    open_menu
    [ $(((MH - 4) % 4)) -eq 0 ] || fail "menu height $MH does not hold four equal entries"
    hover_entry "$1"
    if [ -n "$SHOTS" ] && [ "$1" = 1 ]; then
        xwd -root -silent | convert xwd:- -crop 700x420+300+200 "$SHOTS/menu.png"
    fi
    xdotool mousedown 1 mouseup 1
    poll menu_closed || fail "the menu did not close"
}

# --- no mode: a click places a Hermite point and shows its square at once
click 120 100
poll lines_ge 1 || fail "no placement line"
poll shot_count_ge 60 $POINT 115 95 124 104 || fail "no point square at (120, 500)"

# --- Hermite mode: two more points, the curve, picking and a drag
choose_checked 2
click 300 300
click 500 150
poll lines_ge 3 || fail "Hermite placements missing"
poll shot_count_ge 200 $CURVE 0 0 799 599 || fail "no Hermite curve"
move 302 297  # inside the box of (300, 300): selected, drawn red at once
poll shot_count_ge 40 $RED 295 295 304 304 || fail "the picked point is not red"
xdotool mousedown 1
move 350 320
xdotool mouseup 1
poll shot_count_ge 40 $RED 345 315 354 324 || fail "the dragged point did not follow"
[ "$(count $RED 295 295 304 304)" -eq 0 ] || fail "the dragged point is still drawn at its old place"
[ -n "$SHOTS" ] && cp "$SHOT" "$SHOTS/e2e_hermite_drag.png"

# --- barycentric mode: the Hermite points go, three vertices, one query
choose_checked 1
click 100 500
click 200 500
click 100 400
poll lines_ge 6 || fail "triangle placements missing"
poll shot_count_ge 1000 $FILL 100 400 200 500 || fail "no filled triangle"
shoot
[ "$(count $CURVE 0 0 799 599)" -eq 0 ] || fail "the Hermite curve survived the mode change"
move 150 480
poll decoded_has "알파3 : 1.00" || fail "no barycentric report"
# The result line: filled glyphs in the point colour, 30 pixels below the top edge (screenshot
# rows 16 to 44 hold one font unit either side), centred on x = 400.
if [ -n "${E2E_FONT:-}" ]; then
    poll shot_count_ge 300 $POINT 0 16 399 44 || fail "no result line left of x = 400"
    [ "$(count $POINT 400 16 799 44)" -ge 300 ] || fail "no result line right of x = 400"
    [ "$(count $POINT 0 0 60 60)" -eq 0 ] && [ "$(count $POINT 740 0 799 60)" -eq 0 ] ||
        fail "the result line is not centred"
    [ -n "$SHOTS" ] && cp "$SHOT" "$SHOTS/e2e_barycentric.png"
else
    shoot
    [ "$(count $POINT 0 0 799 60)" -eq 0 ] || fail "text drawn at the top without a font"
fi
cp "$OUT" "$WORK/first_part.bin"

printf '%s\n' \
    "1 번째 좌표 입력 x = 120 , y = 500" \
    "2 번째 좌표 입력 x = 300 , y = 300" \
    "3 번째 좌표 입력 x = 500 , y = 450" \
    "barycentric 1 번째 좌표 입력 x = 100 , y = 100" \
    "barycentric 2 번째 좌표 입력 x = 200 , y = 100" \
    "barycentric 3 번째 좌표 입력 x = 100 , y = 200" \
    " 역 행 렬 값 " \
    "$(printf -- '-0.01 \t-0.01 \t 3.00 \t')" \
    "$(printf -- ' 0.01 \t-0.00 \t-1.00 \t')" \
    "$(printf -- '-0.00 \t 0.01 \t-1.00 \t')" \
    "" \
    "알파 : 150.00 , 알파2 : 120.00 , 알파3 : 1.00 " |
    iconv -f UTF-8 -t CP949 > "$WORK/expected.bin"
cmp "$WORK/first_part.bin" "$WORK/expected.bin" || fail "console bytes differ from the CP949 text"

# --- spline mode: the triangle goes, two points and the curve between them
choose_checked 3
click 100 500
click 300 400
poll decoded_has "Spline 2 번째 좌표 입력 x = 300 , y = 200" || fail "spline placements missing"
poll shot_count_ge 100 $CURVE 100 399 300 500 || fail "no spline curve"
[ "$(count $FILL 105 420 135 470)" -eq 0 ] || fail "the triangle survived the mode change"
decoded_has "Spline 1 번째 좌표 입력 x = 100 , y = 100" || fail "first spline point is not number 1"

# --- Clear: only the background is left
choose_checked 4
poll shot_count_eq $((800 * 600)) $GREY 0 0 799 599 || fail "Clear left something on screen"

# --- a resize: the new height converts y (the top row is the height)
xdotool windowsize "$WID" 1000 700
window_is_1000x700() { eval "$(xdotool getwindowgeometry --shell "$WID")"; [ "$WIDTH" = 1000 ] && [ "$HEIGHT" = 700 ]; }
poll window_is_1000x700 || fail "the window was not resized"
click 900 0
poll decoded_has "1 번째 좌표 입력 x = 900 , y = 700" || fail "after the resize the top row is not y 700"

# A right press opens the menu and never places a point: every placement line is accounted for.
placements=$(iconv -f CP949 -t UTF-8 < "$OUT" | grep -c '좌표 입력')
[ "$placements" -eq 9 ] || fail "expected 9 placement lines, got $placements"
kill -0 "$APP_PID" || fail "the program died"
echo "e2e demo session: ok"
