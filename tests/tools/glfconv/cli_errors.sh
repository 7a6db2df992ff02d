#!/bin/sh
# Command-line behaviour of glfconv: exit status, message and no output file for each bad input.
# Usage: cli_errors.sh GLFCONV [FONT]   (FONT: a readable TrueType/OpenType file, optional)
GLFCONV=$1
FONT=${2:-}
WORK=$(mktemp -d) || exit 1
trap 'rm -rf "$WORK"' EXIT
FAILED=0

# check STATUS REGEX ARGS...: glfconv ARGS exits with STATUS and prints a line matching REGEX on
# standard error.
check() {
    want=$1 pattern=$2
    shift 2
    "$GLFCONV" "$@" >"$WORK/out" 2>"$WORK/err"
    got=$?
    if [ "$got" -ne "$want" ] || ! grep -qE "$pattern" "$WORK/err"; then
        echo "FAIL: glfconv $*: status $got (want $want), stderr: $(cat "$WORK/err")"
        FAILED=1
    fi
}

echo "not a font" >"$WORK/text.ttf"
check 2 '^usage: glfconv'
check 2 '^usage: glfconv' only-one-argument
check 2 '^usage: glfconv' a b c
check 2 '^usage: glfconv' --bogus a b
check 1 "^glfconv: cannot read font: '$WORK/missing.ttf': no such file" "$WORK/missing.ttf" "$WORK/a.glf"
check 1 "^glfconv: cannot read font: '$WORK/text.ttf': not a font FreeType can read" "$WORK/text.ttf" "$WORK/b.glf"
for t in abc 0 -1 1e9 nan 1e-15 9e-7 0.1001; do
    check 2 '^glfconv: the tolerance must be a number from 0.000001 to 0.1' "$WORK/text.ttf" \
        "$WORK/c.glf" --tolerance "$t"
done
for c in "" 0 256 1-300 "9-3" "33-" "a" "33,,40" "33-126,"; do
    check 2 '^glfconv: the codes must be' "$WORK/text.ttf" "$WORK/c.glf" --codes "$c"
done
check 2 '^glfconv: the font name is longer than 96 bytes' "$WORK/text.ttf" "$WORK/d.glf" \
    --name "$(printf '%097d' 0)"
check 2 "^glfconv: unknown encoding 'NO-SUCH-PAGE'" "$WORK/text.ttf" "$WORK/e.glf" \
    --encoding NO-SUCH-PAGE
check 2 "^glfconv: 'UTF-8' is not an 8-bit code page" "$WORK/text.ttf" "$WORK/e.glf" --encoding UTF-8
for f in a b c d e; do
    [ -e "$WORK/$f.glf" ] && { echo "FAIL: $f.glf was created by a failed run"; FAILED=1; }
done

if [ -n "$FONT" ] && [ -r "$FONT" ]; then
    check 1 "^glfconv: cannot write font: '$WORK/no/such/dir.glf': no such folder" "$FONT" \
        "$WORK/no/such/dir.glf"
    mkdir "$WORK/adir"
    check 1 "^glfconv: cannot write font: '$WORK/adir': is a directory" "$FONT" "$WORK/adir"
    # The finest tolerance needs more chords than any record holds for nearly every curve: the
    # flattening stops at its bound and widens, instead of growing for minutes.
    if timeout 60 "$GLFCONV" "$FONT" "$WORK/fine.glf" --tolerance 0.000001 >"$WORK/out" 2>"$WORK/err"; then
        grep -q '189 glyphs' "$WORK/out" || { echo "FAIL: fine summary: $(cat "$WORK/out")"; FAILED=1; }
    else
        echo "FAIL: --tolerance 0.000001 took over 60 s or failed: $(cat "$WORK/err")"
        FAILED=1
    fi
    # The summary names what set the scale: in CP1251 the per mille sign is the widest glyph;
    # leave it out and the height sets it again.
    "$GLFCONV" "$FONT" "$WORK/wide.glf" --encoding CP1251 >"$WORK/out" 2>"$WORK/err"
    grep -q "^scale set by: the width of code 137 (U+2030 '‰'), the widest glyph" "$WORK/out" ||
        { echo "FAIL: CP1251 scale: $(cat "$WORK/out" "$WORK/err")"; FAILED=1; }
    "$GLFCONV" "$FONT" "$WORK/wide.glf" --encoding CP1251 --codes 1-136,138-255 >"$WORK/out" 2>"$WORK/err"
    grep -q "^scale set by: the height from the bottom of code .* to the top of code " "$WORK/out" ||
        { echo "FAIL: CP1251 scale without 137: $(cat "$WORK/out" "$WORK/err")"; FAILED=1; }
    grep -q "^font .*: 219 glyphs" "$WORK/out" || { echo "FAIL: 137 not left out"; FAILED=1; }
    # --codes chooses codes: the summary counts them and the file holds those alone.
    if "$GLFCONV" "$FONT" "$WORK/few.glf" --codes 65-67,0x61 >"$WORK/out" 2>"$WORK/err"; then
        grep -q '4 glyphs' "$WORK/out" || { echo "FAIL: --codes summary: $(cat "$WORK/out")"; FAILED=1; }
        [ "$(od -An -tu1 -j99 -N1 "$WORK/few.glf" | tr -d ' ')" = 4 ] ||
            { echo "FAIL: --codes file does not hold 4 records"; FAILED=1; }
    else
        echo "FAIL: --codes 65-67,0x61: $(cat "$WORK/err")"
        FAILED=1
    fi
    if "$GLFCONV" "$FONT" "$WORK/ok.glf" --name "Test Name" >"$WORK/out" 2>"$WORK/err"; then
        head -c 12 "$WORK/ok.glf" | grep -q '^GLFTest Name' ||
            { echo "FAIL: header of ok.glf"; FAILED=1; }
        grep -q '189 glyphs' "$WORK/out" || { echo "FAIL: summary: $(cat "$WORK/out")"; FAILED=1; }
        [ -s "$WORK/err" ] && { echo "FAIL: stderr on success: $(cat "$WORK/err")"; FAILED=1; }
    else
        echo "FAIL: converting $FONT: $(cat "$WORK/err")"
        FAILED=1
    fi
else
    echo "note: no font given or readable; output errors not checked"
fi
[ "$FAILED" -eq 0 ] && echo "all glfconv command-line checks passed"
exit "$FAILED"
