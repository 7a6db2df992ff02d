#!/usr/bin/env bash
# Cross-compiles the font library and its recorder-layer unit tests for 64-bit Windows with
# Debian's mingw-w64 and runs the tests under wine: the proof that font/ needs nothing beyond
# ISO C/C++ and OpenGL 1.1. GoogleTest is built from the source Debian's googletest package
# ships. Tests that need what the target lacks (OSMesa, python) are named at configure time.
#   bash scripts/windows.sh [BUILD_DIR]     (default: build-windows in the project folder)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-windows}
mkdir -p "$build"
build=$(cd "$build" && pwd)

# Debian's wine64 package keeps its loader in wine's library folder, not on PATH.
wine=$(command -v wine64 || true)
for candidate in /usr/lib/wine/wine64 /usr/lib/x86_64-linux-gnu/wine/wine64; do
    if [ -z "$wine" ] && [ -x "$candidate" ]; then wine=$candidate; fi
done
if [ -z "$wine" ] || ! command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
    echo "windows: needs mingw-w64 (x86_64-w64-mingw32-g++-posix) and wine64 (see scripts/deps.sh)" >&2
    exit 1
fi

# Every test runs through this wrapper: a private wine prefix inside the build folder, no
# display (wine's console programs need none), no wine debug chatter.
runner="$build/run-under-wine.sh"
cat > "$runner" <<RUNNER
#!/bin/sh
unset DISPLAY WAYLAND_DISPLAY
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
exec "$wine" "\$@"
RUNNER
chmod +x "$runner"

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$runner" \
    -DQB_BUILD_APP=OFF -DQB_BUILD_TOOLS=OFF -DQB_BUILD_BENCH=OFF -DQB_BUILD_FUZZ=OFF \
    -DQB_SANITIZE=OFF -DQB_BUILD_TESTS=ON -DQB_LIBRARY_TESTS_ONLY=ON "${launcher[@]}"
cmake --build "$build" -j2

# Make the prefix once, before tests start side by side.
if [ ! -f "$build/wineprefix/system.reg" ]; then
    "$runner" wineboot --init >/dev/null 2>&1 || true
fi
status=0
(cd "$build" && ctest --output-on-failure --no-tests=error -j2) || status=$?
# The prefix's wine server would linger for a few seconds after the last test.
WINEPREFIX="$build/wineprefix" "$(dirname "$wine")/wineserver" -k 2>/dev/null || true
exit $status
