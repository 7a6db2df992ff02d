#!/usr/bin/env bash
# start_xvfb (tests/support/xvfb.sh) beside X servers and files that are not its own: it must
# start a server of its own, never hand out a display that another server answers on, and stop
# only what it started. Set up in private mount and network namespaces, so nothing outside is
# seen or touched:
#   - "foreign" Xvfb servers on :0 and :91 whose lock and socket files lie in yet another mount
#     namespace, so only their abstract sockets can be seen (servers of another container or
#     sandbox; a script that probed lock files from :91 on once took such a display);
#   - lock files of :1 and :92 naming a live process, and socket files of :1 and :92 that no
#     server listens on;
#   - a second start_xvfb running at the same time (tests run in parallel).
# Needs root for the namespaces; elsewhere it skips itself (exit 77).
# usage: xvfb_foreign.sh SUPPORT_DIR
set -euo pipefail
SUPPORT=$(cd "$1" && pwd)

if [ "${2:-}" != --inside ]; then
    if [ "$(id -u)" != 0 ] || ! unshare -mn --propagation private true 2>/dev/null; then
        echo "SKIP: private namespaces need root"
        exit 77
    fi
    exec unshare -mn --propagation private bash "$0" "$SUPPORT" --inside
fi

# The tmpfs hides what lay under /tmp, the checkout among it when it was cloned there: the
# library under test comes along as a copy, and the working folder and temporary files move to
# the new /tmp.
XVFB_SH=$(cat "$SUPPORT/xvfb.sh")
mount -t tmpfs tmpfs /tmp
cd /tmp
mkdir -m 1777 /tmp/.X11-unix
mkdir /tmp/support
printf '%s\n' "$XVFB_SH" >/tmp/support/xvfb.sh
SUPPORT=/tmp/support
unset TMPDIR
FOREIGN=()
cleanup() {
    touch /tmp/done  # the other test stops its own server
    [ ${#FOREIGN[@]} -eq 0 ] || kill "${FOREIGN[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
# Screen size of the server at display $1, e.g. "1280x1024".
screen_of() { xdpyinfo -display "$1" 2>/dev/null | awk '/dimensions:/ {print $2; exit}'; }

for n in 0 91; do
    unshare -m --propagation private sh -c 'mount -t tmpfs tmpfs /tmp &&
        mkdir -m 1777 /tmp/.X11-unix && exec Xvfb :'$n' -screen 0 640x480x24 -nolisten tcp' \
        2>/dev/null &
    FOREIGN+=($!)
done
# Waits run to a deadline rather than a count of tries: on a machine busy with parallel builds a
# server can take far longer than usual to come up, and each probe itself takes time.
WAIT=120
for n in 0 91; do
    deadline=$((SECONDS + WAIT))
    while [ $SECONDS -lt $deadline ] && [ "$(screen_of :$n)" != 640x480 ]; do
        sleep 0.05
    done
    [ "$(screen_of :$n)" = 640x480 ] || fail "the foreign server on :$n did not start"
    [ ! -e /tmp/.X$n-lock ] && [ ! -e /tmp/.X11-unix/X$n ] ||
        fail "the foreign server's files are visible"
done
for n in 1 92; do
    echo "${FOREIGN[0]}" >/tmp/.X$n-lock
    python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' \
        /tmp/.X11-unix/X$n
    [ -S /tmp/.X11-unix/X$n ] || fail "no stray socket file"
done

# Another test's server, started at the same time as ours, from sh as bench/peers/run.sh does.
SUPPORT=$SUPPORT WAIT=$WAIT sh -c '
    . "$SUPPORT/xvfb.sh"
    trap stop_xvfb EXIT
    start_xvfb 2>/tmp/other-stderr || exit 1
    echo "$DISPLAY" >/tmp/other-display
    deadline=$(($(date +%s) + 3 * WAIT))
    while [ ! -e /tmp/done ] && [ "$(date +%s)" -lt $deadline ]; do
        sleep 0.05
    done' &

source "$SUPPORT/xvfb.sh"
start_xvfb 2>/tmp/stderr || fail "start_xvfb failed: $(cat /tmp/stderr)"
trap 'stop_xvfb; cleanup' EXIT
echo "our server: $DISPLAY"
[ "$DISPLAY" != :0 ] && [ "$DISPLAY" != :91 ] || fail "handed out $DISPLAY, a foreign server's"
[ "$(screen_of "$DISPLAY")" = 1280x1024 ] || fail "$DISPLAY is not our server"
deadline=$((SECONDS + WAIT))
while [ $SECONDS -lt $deadline ] && [ ! -s /tmp/other-display ]; do
    sleep 0.05
done
other=$(cat /tmp/other-display 2>/dev/null || true)
echo "the other test's server: ${other:-none}"
[ -n "$other" ] || fail "the second start_xvfb failed"
# A passing start says nothing (a stray line could read like a failure in a test's output).
[ ! -s /tmp/stderr ] && [ ! -s /tmp/other-stderr ] ||
    fail "start_xvfb printed: $(cat /tmp/stderr /tmp/other-stderr)"
[ "$other" != "$DISPLAY" ] && [ "$other" != :0 ] && [ "$other" != :91 ] ||
    fail "two servers share $other"

ours=$XVFB_PID
stop_xvfb
! kill -0 "$ours" 2>/dev/null || fail "stop_xvfb left our server running"
[ "$(screen_of :0)" = 640x480 ] && [ "$(screen_of :91)" = 640x480 ] ||
    fail "a foreign server is gone"
[ "$(screen_of "$other")" = 1280x1024 ] || fail "the other test's server is gone"
echo "PASS"
