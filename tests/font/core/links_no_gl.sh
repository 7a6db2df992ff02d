#!/bin/sh
# Checks that programs built on the font library's core need no OpenGL: no libGL, libGLX or
# libOpenGL among an executable's needed libraries (readelf -d), and no gl* function among its
# undefined symbols (nm -u), nor among the core archive's. A control program that does draw
# (GL_PROGRAM) must show both, or the check itself is broken.
# Usage: links_no_gl.sh CORE_ARCHIVE GL_PROGRAM PROGRAM...
set -u
for tool in readelf nm; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (binutils)"
        exit 77
    fi
done
archive=$1
control=$2
shift 2

gl_libraries() { readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | grep -E '^lib(GL|GLX|OpenGL)\.so' ; }
gl_symbols() { nm -u "$1" 2>/dev/null | awk '{print $NF}' | sed 's/@.*//' | grep -E '^gl[A-Z]' | sort -u ; }

if [ -z "$(gl_libraries "$control")" ] || [ -z "$(gl_symbols "$control")" ]; then
    echo "FAIL: the check finds no OpenGL in $control, which draws with it" >&2
    exit 1
fi

status=0
found=$(nm -u "$archive" | awk '{print $NF}' | grep -E '^gl[A-Z]' | sort -u)
if [ -n "$found" ]; then
    echo "FAIL: $archive calls OpenGL:" $found >&2
    status=1
fi
for program in "$@"; do
    libraries=$(gl_libraries "$program")
    symbols=$(gl_symbols "$program")
    if [ -n "$libraries" ] || [ -n "$symbols" ]; then
        echo "FAIL: $program needs OpenGL:" $libraries $symbols >&2
        status=1
    else
        echo "ok: $program"
    fi
done
exit $status
