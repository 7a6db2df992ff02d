#!/usr/bin/env bash
# Installs each component (library, tools, demonstrator) of the build into its own fresh prefix
# and compares the files installed with the list each one must hold; the whole install must be
# their union. The library-only install is what programs using the fonts build against.
# Usage: components.sh BUILD_DIR SOURCE_DIR LIBDIR
set -euo pipefail
build=$1
src=$2
libdir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# files PREFIX: every installed file and link, relative to the prefix, sorted.
files() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }

expect_library=$(LC_ALL=C sort <<EOF2
include/quillbrook/bfont.h
include/quillbrook/vfont.h
include/quillbrook/vfont_mesh.h
$libdir/cmake/QuillbrookFont/QuillbrookFontConfig.cmake
$libdir/cmake/QuillbrookFont/QuillbrookFontConfigVersion.cmake
$libdir/cmake/QuillbrookFont/QuillbrookFontTargets-CONFIG.cmake
$libdir/cmake/QuillbrookFont/QuillbrookFontTargets.cmake
$libdir/libquillbrook_font.a
$libdir/pkgconfig/quillbrook-font-osmesa.pc
$libdir/pkgconfig/quillbrook-font.pc
share/doc/libquillbrook-font-dev/changelog.gz
share/doc/libquillbrook-font-dev/copyright
EOF2
)
expect_tools=$(LC_ALL=C sort <<EOF2
bin/bmfconv
bin/fontsheet
bin/glfconv
bin/textmesh
share/doc/quillbrook-font-tools/changelog.gz
share/doc/quillbrook-font-tools/copyright
EOF2
)
expect_demonstrator=$(LC_ALL=C sort <<EOF2
bin/quillbrook
share/doc/quillbrook/changelog.gz
share/doc/quillbrook/copyright
share/quillbrook/fonts/OFL-EBGaramond.txt
share/quillbrook/fonts/garamond1.glf
EOF2
)

# check NAME PREFIX EXPECTED: the installed list against the expected one (the exported targets'
# per-configuration file is named after the build type, written CONFIG above).
check() {
    local got
    got=$(files "$2" | sed -E 's|(QuillbrookFontTargets-)[a-z]+\.cmake$|\1CONFIG.cmake|')
    if [ "$got" != "$3" ]; then
        echo "FAIL: the $1 install differs from its list (< installed, > expected):" >&2
        diff <(echo "$got") <(echo "$3") >&2 || true
        status=1
    else
        echo "$1: $(echo "$got" | wc -l) files as listed"
    fi
}

for c in library tools demonstrator; do
    cmake --install "$build" --prefix "$work/$c" --component "$c" >/dev/null
    var=expect_$c
    check "$c" "$work/$c" "${!var}"
done
cmake --install "$build" --prefix "$work/all" >/dev/null
check "whole" "$work/all" "$(printf '%s\n' "$expect_library" "$expect_tools" "$expect_demonstrator" | LC_ALL=C sort)"

# The programs are installed runnable, and the font is the shipped one.
for p in bin/glfconv bin/bmfconv bin/fontsheet bin/textmesh bin/quillbrook; do
    [ -x "$work/all/$p" ] || { echo "FAIL: $p is not executable" >&2; status=1; }
done
cmp "$src/fonts/garamond1.glf" "$work/all/share/quillbrook/fonts/garamond1.glf" ||
    { echo "FAIL: the installed font is not fonts/garamond1.glf" >&2; status=1; }
exit $status
