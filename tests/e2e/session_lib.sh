# session_lib.sh - sourced by the end-to-end scripts: driving the real demonstrator under Xvfb.
# The sourcing script sets TIMEOUT (seconds), APP_PID once the program runs, and defines fail().
# POLL_INTERVAL (seconds, default 0.02) sets how often poll retries.

# Ends the program if it is still running.
stop_app() {
    if [ -n "${APP_PID:-}" ] && kill -0 "$APP_PID" 2>/dev/null; then
        kill "$APP_PID" 2>/dev/null
        wait "$APP_PID" 2>/dev/null || true
    fi
}

# poll CMD...: retries CMD until it succeeds; gives up after TIMEOUT seconds, or at once when the
# program has died.
poll() {
    local end=$((SECONDS + TIMEOUT))
    while :; do
        "$@" && return 0
        if [ -n "${APP_PID:-}" ] && ! kill -0 "$APP_PID" 2>/dev/null; then
            echo "the program is no longer running" >&2
            return 1
        fi
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep "${POLL_INTERVAL:-0.02}"
    done
}

# find_window [TITLE]: the visible window with that title (default Quillbrook) into WID.
find_window() {
    WID=$(xdotool search --onlyvisible --name "^${1:-Quillbrook}\$" 2>/dev/null | head -1)
    [ -n "$WID" ]
}
# capture_window WID OUT.png: the window's picture, once two captures in a row agree (the first
# frames may still be on their way); OUT.png.xwd is left beside it.
capture_window() {
    local previous= now=
    for _ in $(seq 40); do
        sleep 0.1
        xwd -silent -id "$1" -out "$2.xwd" 2>/dev/null || continue
        now=$(md5sum < "$2.xwd")
        [ "$now" = "$previous" ] && break
        previous=$now
    done
    convert "xwd:$2.xwd" "$2"
}
# Pointer moves and clicks in window coordinates (GLUT's: origin at the top-left).
move() { xdotool mousemove --window "$WID" --sync "$1" "$2"; }
click() { move "$1" "$2"; xdotool mousedown 1 mouseup 1; }

menu_geometry() {
    local g
    g=$(xdotool search --onlyvisible --name '^freeglut menu$' getwindowgeometry --shell 2>/dev/null) || return 1
    eval "$g"
    MX=$X MY=$Y MW=$WIDTH MH=$HEIGHT
}
menu_closed() { ! xdotool search --onlyvisible --name '^freeglut menu$' >/dev/null 2>&1; }

# The menu is chosen from by a right click, which opens it, and a left click on the entry.
# (Pressing, moving and releasing the right button does not choose here: while the button is
# held the pointer events belong to the main window, and freeglut reads their coordinates
# against the menu only when the main window sits at the screen origin.)
open_menu() {
    move 40 40  # the menu opens at the pointer, with room on the screen to its right
    xdotool mousedown 3 mouseup 3
    poll menu_geometry || fail "the pop-up menu did not open"
}
# hover_entry N: the pointer onto entry N of the open four-entry menu (2-pixel border).
hover_entry() {
    local h=$(((MH - 4) / 4))
    xdotool mousemove --sync $((MX + 10)) $((MY + 2 + ($1 - 1) * h + h / 2))
}
# choose N: entry N of Barycentric (1), Hermite (2), Spline (3), Clear (4).
choose() {
    open_menu
    hover_entry "$1"
    xdotool mousedown 1 mouseup 1
    poll menu_closed || fail "the menu did not close"
}
