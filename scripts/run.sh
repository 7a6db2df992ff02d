#!/usr/bin/env bash
# Builds the demonstrator and starts it from the project root, where fonts/garamond1.glf resolves.
# It needs an X display: DISPLAY, or GLUT's "-display NAME" among the arguments (every argument
# goes to GLUT). Without one that answers it says so in one line and exits with status 1, before
# building anything. Only what building and running needs is installed (scripts/deps.sh run): a
# new build folder is configured without the tests, tools and benchmarks, whose packages are
# not; an existing one keeps the parts it was configured with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

display=${DISPLAY:-}
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
    [ "${args[i]}" = -display ] && display=${args[i + 1]:-}
done
no_display() {
    echo "run: $1; the demonstrator needs one (set DISPLAY or pass -display NAME)" >&2
    exit 1
}
[ -n "$display" ] || no_display "no X display is set"

bash "$root/scripts/deps.sh" run
xdpyinfo -display "$display" >/dev/null 2>&1 || no_display "the X display '$display' does not answer"

parts=(-DQB_BUILD_APP=ON)
if [ ! -f "$root/build/CMakeCache.txt" ]; then
    parts+=(-DQB_BUILD_TESTS=OFF -DQB_BUILD_TOOLS=OFF -DQB_BUILD_BENCH=OFF)
fi
cmake -S "$root" -B "$root/build" "${parts[@]}" >/dev/null
cmake --build "$root/build" --target quillbrook -j"$(nproc)"
cd "$root"
exec "$root/build/app/quillbrook" "$@"
