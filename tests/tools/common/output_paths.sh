#!/bin/sh
# Every kind of output path, for every tool: the bytes delivered and what the path is afterwards.
# A regular file is replaced with its permission bits kept, a symlink stays a symlink and its
# target gets the bytes, a FIFO and a character device are written in place and stay what they
# were, "-" is standard output, and read-only targets and folders are refused with one line.
# Runs as root too: read-only means "no write permission bit", which binds root as well.
# Usage: output_paths.sh GLFCONV BMFCONV FONTSHEET TEXTMESH FONT.ttf FONT.glf
# The work folder is made under $TMPDIR. Device nodes do not open on a filesystem mounted nodev
# (a tmpfs /tmp often is), so the device cases run in the first folder where a null device made
# by mknod opens: $TMPDIR, the current folder (the build folder under ctest), /dev/shm, /var/tmp,
# or the folders QB_DEVICE_DIRS names instead of these; failing that, as root, a tmpfs of its own
# in a private mount namespace. Where none works they print SKIP and the script exits 77 once
# everything else has passed.
GLFCONV=$1 BMFCONV=$2 FONTSHEET=$3 TEXTMESH=$4 TTF=$5 GLF=$6

# device_dir PARENT: makes a folder in PARENT and prints it when a null device made in it opens.
device_dir() {
    [ -d "$1" ] && [ -w "$1" ] || return 1
    _dir=$(mktemp -d -p "$1" qb-devices.XXXXXX 2>/dev/null) || return 1
    if mknod "$_dir/probe" c 1 3 2>/dev/null && { true >"$_dir/probe"; } 2>/dev/null; then
        rm -f "$_dir/probe"
        echo "$_dir"
        return 0
    fi
    rm -rf "$_dir"
    return 1
}
DEVDIR= DEVMOUNT= TRIED=
for _parent in ${QB_DEVICE_DIRS-"${TMPDIR:-/tmp}" "$PWD" /dev/shm /var/tmp}; do
    DEVDIR=$(device_dir "$_parent") && break
    TRIED="$TRIED $_parent"
done
if [ -z "$DEVDIR" ] && [ -z "${QB_DEVICE_NAMESPACE:-}" ] && [ "$(id -u)" = 0 ] &&
    unshare -m --propagation private true 2>/dev/null; then
    QB_DEVICE_NAMESPACE=1 exec unshare -m --propagation private sh "$0" "$@"
fi
WORK=$(mktemp -d) || exit 1
if [ -z "$DEVDIR" ] && [ -n "${QB_DEVICE_NAMESPACE:-}" ]; then
    # Seen only inside this namespace, and gone with it.
    mkdir "$WORK/devices" && mount -t tmpfs -o mode=0755 tmpfs "$WORK/devices" &&
        DEVMOUNT=$WORK/devices && DEVDIR=$(device_dir "$DEVMOUNT")
fi
if [ -n "$DEVDIR" ]; then
    echo "device nodes in $DEVDIR"
elif [ -n "${QB_DEVICE_NAMESPACE:-}" ]; then
    DEVSKIP="a device node made by mknod opens in none of$TRIED, nor in a tmpfs of its own"
elif [ "$(id -u)" = 0 ]; then
    DEVSKIP="a device node made by mknod opens in none of$TRIED, and unshare -m is refused"
else
    DEVSKIP="device nodes need root"
fi
READER=
trap 'chmod -R u+w "$WORK"; [ -n "$READER" ] && kill "$READER" 2>/dev/null
    [ -n "$DEVDIR" ] && rm -rf "$DEVDIR"; [ -n "$DEVMOUNT" ] && umount "$DEVMOUNT"; rm -rf "$WORK"' EXIT
FAILED=0
SKIPPED=
fail() {
    echo "FAIL: $TOOL, $CASE: $*"
    FAILED=1
}

# tool OUTPUT: runs the tool of this round on OUTPUT.
tool() {
    case $TOOL in
    glfconv) timeout 120 "$GLFCONV" "$TTF" "$1" --quiet ;;
    bmfconv) timeout 120 "$BMFCONV" --size 12 "$TTF" "$1" ;;
    fontsheet) timeout 120 "$FONTSHEET" "$GLF" Ab "$1" ;;
    textmesh) timeout 120 "$TEXTMESH" "$GLF" Ab "$1" ;;
    esac
}

# run OUTPUT: runs the tool; sets STATUS, leaves the streams in $WORK/stdout and $WORK/stderr.
run() {
    tool "$1" >"$WORK/stdout" 2>"$WORK/stderr"
    STATUS=$?
}

# kind PATH: what a path is, without following a final symlink.
kind() {
    if [ -L "$1" ]; then
        echo "link to $(readlink "$1")"
    else
        stat -c '%F %a %t:%T' "$1" 2>/dev/null || echo missing
    fi
}

expect_success() {
    [ "$STATUS" -eq 0 ] || fail "status $STATUS, stderr: $(cat "$WORK/stderr")"
}

# expect_refusal REASON: status 1 and exactly one line "TOOL: cannot write ...: 'PATH': REASON".
expect_refusal() {
    [ "$STATUS" -eq 1 ] || fail "status $STATUS (want 1)"
    [ "$(wc -l <"$WORK/stderr")" -eq 1 ] || fail "want one line, got: $(cat "$WORK/stderr")"
    grep -q "^$TOOL: cannot write [a-z]*: '$OUT': $1\$" "$WORK/stderr" ||
        fail "want \"$1\", got: $(cat "$WORK/stderr")"
}

same_bytes() {
    cmp -s "$REF" "$1" || fail "$1 does not hold the tool's output"
}

# The folder holds exactly the entries named (no temporary file left behind).
only_entries() {
    got=$(ls -A "$CASEDIR" | tr '\n' ' ')
    [ "$got" = "$* " ] || [ "$got" = "$*" ] || fail "folder holds: $got (want: $*)"
}

# The mode of a file, FIFO or device node made here: 0666 less the umask.
MADE=$(printf '%o' $((0666 & ~$(umask))))

for TOOL in glfconv bmfconv fontsheet textmesh; do
    # textmesh takes its format from the output's extension, so it has no "-".
    EXT= STDOUT="stdout dev-stdout-pipe"
    [ $TOOL = textmesh ] && EXT=.stl STDOUT=
    REF=$WORK/$TOOL.reference$EXT
    CASE="new file (reference)"
    run "$REF"
    expect_success
    [ -s "$REF" ] || { fail "no reference output"; continue; }
    [ "$(stat -c %a "$REF")" = "$MADE" ] ||
        fail "new file has mode $(stat -c %a "$REF")"

    for CASE in regular symlink dangling-symlink fifo full-device null-device $STDOUT \
        dev-stdout-append read-only-file read-only-folder; do
        CASEDIR=$WORK/$TOOL-$CASE
        case $CASE in *-device)
            if [ -z "$DEVDIR" ]; then
                echo "SKIP: $TOOL, $CASE: $DEVSKIP"
                SKIPPED=1
                continue
            fi
            CASEDIR=$DEVDIR/$TOOL-$CASE ;;
        esac
        mkdir "$CASEDIR"
        OUT=$CASEDIR/out$EXT
        case $CASE in
        regular)
            echo old >"$OUT" && chmod 0640 "$OUT"
            run "$OUT"
            expect_success
            same_bytes "$OUT"
            [ "$(kind "$OUT")" = "regular file 640 0:0" ] || fail "now $(kind "$OUT")"
            only_entries out$EXT
            ;;
        symlink)
            echo old >"$CASEDIR/target" && chmod 0604 "$CASEDIR/target"
            ln -s target "$OUT"
            run "$OUT"
            expect_success
            same_bytes "$CASEDIR/target"
            [ "$(kind "$OUT")" = "link to target" ] || fail "now $(kind "$OUT")"
            [ "$(kind "$CASEDIR/target")" = "regular file 604 0:0" ] ||
                fail "target now $(kind "$CASEDIR/target")"
            only_entries out$EXT target
            ;;
        dangling-symlink)
            mkdir "$CASEDIR/sub"
            ln -s sub/new$EXT "$OUT"
            run "$OUT"
            expect_success
            same_bytes "$CASEDIR/sub/new$EXT"
            [ "$(kind "$OUT")" = "link to sub/new$EXT" ] || fail "now $(kind "$OUT")"
            ;;
        fifo)
            mkfifo "$OUT"
            timeout 120 cat "$OUT" >"$CASEDIR/received" &
            READER=$!
            run "$OUT"
            expect_success
            # The reader ends once the tool closes the FIFO; one that never opened it would
            # leave the reader waiting, so give up on it after ten seconds.
            for _ in 1 2 3 4 5 6 7 8 9 10; do
                kill -0 "$READER" 2>/dev/null || break
                sleep 1
            done
            kill "$READER" 2>/dev/null
            wait "$READER"
            READER=
            same_bytes "$CASEDIR/received"
            [ "$(kind "$OUT")" = "fifo $MADE 0:0" ] || fail "now $(kind "$OUT")"
            ;;
        full-device)
            mknod "$OUT" c 1 7 || { fail "mknod failed"; continue; }
            run "$OUT"
            expect_refusal "no space left on the device"
            [ "$(kind "$OUT")" = "character special file $MADE 1:7" ] || fail "now $(kind "$OUT")"
            only_entries out$EXT
            ;;
        null-device)
            mknod "$OUT" c 1 3 || { fail "mknod failed"; continue; }
            run "$OUT"
            expect_success
            [ "$(kind "$OUT")" = "character special file $MADE 1:3" ] || fail "now $(kind "$OUT")"
            only_entries out$EXT
            ;;
        stdout)
            OUT=-
            run -
            expect_success
            same_bytes "$WORK/stdout"
            only_entries
            ;;
        dev-stdout-pipe)
            # /dev/stdout is a link to a link to a pipe: written into, the summary kept apart.
            OUT=/dev/stdout
            { tool /dev/stdout 2>"$WORK/stderr"; echo $? >"$WORK/status"; } | cat >"$CASEDIR/got"
            STATUS=$(cat "$WORK/status")
            expect_success
            same_bytes "$CASEDIR/got"
            only_entries got
            ;;
        dev-stdout-append)
            # Standard output appended to a file and the output path naming that file (textmesh,
            # which wants an extension, through a link): the old bytes stay, the output follows.
            OUT=/dev/stdout
            if [ $TOOL = textmesh ]; then
                OUT=$CASEDIR/out$EXT
                ln -s /dev/stdout "$OUT"
            fi
            echo old >"$CASEDIR/log"
            tool "$OUT" >>"$CASEDIR/log" 2>"$WORK/stderr"
            STATUS=$?
            expect_success
            { echo old && cat "$REF"; } >"$WORK/want"
            cmp -s "$WORK/want" "$CASEDIR/log" ||
                fail "log does not hold the old line and then the tool's output"
            if [ $TOOL = textmesh ]; then only_entries log out$EXT; else only_entries log; fi
            ;;
        read-only-file)
            echo old >"$OUT" && chmod 0444 "$OUT"
            run "$OUT"
            expect_refusal "read-only file"
            [ "$(cat "$OUT")" = old ] || fail "the file was changed"
            [ "$(kind "$OUT")" = "regular file 444 0:0" ] || fail "now $(kind "$OUT")"
            only_entries out$EXT
            ;;
        read-only-folder)
            chmod 0555 "$CASEDIR"
            run "$OUT"
            expect_refusal "read-only folder"
            only_entries
            chmod 0755 "$CASEDIR"
            ;;
        esac
    done
done
# An output that is the input itself is refused with one line before anything is written, and
# the input keeps its bytes: by the same name, through ./ or ../, a hard link, a symlink or a
# chain of them, the input named through a link, or standard output appended to the input.
# Columns: case, input, output, what to make first (dir:NAME, hard:NAME:TARGET,
# sym:NAME:TARGET); the tool runs in the case's folder, where the input is "font"; "@" is the
# output's extension and CASEDIR the folder.
same_input() {
    case $TOOL in
    glfconv) timeout 120 "$GLFCONV" "$1" "$2" --quiet ;;
    bmfconv) timeout 120 "$BMFCONV" --size 12 "$1" "$2" ;;
    fontsheet) timeout 120 "$FONTSHEET" "$1" Ab "$2" ;;
    textmesh) timeout 120 "$TEXTMESH" "$1" Ab "$2" ;;
    esac
}
# What a folder holds, links with their targets, so that a change or a leftover shows.
listing() { (cd "$1" && find . | sort | while read -r p; do echo "$p $(kind "$p")"; done); }
for TOOL in glfconv bmfconv fontsheet textmesh; do
    EXT= SOURCE=$TTF
    [ $TOOL = textmesh ] && EXT=.stl
    [ $TOOL = fontsheet ] || [ $TOOL = textmesh ] && SOURCE=$GLF
    n=0
    while IFS=';' read -r CASE input OUT make; do
        n=$((n + 1))
        CASEDIR=$WORK/$TOOL-same-$n
        mkdir "$CASEDIR"
        cp "$SOURCE" "$CASEDIR/font$EXT"
        input=$(echo "$input" | sed "s|@|$EXT|g; s|CASEDIR|$CASEDIR|g")
        OUT=$(echo "$OUT" | sed "s|@|$EXT|g; s|CASEDIR|$CASEDIR|g")
        for item in $(echo "$make" | sed "s|@|$EXT|g; s|CASEDIR|$CASEDIR|g"); do
            name=${item#*:} name=${name%%:*} target=${item#*:*:}
            case $item in
            dir:*) mkdir "$CASEDIR/$name" ;;
            hard:*) ln "$CASEDIR/$target" "$CASEDIR/$name" ;;
            sym:*) ln -s "$target" "$CASEDIR/$name" ;;
            esac
        done
        before=$(listing "$CASEDIR")
        if [ "$CASE" = "standard output appended to the input" ]; then
            (cd "$CASEDIR" && same_input "$input" "$OUT" >>"$CASEDIR/font$EXT" 2>"$WORK/stderr")
        else
            (cd "$CASEDIR" && same_input "$input" "$OUT" >"$WORK/stdout" 2>"$WORK/stderr")
        fi
        STATUS=$?
        expect_refusal "is the input file"
        cmp -s "$SOURCE" "$CASEDIR/font$EXT" || fail "the input was changed"
        [ "$(listing "$CASEDIR")" = "$before" ] ||
            fail "the folder changed: $(listing "$CASEDIR" | tr '\n' ' ')"
    done <<TABLE
same name;font@;font@;
same name, both absolute;CASEDIR/font@;CASEDIR/font@;
dot;font@;./font@;
absolute and relative;CASEDIR/font@;font@;
dot-dot;font@;sub/../font@;dir:sub
hard link;font@;alias@;hard:alias@:font@
symlink;font@;link@;sym:link@:font@
absolute symlink;font@;link@;sym:link@:CASEDIR/font@
symlink chain;font@;chain@;sym:one@:font@ sym:two@:one@ sym:chain@:two@
input through a symlink;link@;font@;sym:link@:font@
input and output through links;link@;alias@;sym:link@:font@ hard:alias@:font@
standard output appended to the input;font@;$([ $TOOL = textmesh ] && echo 'out@;sym:out@:/dev/stdout' || echo '-;')
TABLE
done
# A tool stopped by SIGTERM or SIGHUP while it writes removes its temporary file and ends by that
# signal. bmfconv writes a 50 MB picture here, and each round sends the signal the moment the
# temporary file appears. (SIGINT, which a shell ignores for a job it starts in the background,
# is sent to the shared writer in the tools' unit test.)
TOOL=bmfconv CASEDIR=$WORK/stopped STOPPED=0
mkdir "$CASEDIR"
for round in 1 2 3 4 5 6 7 8; do
    case $round in
    [1357]) sig=TERM code=143 ;;
    *) sig=HUP code=129 ;;
    esac
    CASE="SIG$sig while writing, round $round"
    "$BMFCONV" --size 256 --verbatim --rgb "$TTF" "$CASEDIR/big.bmf" >/dev/null 2>"$WORK/stderr" &
    pid=$! seen= tries=0
    # Looks without starting a process, so as not to miss the write; gives up after a few seconds.
    while [ $tries -lt 1000000 ]; do
        set -- "$CASEDIR"/.big.bmf.*
        [ -e "$1" ] && { seen=1; break; }
        kill -0 $pid 2>/dev/null || break
        tries=$((tries + 1))
    done
    kill -s $sig $pid 2>/dev/null
    wait $pid 2>/dev/null  # without the shell's "Terminated"
    STATUS=$?
    if [ "$STATUS" -eq "$code" ]; then
        [ -n "$seen" ] && STOPPED=$((STOPPED + 1))
        only_entries
    elif [ "$STATUS" -eq 0 ]; then
        only_entries big.bmf  # the write was done first
    else
        fail "status $STATUS (want $code), stderr: $(cat "$WORK/stderr")"
    fi
    rm -f "$CASEDIR"/big.bmf "$CASEDIR"/.big.bmf.*
done
[ "$STOPPED" -gt 0 ] || fail "no round stopped the tool while it wrote"
[ "$FAILED" -eq 0 ] || exit 1
[ -z "$SKIPPED" ] || exit 77
echo "every output path kind behaves for glfconv, bmfconv, fontsheet and textmesh"
