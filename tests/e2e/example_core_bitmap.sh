#!/usr/bin/env bash
# The core-profile bitmap example under Xvfb beside a reference: core_bitmap (a 3.3 core-profile
# window, a font loaded without OpenGL, the string drawn from quads and the picture with its
# coverage in alpha) and the masked bitmap drawer in a compatibility window draw the same
# picture over the same coloured background. Both windows are read back with xwd and compared
# pixel by pixel: the drawer rounds its two passes to 8 bits each where the example blends once,
# so a channel may differ by a little; a pixel that differs more, or any black box around a glyph
# (the plain look), fails.
# Usage: example_core_bitmap.sh CORE_BITMAP REFERENCE SUPPORT_DIR FONT.bmf
# With EXAMPLE_PICTURE=PATH the core-profile window's picture is kept there.
set -euo pipefail
core=$1 reference=$2 support=$3 font=$4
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

shot "$core" core_bitmap "$work/core.png"
grep -q "Core Profile" "$work/core_bitmap.out" || fail "core_bitmap has no core-profile context: $(cat "$work/core_bitmap.out")"
shot "$reference" core_bitmap_reference "$work/reference.png"

/usr/bin/python3 - "$work/reference.png" "$work/core.png" <<'PY'
import sys
from PIL import Image

ref = Image.open(sys.argv[1]).convert("RGB")
got = Image.open(sys.argv[2]).convert("RGB")
if ref.size != got.size or ref.size[0] < 600 or ref.size[1] < 190:
    sys.exit(f"window sizes {ref.size} and {got.size}, expected about (640, 200)")
w, h = ref.size
a, b = ref.load(), got.load()
background = a[0, 0]
if max(background) < 60:
    sys.exit(f"the background {background} is too dark to show the mask")
ink = sum(1 for y in range(h) for x in range(w) if a[x, y] != background)
# Dark pixels: where the mask cleared the background and the glyph added little. A cell's
# black surroundings painted over the background would show as many of them.
dark = sum(1 for y in range(h) for x in range(w) if max(b[x, y]) < 20)
worst = 0
beyond = 0
for y in range(h):
    for x in range(w):
        d = max(abs(p - q) for p, q in zip(a[x, y], b[x, y]))
        worst = max(worst, d)
        if d > 3:
            beyond += 1
print(f"text pixels {ink}, dark {dark}, largest channel difference {worst}, beyond 3: {beyond}")
if ink < 1000:
    sys.exit("the reference shows no text")
if beyond > 8:
    sys.exit("the core-profile picture differs from the masked drawer's")
PY
if [ -n "${EXAMPLE_PICTURE:-}" ]; then cp "$work/core.png" "$EXAMPLE_PICTURE"; fi
echo "PASS: core_bitmap draws what the masked bitmap drawer draws"
