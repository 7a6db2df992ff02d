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
# One reading of the command line for every tool: options anywhere before "--" and none after it,
# "--name=value" and "--name value", the argument after an option that takes a value taken as its
# value whatever it looks like, and single-dash options as unknown as long ones. Columns: the
# tools (or "all"), status, stream, the first line's pattern (TOOL is the tool's name) and the
# arguments, split at spaces: FONT is the tool's input font, REST what follows it (OUT.png, or
# TEXT and OUT), OPS both.
"$GLFCONV" "$TTF" "$WORK/font.glf" --quiet || { echo "FAIL: cannot make a .glf"; exit 1; }
while IFS=';' read -r row_tools row_want row_stream row_pattern row_args; do
    for tool in glfconv bmfconv fontsheet textmesh; do
        [ "$row_tools" = all ] || case " $row_tools " in *" $tool "*) ;; *) continue ;; esac
        case $tool in
        glfconv) font=$TTF rest="$WORK/x.glf" ;;
        bmfconv) font=$TTF rest="$WORK/x.bmf" ;;
        fontsheet) font=$WORK/font.glf rest="Hi $WORK/x.png" ;;
        textmesh) font=$WORK/font.glf rest="Hi $WORK/x.stl" ;;
        esac
        set -f
        # shellcheck disable=SC2086 # split on purpose: the table's arguments
        set -- $(echo "$row_args" | sed "s|OPS|FONT REST|g; s|REST|$rest|g")
        set +f
        n=$#
        while [ "$n" -gt 0 ]; do
            arg=$1
            shift
            [ "$arg" = FONT ] && arg=$font
            set -- "$@" "$arg"
            n=$((n - 1))
        done
        check "$row_want" "$row_stream" "$(echo "$row_pattern" | sed "s/TOOL/$tool/g")" $tool "$@"
        rm -f "$WORK"/x.*
    done
done <<'TABLE'
all;2;stderr;^TOOL: unknown option -q$;-q OPS
all;2;stderr;^TOOL: unknown option -q$;OPS -q
all;2;stderr;^TOOL: unknown option -x$;FONT -x REST
all;2;stderr;^TOOL: unknown option --bogus$;--bogus=1 OPS
all;2;stderr;^TOOL: --help takes no value$;--help=yes OPS
all;2;stderr;^TOOL: --version takes no value$;OPS --version=1
all;0;stdout;^usage: TOOL ;OPS -h
all;0;stdout;^usage: TOOL ;-qh OPS
all;0;stdout;^usage: TOOL ;--bogus --help
all;0;stdout;^usage: TOOL ;--help --version
all;0;stdout;^TOOL \(Quillbrook\) ;OPS --version -h
all;2;stderr;^TOOL: unknown encoding '--help': ;--encoding --help OPS
all;2;stderr;^TOOL: unknown encoding '-h': ;OPS --encoding -h
all;2;stderr;^TOOL: unknown encoding '--': ;--encoding -- OPS
all;2;stderr;^TOOL: unknown encoding 'X': ;--encoding=X OPS
all;2;stderr;^TOOL: unknown encoding '-q': ;--encoding=-q OPS
all;2;stderr;^TOOL: unknown encoding ''$;--encoding= OPS
all;2;stderr;^TOOL: --encoding needs the name of a code page$;OPS --encoding
all;1;stderr;^TOOL: cannot read font: '-h': no such file$;-- -h REST
all;1;stderr;^TOOL: cannot read font: '--help': no such file$;-- --help REST
all;1;stderr;^TOOL: cannot read font: '-': no such file$;- REST
all;2;stderr;^TOOL: needs;--
fontsheet textmesh;2;stderr;^TOOL: needs;FONT -- --encoding
all;2;stderr;^TOOL: (too many arguments|needs);OPS -- --quiet
glfconv;2;stderr;^TOOL: the tolerance must be a number;--tolerance -1 OPS
glfconv;2;stderr;^TOOL: the tolerance must be a number;--tolerance=-1 OPS
glfconv;2;stderr;^TOOL: the tolerance must be a number;OPS --tolerance --quiet
glfconv;2;stderr;^TOOL: --quiet takes no value$;--quiet=1 OPS
glfconv bmfconv;2;stderr;^TOOL: --name needs a text$;OPS --name
bmfconv;2;stderr;^TOOL: --size needs a whole number;--size -5 OPS
bmfconv;2;stderr;^TOOL: --size needs a whole number;--size=--rgb OPS
bmfconv;2;stderr;^TOOL: --padding needs a whole number;OPS --padding=-1
bmfconv;2;stderr;^TOOL: --color needs six hexadecimal digits;--color -h OPS
bmfconv;2;stderr;^TOOL: --rgb takes no value$;--rgb= OPS
fontsheet;2;stderr;^TOOL: the depth must be a number;--depth -1 OPS
fontsheet;2;stderr;^TOOL: the depth must be a number;--depth=-h OPS
fontsheet;2;stderr;^TOOL: the depth must be a number;OPS --depth
fontsheet;2;stderr;^TOOL: --layout takes no value$;--layout=yes OPS
textmesh;2;stderr;^TOOL: --depth '-1': not a number from 0.001 to 1000$;--depth -1 OPS
textmesh;2;stderr;^TOOL: --depth '--help': not a number from 0.001 to 1000$;OPS --depth --help
textmesh;2;stderr;^TOOL: --depth '': not a number from 0.001 to 1000$;--depth= OPS
textmesh;2;stderr;^TOOL: --depth needs a value$;OPS --depth
TABLE

# Both forms of a value give the same output, and the value is used: it differs from the default.
# Columns: tool, the output's extension, the operands after the font, the value as one argument.
while IFS='|' read -r tool ext text option; do
    case $tool in
    glfconv) bin=$GLFCONV font=$TTF ;;
    bmfconv) bin=$BMFCONV font=$TTF ;;
    fontsheet) bin=$FONTSHEET font=$WORK/font.glf ;;
    textmesh) bin=$TEXTMESH font=$WORK/font.glf ;;
    esac
    name=${option%%=*} value=${option#*=}
    # shellcheck disable=SC2086 # TEXT is empty for the converters
    "$bin" "$font" $text "$WORK/default.$ext" >/dev/null 2>"$WORK/stderr" &&
        "$bin" "$option" "$font" $text "$WORK/joined.$ext" >/dev/null 2>>"$WORK/stderr" &&
        "$bin" "$font" $text "$WORK/apart.$ext" "$name" "$value" >/dev/null 2>>"$WORK/stderr"
    got=$?
    if [ "$tool" = fontsheet ] && grep -q "no offscreen OpenGL context" "$WORK/stderr"; then
        echo "SKIP: fontsheet $option: no offscreen OpenGL context on this machine"
    elif [ "$got" -ne 0 ]; then
        echo "FAIL: $tool $option: status $got, stderr: $(cat "$WORK/stderr")"
        FAILED=1
    elif ! cmp -s "$WORK/joined.$ext" "$WORK/apart.$ext"; then
        echo "FAIL: $tool: $option and $name $value give different outputs"
        FAILED=1
    elif cmp -s "$WORK/joined.$ext" "$WORK/default.$ext"; then
        echo "FAIL: $tool: $option gives the default output"
        FAILED=1
    fi
    rm -f "$WORK/default.$ext" "$WORK/joined.$ext" "$WORK/apart.$ext"
done <<'TABLE'
glfconv|glf||--tolerance=0.01
glfconv|glf||--name=-h
bmfconv|bmf||--size=12
bmfconv|bmf||--color=ff8000
fontsheet|png|Hi|--depth=2
textmesh|stl|Hi|--depth=0.5
TABLE

# A TEXT that looks like an option is drawn after "--"; where it stands as an option it is one.
for tool in fontsheet textmesh; do
    case $tool in
    fontsheet) bin=$FONTSHEET ext=png ;;
    textmesh) bin=$TEXTMESH ext=stl ;;
    esac
    "$bin" "$WORK/font.glf" -- -h "$WORK/dash.$ext" >"$WORK/stdout" 2>"$WORK/stderr"
    got=$?
    if [ $tool = fontsheet ] && grep -q "no offscreen OpenGL context" "$WORK/stderr"; then
        echo "SKIP: fontsheet -- -h: no offscreen OpenGL context on this machine"
    elif [ "$got" -ne 0 ] || [ ! -s "$WORK/dash.$ext" ] || grep -q "^usage:" "$WORK/stdout"; then
        echo "FAIL: $tool FONT -- -h OUT: status $got, stderr: $(cat "$WORK/stderr")"
        FAILED=1
    fi
    check 0 stdout "^usage: $tool " $tool "$WORK/font.glf" -h "$WORK/help.$ext"
    [ -e "$WORK/help.$ext" ] && { echo "FAIL: $tool FONT -h OUT wrote OUT"; FAILED=1; }
done
[ "$FAILED" -eq 0 ] && echo "the tools follow the command-line policy"
exit "$FAILED"
