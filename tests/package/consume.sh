#!/usr/bin/env bash
# Installs the font library alone (component "library") from the build tree into a fresh prefix,
# then builds a small program outside the tree against the installed package twice (CMake
# package; pkg-config through quillbrook-font-osmesa, as docs/library.md shows for offscreen drawing)
# and runs both offscreen, checking that text is drawn; the example program of docs/library.md must build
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

# The example program of docs/library.md builds against the same package.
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

# The text engine, installed as its own component where it was built: the example program and
# a small C program build against its pkg-config file, and the program lays out and meshes text.
if grep -q '^QB_BUILD_TEXT:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "== text engine (pkg-config)"
    cmake --install "$build" --prefix "$prefix" --component text >/dev/null
    cat > "$work/text.c" <<'C'
#include <quillbrook/tfont.h>
#include <stdio.h>
#include <string.h>
int main(int argc, char** argv) {
    TfontContext* ctx = tfontCreate(0);
    TfontStyle st;
    TfontLayout L;
    TfontMesh m;
    int font = ctx ? tfontAddFile(ctx, argv[1], 0) : -1, r;
    if (argc != 2 || font < 0) return 1;
    tfontStyleInit(&st);
    st.fonts = &font;
    st.fontCount = 1;
    st.size = 24;
    if (tfontLayoutText(ctx, "Hello, \xD0\xBC\xD0\xB8\xD1\x80", 13, &st, &L) != TFONT_OK) return 1;
    memset(&m, 0, sizeof m);
    r = tfontLayoutMesh(ctx, TFONT_MESH_FILLED, 0, &m);
    printf("text: %u glyphs, %u triangles\n", L.glyphCount, m.indexCount / 3);
    tfontDestroy(ctx);
    return r == TFONT_SHORT && m.indexCount > 0 ? 0 : 1;
}
C
    # shellcheck disable=SC2046
    cc -std=c89 -pedantic-errors -o "$work/text-pc" "$work/text.c" $(pkg-config --cflags --libs quillbrook-text)
    "$work/text-pc" /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
    # shellcheck disable=SC2046
    cc -o "$work/text_core-pc" "$src/docs/example/text_core.c" $(pkg-config --cflags --libs quillbrook-text glut gl)
fi
