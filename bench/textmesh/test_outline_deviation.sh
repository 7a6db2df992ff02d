#!/bin/sh
# The deviation meter against meshes whose deviation is known: textmesh's own at a tolerance T
# must measure within T and not far under it (a meter that reads 0 fails), the same mesh against
# a layout 1 % too wide must measure its shift, and bad input gets one line and status 1.
# usage: test_outline_deviation.sh OUTLINE_DEVIATION TEXTMESH
set -u
METER=$1 TEXTMESH=$2
FONT=$(fc-match -f '%{file}' 'DejaVu Sans' 2>/dev/null)
case $FONT in
    *DejaVuSans.ttf) ;;
    *) echo "SKIP: fontconfig finds no DejaVu Sans (fonts-dejavu-core)"; exit 77 ;;
esac
DIR=$(mktemp -d "${TMPDIR:-/tmp}/deviation-XXXXXX") || exit 1
trap 'rm -rf "$DIR"' EXIT
status=0
bad() { echo "FAIL: $*"; status=1; }
TEXT='Hamburg 3D
quill & brook'
# textmesh's --size is the em or OpenSCAD's size (the em x 0.72), and its advances the font's or
# 1000/1024 of them: the pair under which its "HH" measures true.
"$TEXTMESH" --font "$FONT" --size 10 --depth 2 HH "$DIR/h.stl" >/dev/null || bad "textmesh HH"
EM= ADV=
for e in 10 13.8888889; do
    for a in 1 0.9765625; do
        "$METER" --em $e --advance-scale $a "$DIR/h.stl" "$FONT" HH |
            awk '{ exit !($9 < 0.001) }' && EM=$e ADV=$a
    done
done
[ -n "$EM" ] || { echo "FAIL: textmesh's HH at --size 10 matches no em and advances tried"; exit 1; }
# field 9 of "facets N  outline edges M  mesh to font D mm  font to mesh D mm" is mesh to font.
for T in 0.1 0.01 0.001; do
    "$TEXTMESH" --font "$FONT" --size 10 --depth 2 --tolerance $T "$TEXT" "$DIR/t.stl" >/dev/null || {
        bad "textmesh --tolerance $T"; continue; }
    line=$("$METER" --em $EM --advance-scale $ADV "$DIR/t.stl" "$FONT" "$TEXT") || { bad "meter at $T"; continue; }
    echo "tolerance $T: $line"
    echo "$line" | awk -v t=$T '{ m = $9 + 0; f = $14 + 0;
        if (m > t * 1.001 + 1e-5 || f > t * 1.001 + 1e-5 || m < t / 20 || f < t / 20) exit 1 }' ||
        bad "tolerance $T measured out of (T/20, T]: $line"
done
line=$("$METER" --em $EM --advance-scale "$(awk -v a="$ADV" 'BEGIN { print a * 1.01 }')" "$DIR/t.stl" "$FONT" "$TEXT")
echo "1 % too wide: $line"
echo "$line" | awk '{ exit !($9 > 0.5) }' || bad "a layout 1 % too wide measured under 0.5 mm: $line"
printf 'solid x\nfacet normal 0 0 1\n' >"$DIR/ascii.stl"
for args in "$DIR/ascii.stl $FONT H" "$DIR/missing.stl $FONT H" "$DIR/t.stl $DIR/ascii.stl H"; do
    # shellcheck disable=SC2086
    err=$("$METER" $args 2>&1 >/dev/null); code=$?
    lines=$(printf '%s\n' "$err" | wc -l)
    case $err in outline_deviation:*) ;; *) bad "no message for $args: $err" ;; esac
    [ $code -eq 1 ] && [ "$lines" -eq 1 ] || bad "status $code, $lines lines for $args: $err"
done
exit $status
