#!/usr/bin/env bash
# Monkey test: thousands of random mouse events sent to the real demonstrator under a private
# Xvfb: pointer moves inside and outside the window, left clicks, drags with the left and the
# middle button, stray releases, menu choices, and menus opened and dismissed. The program must
# not die or hang, and must still answer at the end: after "Clear", a click prints its
# placement line.
#
# The events come from bash's generator seeded with MONKEY_SEED (default 20261216; printed), so
# a failing run replays with the same seed, and another seed explores another sequence.
# MONKEY_EVENTS sets the number of events (5000).
#
# usage: monkey.sh APP SUPPORT_DIR
set -euo pipefail
APP=$(realpath "$1")
SUPPORT=$2
TIMEOUT=${E2E_TIMEOUT:-60}
EVENTS=${MONKEY_EVENTS:-5000}
SEED=${MONKEY_SEED:-20261216}
echo "monkey seed: $SEED ($EVENTS events; replay with MONKEY_SEED=$SEED)"

WORK=$(mktemp -d)
OUT="$WORK/stdout.bin"
EVENT_LOG="$WORK/events.txt"
APP_PID=
source "$SUPPORT/xvfb.sh"
source "$(dirname "$0")/session_lib.sh"
cleanup() {
    stop_app
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL (seed $SEED): $*" >&2
    echo "--- last events sent:" >&2
    tail -20 "$EVENT_LOG" >&2 || true
    echo "--- program's standard error:" >&2
    tail -30 "$WORK/stderr.txt" >&2 || true
    exit 1
}

start_xvfb || { echo "FAIL: no X display" >&2; exit 1; }
cd "$WORK"  # no fonts/ here: the result line is drawn without a font, as in the plain session
: > "$OUT"
: > "$EVENT_LOG"
"$APP" > "$OUT" 2> "$WORK/stderr.txt" &
APP_PID=$!

poll find_window || fail "no window titled Quillbrook"
eval "$(xdotool getwindowgeometry --shell "$WID")"
WX=$X WY=$Y WW=$WIDTH WH=$HEIGHT

# Random numbers from bash's own generator, read in this shell only (a subshell would not
# advance it): the same seed gives the same event list.
RANDOM=$SEED
# A point on the screen: mostly inside the window, sometimes up to 60 pixels around it.
inside() { PX=$((WX + RANDOM % WW)); PY=$((WY + RANDOM % WH)); }
around() {
    PX=$((WX - 60 + RANDOM % (WW + 120)))
    PY=$((WY - 60 + RANDOM % (WH + 120)))
}

BATCH=()
flush() {
    if [ ${#BATCH[@]} -gt 0 ]; then
        xdotool "${BATCH[@]}"
        BATCH=()
    fi
}
send() { BATCH+=("$@"); echo "$*" >> "$EVENT_LOG"; }

sent=0
while [ "$sent" -lt "$EVENTS" ]; do
    r=$((RANDOM % 100))
    if [ "$r" -lt 40 ]; then
        inside; send mousemove "$PX" "$PY"; sent=$((sent + 1))
    elif [ "$r" -lt 45 ]; then
        around; send mousemove "$PX" "$PY"; sent=$((sent + 1))
    elif [ "$r" -lt 60 ]; then
        inside; send mousemove "$PX" "$PY" mousedown 1 mouseup 1; sent=$((sent + 3))
    elif [ "$r" -lt 80 ]; then
        # A drag: press, a few moves (some outside the window), release.
        button=1
        [ $((RANDOM % 5)) -eq 0 ] && button=2
        inside; send mousemove "$PX" "$PY" mousedown "$button"
        for _ in $(seq $((1 + RANDOM % 6))); do
            if [ $((RANDOM % 4)) -eq 0 ]; then around; else inside; fi
            send mousemove "$PX" "$PY"
        done
        send mouseup "$button"
        sent=$((sent + 8))
    elif [ "$r" -lt 85 ]; then
        inside; send mousemove "$PX" "$PY" mousedown 2 mouseup 2; sent=$((sent + 3))
    elif [ "$r" -lt 88 ]; then
        send mouseup 1; sent=$((sent + 1))  # a release without a press
    elif [ "$r" -lt 96 ]; then
        flush
        entry=$((1 + RANDOM % 4))
        echo "choose $entry" >> "$EVENT_LOG"
        choose "$entry"
        sent=$((sent + 4))
    else
        # The menu opened and dismissed by a left click outside it: nothing is chosen.
        flush
        echo "menu dismissed" >> "$EVENT_LOG"
        xdotool mousemove --sync $((WX + 40)) $((WY + 40)) mousedown 3 mouseup 3
        poll menu_geometry || fail "the pop-up menu did not open"
        xdotool mousemove --sync $((MX + 300)) $((MY + 300)) mousedown 1 mouseup 1
        poll menu_closed || fail "the dismissed menu did not close"
        sent=$((sent + 4))
    fi
    [ ${#BATCH[@]} -lt 200 ] || flush
    kill -0 "$APP_PID" 2>/dev/null || fail "the program died after $sent events"
done
flush
menu_closed || fail "a menu is still open"
kill -0 "$APP_PID" 2>/dev/null || fail "the program died"

# Still answering: Clear empties every set; the next click places point 1 of a fresh Hermite
# set and prints its line. The menu's redisplay carries out Clear; retry the click until it did.
cp "$OUT" "$WORK/before_final.bin"
choose 4
FX=$((123 + RANDOM % 500)) FY=$((50 + RANDOM % 500))
expected=$(printf '1 번째 좌표 입력 x = %d , y = %d' "$FX" $((WH - FY)) | iconv -f UTF-8 -t CP949)
# The output since Clear, read whole before matching (grep -q ending a pipe early would fail it).
answered() {
    local since
    since=$(tail -c +"$(($(stat -c %s "$WORK/before_final.bin") + 1))" "$OUT")
    grep -qF -- "$expected" <<< "$since"
}
end=$((SECONDS + TIMEOUT))
while ! answered && [ "$SECONDS" -lt "$end" ]; do
    kill -0 "$APP_PID" 2>/dev/null || fail "the program died at the end"
    xdotool mousemove --window "$WID" --sync "$FX" "$FY" mousedown 1 mouseup 1
    for _ in $(seq 50); do answered && break; sleep 0.04; done
done
answered || fail "no placement line for the final click at ($FX, $FY)"
kill -0 "$APP_PID" 2>/dev/null || fail "the program died at the end"
echo "monkey: ok ($sent events, $(wc -l < "$OUT") console lines, seed $SEED)"
