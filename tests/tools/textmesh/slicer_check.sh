#!/bin/sh
# 3D text as a maker prints it: textmesh meshes a wrapped, centred paragraph in seven scripts
# from installed fonts (by name, a fallback chain) into STL, OBJ and 3MF, and a real slicer
# (PrusaSlicer's command line) reads each file as one manifold model with the text's parts and
# slices the 3MF into G-code with layers; then the finishes a maker asks for (a chamfer, a
# rounded edge, a keychain plate, an engraved plate, text around a cylinder, and some at once)
# as 3MF, each manifold for the slicer with textmesh's parts, and the keychain sliced too.
# SKIP (77) where the slicer or a font is missing.
# Usage: slicer_check.sh TEXTMESH
set -u
TEXTMESH=$1
command -v prusa-slicer >/dev/null 2>&1 || { echo "SKIP: prusa-slicer is not installed (bash scripts/deps.sh test)"; exit 77; }
for f in "DejaVu Sans" "WenQuanYi Micro Hei" "Lohit Devanagari"; do
    fc-list "$f" | grep -q . || { echo "SKIP: the font '$f' is not installed"; exit 77; }
done
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
# The slicer's own report of a model: manifold, the parts textmesh counted (a 3MF's objects are
# reported one by one: every one manifold, their parts summed) and, unless it is "-", the height.
# Usage: slicer_reads FILE WHAT PARTS HEIGHT
slicer_reads() {
    HOME=$WORK timeout 120 prusa-slicer --info "$1" >"$WORK/info.txt" 2>&1 || fail "the slicer cannot read $2: $(tail -5 "$WORK/info.txt")"
    grep -q "^manifold = yes" "$WORK/info.txt" && ! grep -q "^manifold = no" "$WORK/info.txt" || fail "$2 is not manifold for the slicer: $(grep -E 'manifold|parts' "$WORK/info.txt")"
    got=$(sed -n 's/^number_of_parts = *//p' "$WORK/info.txt" | awk '{ s += $1 } END { if (NR) print s }')
    [ -n "$3" ] && [ "$got" = "$3" ] || fail "$2: the slicer counts $got parts, textmesh $3"
    [ "$4" = "-" ] || grep -q "^size_z = $4" "$WORK/info.txt" || fail "$2: height $(grep size_z "$WORK/info.txt"), not $4"
    echo "$2: manifold, $got parts for the slicer"
}
TEXT="Quillbrook, Привет, Καλημέρα, שלום, مرحبا, नमस्ते, 你好
Österreich: office AVAWAY"
for ext in stl obj 3mf; do
    out=$WORK/text.$ext
    timeout 60 "$TEXTMESH" --font "DejaVu Sans" --font "WenQuanYi Micro Hei" --font "Lohit Devanagari" \
        --size 8 --depth 1.6 --width 110 --align center "$TEXT" "$out" >"$WORK/tm.log" 2>&1 ||
        fail "textmesh $ext: $(cat "$WORK/tm.log")"
    parts=$(sed -n 's/.* \([0-9][0-9]*\) parts$/\1/p' "$WORK/tm.log")
    slicer_reads "$out" "$ext" "$parts" 1.6
done
HOME=$WORK timeout 180 prusa-slicer --export-gcode --center 100,100 "$WORK/text.3mf" -o "$WORK/text.gcode" >"$WORK/slice.log" 2>&1 ||
    fail "slicing the 3MF failed: $(tail -5 "$WORK/slice.log")"
layers=$(grep -c '^;LAYER_CHANGE' "$WORK/text.gcode")
[ "$layers" -ge 5 ] || fail "the G-code has $layers layers"
echo "sliced: $layers layers of G-code"

# The finishes, on two lines, as 3MF; the height the slicer must measure where the finish fixes it.
i=0
while read -r height options; do
    i=$((i + 1))
    out=$WORK/finish$i.3mf
    # The options are words.
    # shellcheck disable=SC2086
    timeout 60 "$TEXTMESH" --font "DejaVu Sans" --size 8 --depth 1.6 $options 'Quillbrook\nПривет, 3D' "$out" \
        >"$WORK/tm.log" 2>&1 || fail "textmesh $options: $(cat "$WORK/tm.log")"
    parts=$(sed -n 's/.* \([0-9][0-9]*\) parts$/\1/p' "$WORK/tm.log")
    slicer_reads "$out" "$options" "$parts" "$height"
done <<'FINISHES'
1.6 --bevel 0.3
1.6 --round 0.4:4 --outset 0.1
3.1 --plate 2:1.5:1.5 --hole 3 --round 0.3:3
2 --plate 2:2:1 --engrave 0.8
- --wrap 20 --bevel 0.3
- --plate 2:1.5:1 --wrap 30 --round 0.3:3
FINISHES
HOME=$WORK timeout 180 prusa-slicer --export-gcode --center 100,100 "$WORK/finish3.3mf" -o "$WORK/finish.gcode" >"$WORK/slice.log" 2>&1 ||
    fail "slicing the keychain failed: $(tail -5 "$WORK/slice.log")"
layers=$(grep -c '^;LAYER_CHANGE' "$WORK/finish.gcode")
[ "$layers" -ge 8 ] || fail "the keychain's G-code has $layers layers"
echo "keychain sliced: $layers layers of G-code"
