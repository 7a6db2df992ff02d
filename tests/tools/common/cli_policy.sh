#!/bin/sh
# The command-line policy the tools share, as a table over the tools: --help and --version on
# standard output with status 0, a bad command line with the usage on standard error and status
# 2, and for each converter one exact line with status 1 for each kind of unusable font, with no
# output file left behind.
# Usage: cli_policy.sh VERSION PYTHON FIXTURE_SCRIPT FONT.ttf GLFCONV BMFCONV FONTSHEET TEXTMESH
VERSION=$1 PYTHON=$2 FIXTURES=$3 TTF=$4 GLFCONV=$5 BMFCONV=$6 FONTSHEET=$7 TEXTMESH=$8
WORK=$(mktemp -d) || exit 1
trap 'chmod -R u+rw "$WORK"; rm -rf "$WORK"' EXIT
FAILED=0

# check STATUS STREAM PATTERN TOOL ARGS...: the tool exits with STATUS and the first line of
# STREAM (stdout or stderr) matches PATTERN; the other stream stays empty when STATUS is 0.
check() {
    want=$1 stream=$2 pattern=$3 tool=$4
    shift 4
    case $tool in
    glfconv) bin=$GLFCONV ;;
    bmfconv) bin=$BMFCONV ;;
    fontsheet) bin=$FONTSHEET ;;
    textmesh) bin=$TEXTMESH ;;
    esac
    "$bin" "$@" >"$WORK/stdout" 2>"$WORK/stderr"
    got=$?
    if [ "$got" -ne "$want" ] || ! head -n 1 "$WORK/$stream" | grep -qE "$pattern"; then
        echo "FAIL: $tool $*: status $got (want $want), $stream: $(head -n 3 "$WORK/$stream")"
        FAILED=1
    fi
    if [ "$want" -eq 0 ] && [ -s "$WORK/stderr" ]; then
        echo "FAIL: $tool $*: standard error on success: $(cat "$WORK/stderr")"
        FAILED=1
    fi
    if [ "$want" -eq 2 ] && ! grep -q "^usage: $tool " "$WORK/stderr"; then
        echo "FAIL: $tool $*: no usage on standard error"
        FAILED=1
    fi
}

LONG=$(printf '%097d' 0)
for tool in glfconv bmfconv fontsheet textmesh; do
    check 0 stdout "^usage: $tool " $tool --help
    check 0 stdout "^usage: $tool " $tool -h
    check 0 stdout "^usage: $tool " $tool a b c --help
    check 0 stdout "^$tool \(Quillbrook\) $VERSION\$" $tool --version
    check 2 stderr "^$tool: " $tool
    check 2 stderr "^$tool: unknown option --bogus" $tool --bogus a b c
    check 2 stderr "^$tool: too many arguments|^$tool: needs" $tool a b c d
done
for tool in glfconv bmfconv; do
    check 2 stderr "^$tool: needs a FONT and an OUTPUT" $tool only-one
    check 2 stderr "^$tool: --name needs a text" $tool "$TTF" "$WORK/x" --name
    check 2 stderr "^$tool: the font name is longer than 96 bytes" $tool --name "$LONG" \
        "$TTF" "$WORK/x"
done
[ -e "$WORK/x" ] && { echo "FAIL: a refused command line wrote its output"; FAILED=1; }

# Each kind of unusable font, for each converter: exactly one line, naming it and the reason.
"$PYTHON" "$FIXTURES" "$TTF" "$WORK" || { echo "FAIL: cannot make the fixture fonts"; exit 1; }
echo "not a font" >"$WORK/text.ttf"
echo "nobody may read this" >"$WORK/secret.ttf" && chmod 0000 "$WORK/secret.ttf"
mkdir "$WORK/folder.ttf"
for tool in glfconv bmfconv; do
    while IFS='|' read -r font line; do
        case $tool in
        glfconv) "$GLFCONV" "$WORK/$font" "$WORK/out" >/dev/null 2>"$WORK/stderr" ;;
        bmfconv) "$BMFCONV" "$WORK/$font" "$WORK/out" >/dev/null 2>"$WORK/stderr" ;;
        esac
        got=$?
        want="$tool: $(echo "$line" | sed "s|PATH|'$WORK/$font'|")"
        if [ "$got" -ne 1 ] || [ "$(cat "$WORK/stderr")" != "$want" ]; then
            echo "FAIL: $tool $font: status $got (want 1), stderr: $(cat "$WORK/stderr")"
            echo "      want: $want"
            FAILED=1
        fi
        [ -e "$WORK/out" ] && { echo "FAIL: $tool $font left an output"; FAILED=1; rm -f "$WORK/out"; }
    done <<'TABLE'
missing.ttf|cannot read font: PATH: no such file
secret.ttf|cannot read font: PATH: permission denied
folder.ttf|cannot read font: PATH: is a directory
text.ttf|cannot read font: PATH: not a font FreeType can read
bad-loca.ttf|cannot convert font: PATH: none of the font's 189 glyphs for ISO-8859-1 characters loads with an outline; the font is damaged
cyrillic.ttf|cannot convert font: PATH: the font has no glyph for any ISO-8859-1 character
TABLE
done
[ "$FAILED" -eq 0 ] && echo "the tools follow the command-line policy"
exit "$FAILED"
