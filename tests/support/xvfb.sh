# xvfb.sh - sourced (by bash or sh) by every script that needs an X server: a private Xvfb.
# start_xvfb exports DISPLAY; stop_xvfb stops the server it started (and nothing else).
#
# The server picks its own display number (-displayfd) and reports it only once it listens on
# every socket of that display, so a number held by another server is never handed out: not
# even by one whose lock file and socket file live in another mount namespace, where only its
# abstract socket can be seen. Nothing here looks at lock files.
start_xvfb() {
    XVFB_DIR=$(mktemp -d) || return 1
    # Made here: the background job opens it only once it runs.
    : >"$XVFB_DIR/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$XVFB_DIR/display" 2>"$XVFB_DIR/log" &
    XVFB_PID=$!
    # A deadline, not a count of tries: on a machine busy with parallel builds the server can
    # take far longer than its usual fraction of a second.
    _xvfb_deadline=$(($(date +%s) + 120))
    while [ "$(date +%s)" -lt "$_xvfb_deadline" ] && kill -0 "$XVFB_PID" 2>/dev/null; do
        # The number arrives as one line; until its newline is there it may be incomplete.
        if [ "$(wc -l <"$XVFB_DIR/display")" -ge 1 ]; then
            DISPLAY=:$(head -n 1 "$XVFB_DIR/display")
            export DISPLAY
            return 0
        fi
        sleep 0.05
    done
    echo "Xvfb did not start:" >&2
    cat "$XVFB_DIR/log" >&2
    stop_xvfb
    return 1
}
stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null && { wait "$XVFB_PID" 2>/dev/null || true; }
    fi
    XVFB_PID=
    if [ -n "${XVFB_DIR:-}" ]; then rm -rf "$XVFB_DIR"; fi
    XVFB_DIR=
}
