#!/usr/bin/env bash
# The text engine's example under Xvfb: text_core draws a line in seven scripts (fonts found by
# fontconfig name, with fallback) and a wrapped, centred paragraph from vertex arrays in a 3.3
# core-profile window. It prints each word's box and each paragraph line's box in window pixels;
# the window is read back with xwd and every word must have ink inside its box, every line be
# centred, and nothing be drawn outside the boxes.
# Usage: example_text_core.sh TEXT_CORE SUPPORT_DIR
# With EXAMPLE_PICTURE=PATH the window's picture is kept there (the README's).
set -euo pipefail
prog=$1 support=$2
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

for f in "DejaVu Sans" "WenQuanYi Micro Hei" "Lohit Devanagari"; do
    fc-list "$f" | grep -q . || { echo "SKIP: the font '$f' is not installed (bash scripts/deps.sh test)"; exit 77; }
done
start_xvfb || fail "no X server"

"$prog" > "$work/out" 2> "$work/err" &
APP_PID=$!
poll find_window text_core || { cat "$work/err" >&2; fail "text_core showed no window"; }
capture_window "$WID" "$work/shot.png" || fail "cannot capture the window"
stop_app
APP_PID=
grep -q "Core Profile" "$work/out" || fail "no core-profile context: $(cat "$work/out")"
[ ! -s "$work/err" ] || fail "text_core complained: $(cat "$work/err")"
[ -n "${EXAMPLE_PICTURE:-}" ] && cp "$work/shot.png" "$EXAMPLE_PICTURE"

/usr/bin/python3 - "$work/shot.png" "$work/out" <<'PY'
import sys
from PIL import Image

img = Image.open(sys.argv[1]).convert("L")
w, h = img.size
if w < 790 or h < 390:
    sys.exit(f"window {img.size}, expected about 800 x 400")
px = img.load()
words, lines, plines = [], [], []
for ln in open(sys.argv[2], encoding="utf-8"):
    parts = ln.split()
    if parts[0] == "word":
        words.append((parts[1], *map(float, parts[2:6])))
    elif parts[0] in ("line", "paragraph"):
        lines.append(tuple(map(float, parts[1:5])))
        if parts[0] == "paragraph":
            plines.append(lines[-1])
if len(words) != 7:
    sys.exit(f"expected 7 words in the line, got {[x[0] for x in words]}")
if len(lines) - len(plines) != 1:
    sys.exit(f"the line of scripts should fit one line, got {len(lines) - len(plines)}")
if len(plines) < 3:
    sys.exit(f"the paragraph should wrap into 3 or more lines, got {len(plines)}")

def dark(x0, y0, x1, y1):
    n = 0
    for y in range(max(0, int(y0)), min(h, int(y1) + 1)):
        for x in range(max(0, int(x0)), min(w, int(x1) + 1)):
            if px[x, y] < 128:
                n += 1
    return n

for name, x0, y0, x1, y1 in words:
    if dark(x0, y0, x1, y1) < 40:
        sys.exit(f"no ink for the word {name} in its box {x0, y0, x1, y1}")
for i, (x0, y0, x1, y1) in enumerate(plines):
    ink = [x for y in range(int(y0), int(y1) + 1) for x in range(w) if px[x, y] < 128]
    if not ink:
        sys.exit(f"paragraph line {i} has no ink")
    centre = (min(ink) + max(ink) + 1) / 2
    if abs(centre - w / 2) > 4:
        sys.exit(f"paragraph line {i} is not centred: ink {min(ink)}..{max(ink)}")
boxes = lines
stray = 0
for y in range(h):
    for x in range(w):
        if px[x, y] < 128 and not any(b[0] - 3 <= x <= b[2] + 3 and b[1] - 3 <= y <= b[3] + 3 for b in boxes):
            stray += 1
if stray:
    sys.exit(f"{stray} dark pixels outside every box")
print(f"text_core: {len(words)} words and {len(plines)} centred lines drawn where laid out")
PY
