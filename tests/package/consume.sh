#!/usr/bin/env bash
# Installs the font library from the build tree into a fresh prefix, then builds a small program
# outside the tree against the installed package twice (CMake package, pkg-config) and runs both
# offscreen. Usage: consume.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" >/dev/null
test -f "$prefix/include/quillbrook/vfont.h"
test -f "$prefix/include/quillbrook/bfont.h"
# Nothing of the demonstrator is installed.
if find "$prefix" -name 'quillbrook' -type f | grep -q .; then
    echo "the demonstrator was installed" >&2
    exit 1
fi

glf="$src/fonts/garamond1.glf"
bmf=$(ls "$src"/fonts/*.bmf | head -1)

echo "== CMake package"
cmake -S "$src/tests/package/consumer" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
GALLIUM_DRIVER=llvmpipe "$work/cmake-build/consumer" "$glf" "$bmf"

echo "== pkg-config"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
cc -o "$work/consumer-pc" "$src/tests/package/consumer/main.c" \
    $(pkg-config --cflags quillbrook-font osmesa) \
    $(pkg-config --libs osmesa) $(pkg-config --libs quillbrook-font)
GALLIUM_DRIVER=llvmpipe "$work/consumer-pc" "$glf" "$bmf"
