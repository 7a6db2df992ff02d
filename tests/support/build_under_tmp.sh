#!/usr/bin/env bash
# build_under_tmp.sh SOURCE_DIR [JOBS]: configures the project into a build folder under /tmp,
# builds the four tools and runs the tests that depend on where files lie: the output-path table
# (its device cases and its nodev variant) and the private Xvfb beside foreign servers. As root,
# /tmp is first made a nodev,nosuid tmpfs in a private mount namespace, as on many systems; a
# checkout that lies under /tmp itself would be hidden by that, so there the real /tmp is used.
set -euo pipefail
src=$(cd "$1" && pwd)
jobs=${2:-2}

if [ -z "${QB_UNDER_TMP_INSIDE:-}" ]; then
    case $src/ in
    /tmp/*) echo "the checkout lies under /tmp: building in the real /tmp" ;;
    *)
        if [ "$(id -u)" = 0 ] && unshare -m --propagation private true 2>/dev/null; then
            QB_UNDER_TMP_INSIDE=1 exec unshare -m --propagation private bash "$0" "$@"
        fi
        echo "no private mount namespace (needs root): building in the real /tmp"
        ;;
    esac
else
    mount -t tmpfs -o nodev,nosuid tmpfs /tmp
    echo "/tmp is a nodev,nosuid tmpfs in this mount namespace"
fi

export TMPDIR=/tmp
build=$(mktemp -d /tmp/quillbrook-build.XXXXXX)
trap 'rm -rf "$build"' EXIT
cmake -S "$src" -B "$build" -DQB_BUILD_APP=ON -DQB_BUILD_TESTS=ON -DQB_BUILD_TOOLS=ON \
    -DQB_BUILD_BENCH=OFF -DQB_SANITIZE=OFF -DQB_BUILD_FUZZ=OFF >/dev/null
if ! cmake --build "$build" -j"$jobs" --target glfconv bmfconv fontsheet textmesh \
    >"$build/build.log" 2>&1; then
    tail -n 40 "$build/build.log"
    exit 1
fi
cd "$build"
ctest --output-on-failure --no-tests=error -R '^(tools_output_paths|e2e_xvfb_foreign)'
