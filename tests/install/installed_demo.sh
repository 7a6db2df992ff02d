#!/usr/bin/env bash
# The installed demonstrator, started from a folder without fonts/, under a private Xvfb:
#   1. it finds the font the install put in PREFIX/share/quillbrook/fonts (the result line of a
#      barycentric query is drawn) and prints nothing on standard error;
#   2. with that font gone it still opens its window and prints exactly one line on standard
#      error that names the places it looked.
# Usage: installed_demo.sh BUILD_DIR SOURCE_DIR COMPILED_IN_FONT
set -euo pipefail
build=$1
src=$2
compiled_in=$3
E2E="$src/tests/e2e"
TIMEOUT=${E2E_TIMEOUT:-30}

WORK=$(mktemp -d)
APP_PID=
source "$src/tests/support/xvfb.sh"
source "$E2E/session_lib.sh"
cleanup() {
    stop_app
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- standard error of the program:" >&2
    cat "$WORK/stderr.txt" >&2 2>/dev/null || true
    exit 1
}

# The font compiled into this build's program would be found first and hide what is tested here.
[ ! -e "$compiled_in" ] || fail "$compiled_in exists on this machine; install elsewhere to test"

prefix="$WORK/prefix"
cmake --install "$build" --prefix "$prefix" --component demonstrator >/dev/null
APP="$prefix/bin/quillbrook"
installed_font="$prefix/share/quillbrook/fonts/garamond1.glf"
start_xvfb || fail "no X display"
mkdir "$WORK/elsewhere"
cd "$WORK/elsewhere"

SHOT="$WORK/shot.png"
shoot() { xwd -id "$WID" -silent | convert xwd:- "$SHOT"; }
shot_count_ge() { shoot && [ "$("$E2E/pixels.py" "$SHOT" count "${@:2}")" -ge "$1" ]; }
decoded_has() { iconv -f CP949 -t UTF-8 < "$WORK/stdout.bin" 2>/dev/null | grep -qF -- "$1"; }
start_app() {
    "$APP" > "$WORK/stdout.bin" 2> "$WORK/stderr.txt" &
    APP_PID=$!
    poll find_window || fail "no window titled Quillbrook"
}

# 1. The installed font: a triangle, one query, and the result line at the top of the window.
start_app
choose 1
click 100 500
click 200 500
click 100 400
move 150 480
poll decoded_has "알파3 : 1.00" || fail "no barycentric report"
poll shot_count_ge 300 76 128 26 0 16 799 44 || fail "no result line: the installed font was not found"
[ ! -s "$WORK/stderr.txt" ] || fail "standard error is not empty with the font installed"
stop_app
echo "installed font found from another folder"

# 2. No font anywhere: the window still opens, and one line says where the program looked.
mv "$installed_font" "$WORK/moved.glf"
start_app
# The window may show before the line is written (the font is looked for after the window is made).
stderr_has_line() { [ "$(wc -l < "$WORK/stderr.txt")" -ge 1 ]; }
poll stderr_has_line || fail "nothing on standard error without a font"
lines=$(wc -l < "$WORK/stderr.txt")
[ "$lines" = 1 ] || fail "$lines lines on standard error instead of one"
for place in fonts/garamond1.glf "$compiled_in" "$installed_font"; do
    grep -qF -- "$place" "$WORK/stderr.txt" || fail "the message does not name $place"
done
stop_app
echo "without a font: $(cat "$WORK/stderr.txt")"
