# xvfb.sh - sourced by end-to-end tests: a private Xvfb on a free display in :91..:99.
# start_xvfb exports DISPLAY; stop_xvfb stops the server it started (and nothing else).
start_xvfb() {
    local n
    for n in 91 92 93 94 95 96 97 98 99; do
        { [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ]; } && continue
        Xvfb :$n -screen 0 1280x1024x24 -nolisten tcp -noreset 2>/dev/null &
        XVFB_PID=$!
        for _ in $(seq 200); do
            kill -0 "$XVFB_PID" 2>/dev/null || break
            if xdpyinfo -display :$n >/dev/null 2>&1 &&
               [ "$(tr -d ' ' < /tmp/.X$n-lock 2>/dev/null)" = "$XVFB_PID" ]; then
                export DISPLAY=:$n
                return 0
            fi
            sleep 0.05
        done
        kill "$XVFB_PID" 2>/dev/null
        wait "$XVFB_PID" 2>/dev/null || true
    done
    echo "no free X display in :91..:99" >&2
    return 1
}
stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null && { wait "$XVFB_PID" 2>/dev/null || true; }
    fi
    XVFB_PID=
}
