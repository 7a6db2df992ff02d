#!/bin/sh
# The converters on fonts that cannot give every glyph: a damaged glyph table (glyphs the font's
# tables say have outlines that FreeType cannot load), glyphs too complex for a ".glf" record,
# and a face without the code page's script. Nothing is lost in silence: each case must end with
# its status and print its line.
# Usage: damaged_fonts.sh PYTHON MAKE_FIXTURE_FONTS.py SOURCE.ttf GLFCONV BMFCONV
PYTHON=$1 FIXTURES=$2 SOURCE=$3 GLFCONV=$4 BMFCONV=$5
if [ ! -r "$SOURCE" ]; then
    echo "SKIP: $SOURCE is not installed (fonts-dejavu-core)"
    exit 77
fi
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
"$PYTHON" "$FIXTURES" "$SOURCE" "$WORK" || { echo "FAIL: cannot make the fixture fonts"; exit 1; }
FAILED=0

# case TOOL STATUS STREAM REGEX FIXTURE [ARGS...]: TOOL FIXTURE OUT [ARGS] exits with STATUS and
# prints a line matching REGEX on STREAM (out or err); OUT exists only after status 0.
case_() {
    tool=$1 want=$2 stream=$3 pattern=$4 font=$5
    shift 5
    case $tool in glfconv) bin=$GLFCONV ext=glf ;; bmfconv) bin=$BMFCONV ext=bmf ;; esac
    out="$WORK/result.$ext"
    rm -f "$out"
    "$bin" "$WORK/$font" "$out" "$@" >"$WORK/out" 2>"$WORK/err"
    got=$?
    if [ "$got" -ne "$want" ] || ! grep -qE -- "$pattern" "$WORK/$stream"; then
        echo "FAIL: $tool $font $*: status $got (want $want), no line /$pattern/ on std$stream:"
        sed 's/^/    /' "$WORK/$stream" | head -20
        FAILED=1
    elif [ "$want" -ne 0 ] && [ -e "$out" ]; then
        echo "FAIL: $tool $font $*: wrote $out although it failed"
        FAILED=1
    fi
}

# Most glyphs damaged: the font is refused, with the count and the first characters named.
for tool in glfconv bmfconv; do
    case_ $tool 1 err "^$tool: cannot convert font: '.*garbled-glyf.ttf': 184 of 189 wanted ISO-8859-1 characters have glyphs that do not load: U\+0021 '!', U\+0022 '\"', .* and 176 more; more than a tenth" \
        garbled-glyf.ttf
done
# A few damaged (A, B, C and the accented letters built from them): converted, each one named.
case_ glfconv 0 out "^9 of 189 wanted ISO-8859-1 characters have glyphs that do not load: U\+0041 'A', U\+0042 'B', U\+0043 'C', U\+00C0 " \
    few-garbled.ttf
case_ glfconv 0 out "^note: code 67: its glyph 38 does not load" few-garbled.ttf
case_ glfconv 0 out "^font .*: 180 glyphs" few-garbled.ttf
case_ bmfconv 0 out "^9 of 189 wanted ISO-8859-1 characters have glyphs that do not load: U\+0041 'A'" \
    few-garbled.ttf
case_ bmfconv 0 out "^note: code 199: its glyph does not load$" few-garbled.ttf
# Glyphs over the record's limits: the specks go where they hold little ink, else the code is
# left out; either way the font is written.
case_ glfconv 0 out "^note: code 65: its 8 smallest contours left out to fit 255 vertices and triangles \(0\.03% of its ink\)" \
    hard-glyphs.ttf
case_ glfconv 0 out "^note: code 66: left out: cannot be simplified into 255 vertices and triangles \(72 contours, 288 vertices; making room would drop 12% of its ink\)" \
    hard-glyphs.ttf
case_ glfconv 0 out "^left out: 66 'B'$" hard-glyphs.ttf
case_ glfconv 0 out "^font .*: 2 glyphs" hard-glyphs.ttf
# A face without the page's script: one line that says so, besides the notes per code.
case_ glfconv 0 out "^125 of 126 codes of CP1251 above 127 have no glyph in this face$" cyrillic.ttf \
    --encoding CP1251
case_ glfconv 0 out "^note: code 192 \(U\+0410 'А'\): not in the font$" cyrillic.ttf --encoding CP1251
case_ bmfconv 0 out "^125 of 127 codes of CP1251 above 127 have no glyph in this face$" cyrillic.ttf \
    --encoding CP1251
case_ bmfconv 0 out "^note: code 192 \(U\+0410 'А'\): not in the font$" cyrillic.ttf --encoding CP1251
# ... and none where the face has the script.
cp "$SOURCE" "$WORK/source.ttf"
for tool in glfconv bmfconv; do
    case_ $tool 0 out "glyphs" source.ttf --encoding CP1251
    if grep -q "above 127 have no glyph" "$WORK/out"; then
        echo "FAIL: $tool says DejaVu Sans lacks the Cyrillic script"
        FAILED=1
    fi
done

if [ "$FAILED" -eq 0 ]; then echo "all damaged-font checks passed"; fi
exit "$FAILED"
