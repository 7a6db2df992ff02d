#!/usr/bin/env bash
# The two example programs side by side under Xvfb: core_text (a 3.3 core-profile window, the
# string drawn from vertex arrays) and hello_font (the immediate-mode drawer) draw the same
# picture. Both windows are read back with xwd and compared pixel by pixel;
# as in the offscreen comparison, only pixels on an edge of the text may differ (a few, from
# rounding in the two paths' arithmetic).
# Usage: example_core_text.sh CORE_TEXT HELLO_FONT SUPPORT_DIR FONT.glf
# With EXAMPLE_PICTURE=PATH the core-profile window's picture is kept there (docs/library.md's).
set -euo pipefail
core=$1 hello=$2 support=$3 font=$4
TIMEOUT=20
source "$support/xvfb.sh"
source "$(cd "$(dirname "$0")" && pwd)/session_lib.sh"
work=$(mktemp -d)
APP_PID=
cleanup() {
    stop_app
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

start_xvfb || fail "no X server"

# shot PROGRAM TITLE OUT: runs the program until its window shows, captures it, stops it.
shot() {
    "$1" "$font" > "$work/$2.out" 2> "$work/$2.err" &
    APP_PID=$!
    poll find_window "$2" || { cat "$work/$2.err" >&2; fail "$2 showed no window"; }
    capture_window "$WID" "$3" || fail "cannot capture $2"
    stop_app
    APP_PID=
}

shot "$core" core_text "$work/core.png"
grep -q "Core Profile" "$work/core_text.out" || fail "core_text has no core-profile context: $(cat "$work/core_text.out")"
shot "$hello" hello_font "$work/hello.png"

/usr/bin/python3 - "$work/hello.png" "$work/core.png" <<'PY'
import sys
from PIL import Image

ref = Image.open(sys.argv[1]).convert("RGB")
got = Image.open(sys.argv[2]).convert("RGB")
# Asked for 640 x 200; the server may give a pixel less (both programs get the same).
if ref.size != got.size or ref.size[0] < 600 or ref.size[1] < 190:
    sys.exit(f"window sizes {ref.size} and {got.size}, expected about (640, 200)")
w, h = ref.size
a, b = ref.load(), got.load()
background = a[0, 0]
ink = sum(1 for y in range(h) for x in range(w) if a[x, y] != background)
differing = off_edge = 0
for y in range(h):
    for x in range(w):
        if a[x, y] == b[x, y]:
            continue
        differing += 1
        block = {a[i, j] for i in range(max(x - 1, 0), min(x + 2, w))
                 for j in range(max(y - 1, 0), min(y + 2, h))}
        if len(block) == 1:
            off_edge += 1
print(f"text pixels {ink}, differing {differing} (off an edge {off_edge})")
if ink < 1000:
    sys.exit("the reference shows no text")
if off_edge or differing > 8:
    sys.exit("the core-profile picture differs from the immediate-mode one")
PY
if [ -n "${EXAMPLE_PICTURE:-}" ]; then cp "$work/core.png" "$EXAMPLE_PICTURE"; fi
echo "PASS: core_text draws what hello_font draws"
