#!/usr/bin/env bash
# Installs the font library alone (component "library") from the build tree into a fresh prefix,
# then builds a small program outside the tree against the installed package twice (CMake
# package; pkg-config through quillbrook-font-osmesa, as the README shows for offscreen drawing)
# and runs both offscreen, checking that text is drawn; the README's example program must build
# both ways too. A program on the core alone (Quillbrook::quillbrook_font_core, quillbrook-font-core)
# builds both ways as well, links no GL library, and runs.
# Usage: consume.sh BUILD_DIR SOURCE_DIR [LIBDIR]   (LIBDIR: the build's library folder, default lib)
set -euo pipefail
build=$1
src=$2
libdir=${3:-lib}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

cmake --install "$build" --prefix "$prefix" --component library >/dev/null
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

# The README's example program builds against the same package.
cmake -S "$src/docs/example" -B "$work/example-build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/example-build" >/dev/null
test -x "$work/example-build/hello_font"
needs_gl() { readelf -d "$1" | grep -E 'NEEDED.*\[lib(GL|GLX|OpenGL)\.so'; }
if needs_gl "$work/cmake-build/core_consumer"; then
    echo "the program on the core links a GL library" >&2
    exit 1
fi
"$work/cmake-build/core_consumer" "$glf" "$bmf"

echo "== pkg-config"
export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
# Offscreen: the OSMesa variant, which links no libGL (whose gl* would serve no context).
# shellcheck disable=SC2046
cc -o "$work/consumer-pc" "$src/tests/package/consumer/main.c" \
    $(pkg-config --cflags --libs quillbrook-font-osmesa)
if ldd "$work/consumer-pc" | grep -E 'libGL\.so|libGLX'; then
    echo "the offscreen program links libGL" >&2
    exit 1
fi
GALLIUM_DRIVER=llvmpipe "$work/consumer-pc" "$glf" "$bmf"
# shellcheck disable=SC2046
cc -o "$work/hello_font-pc" "$src/docs/example/hello_font.c" $(pkg-config --cflags --libs quillbrook-font glut)

# shellcheck disable=SC2046
cc -o "$work/core-pc" "$src/tests/font/core/core_program.c" $(pkg-config --cflags --libs quillbrook-font-core)
if needs_gl "$work/core-pc"; then
    echo "the program on the core links a GL library" >&2
    exit 1
fi
"$work/core-pc" "$glf" "$bmf"
