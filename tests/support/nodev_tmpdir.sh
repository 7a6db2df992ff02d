#!/bin/sh
# nodev_tmpdir.sh COMMAND [ARG...]: runs COMMAND with $TMPDIR on a tmpfs mounted nodev,nosuid
# (as a tmpfs /tmp is on many systems), in a private mount namespace that nothing outside sees.
# QB_DEVICE_DIRS names only that folder, so a test that makes device nodes must find a place of
# its own for them. Needs root and a mount namespace; without them it skips (exit 77).
set -eu
if [ -z "${QB_NODEV_MOUNT:-}" ]; then
    if [ "$(id -u)" != 0 ]; then
        echo "SKIP: a private mount namespace needs root"
        exit 77
    fi
    if ! unshare -m --propagation private true 2>/dev/null; then
        echo "SKIP: unshare -m is refused here"
        exit 77
    fi
    QB_NODEV_MOUNT=$(mktemp -d)
    export QB_NODEV_MOUNT
    status=0
    unshare -m --propagation private sh "$0" "$@" || status=$?
    rmdir "$QB_NODEV_MOUNT"
    exit "$status"
fi
mount -t tmpfs -o nodev,nosuid tmpfs "$QB_NODEV_MOUNT"
findmnt -n -o OPTIONS "$QB_NODEV_MOUNT" | grep -q '\<nodev\>' || {
    echo "FAIL: $QB_NODEV_MOUNT is not mounted nodev"
    exit 1
}
echo "TMPDIR on a nodev,nosuid tmpfs: $QB_NODEV_MOUNT"
TMPDIR=$QB_NODEV_MOUNT QB_DEVICE_DIRS=$QB_NODEV_MOUNT
export TMPDIR QB_DEVICE_DIRS
unset QB_NODEV_MOUNT
exec "$@"
