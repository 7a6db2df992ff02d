#!/usr/bin/env bash
# Replays the browser test's events on the desktop program under a private Xvfb and checks that
# it writes the same console bytes as the page did: the same clicks, moves, drags and menu
# choices give the same CP949 lines, byte for byte.
#
# usage: native_replay.sh APP TESTS_DIR ACTIONS EXPECTED_STDOUT
#   ACTIONS: one event a line: "move X Y" (window coordinates), "down", "up" (left button),
#   "choose N" (menu entry N, opened with a right click at (40, 40)).
set -euo pipefail
APP=$(realpath "$1")
TESTS=$(realpath "$2")
ACTIONS=$(realpath "$3")
EXPECTED=$(realpath "$4")
TIMEOUT=${E2E_TIMEOUT:-30}

WORK=$(mktemp -d)
OUT="$WORK/stdout.bin"
APP_PID=
source "$TESTS/support/xvfb.sh"
source "$TESTS/e2e/session_lib.sh"
cleanup() {
    stop_app
    stop_xvfb
    rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_xvfb || fail "no X display"
cd "$WORK"
: > "$OUT"
"$APP" > "$OUT" 2> "$WORK/stderr.txt" &
APP_PID=$!
poll find_window || fail "no window titled Quillbrook"

last=
while read -r op a b; do
    case "$op" in
        move) move "$a" "$b"; last="$a $b" ;;
        down) xdotool mousedown 1 ;;
        up) xdotool mouseup 1 ;;
        choose)
            # As the page does: the pointer to (40, 40) unless it is there, a right click, a
            # left click on the entry.
            [ "$last" = "40 40" ] || move 40 40
            xdotool mousedown 3 mouseup 3
            poll menu_geometry || fail "the menu did not open"
            hover_entry "$a"
            xdotool mousedown 1 mouseup 1
            poll menu_closed || fail "the menu did not close"
            last=
            ;;
        *) fail "unknown step: $op" ;;
    esac
done < "$ACTIONS"

size_reached() { [ "$(stat -c %s "$OUT")" -ge "$(stat -c %s "$EXPECTED")" ]; }
poll size_reached || true
sleep 0.3  # anything still coming would be a difference too
if ! cmp "$OUT" "$EXPECTED"; then
    echo "--- desktop program (decoded) against the page, diff:" >&2
    diff <(iconv -f CP949 -t UTF-8 < "$OUT") <(iconv -f CP949 -t UTF-8 < "$EXPECTED") >&2 || true
    fail "the page's console bytes differ from the desktop program's for the same events"
fi
echo "native replay: $(wc -l < "$ACTIONS") events, $(stat -c %s "$OUT") console bytes identical"
