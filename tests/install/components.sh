#!/usr/bin/env bash
# Installs each component (library, tools, demonstrator) of the build into its own fresh prefix
# and compares the files installed with the list each one must hold; the whole install must be
# their union. The library-only install is what programs using the fonts build against. The
# installs run under umask 000, and nothing they make may be writable by group or others.
# Usage: components.sh BUILD_DIR SOURCE_DIR LIBDIR
set -euo pipefail
build=$1
src=$2
libdir=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
umask 000
# The tools' manual pages come from help2man, where the build found it.
man_filter=cat
if ! grep -q '^QB_TOOL_MAN_PAGES:INTERNAL=ON' "$build/CMakeCache.txt"; then
    echo "note: this build found no help2man, so the tools' manual pages are not expected"
    man_filter="grep -v ^share/man/man1/\(glfconv\|bmfconv\|fontsheet\|textmesh\)\."
fi

# files PREFIX: every installed file and link, relative to the prefix, sorted.
files() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }

# expected COMPONENT: the component's files as tests/install/installed_files.txt lists them.
expected() {
    awk -v c="$1" '$1 == c {print $2}' "$src/tests/install/installed_files.txt" |
        sed "s|^LIBDIR/|$libdir/|" | $man_filter | LC_ALL=C sort
}
expect_library=$(expected library)
expect_tools=$(expected tools)
expect_demonstrator=$(expected demonstrator)
# The text engine is built where its libraries are installed.
components="library tools demonstrator"
expect_text=
if grep -q '^QB_BUILD_TEXT:BOOL=ON' "$build/CMakeCache.txt"; then
    components="$components text"
    expect_text=$(expected text)
fi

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
    local loose
    loose=$(cd "$2" && find . -perm /022 -printf '%M %p\n')
    if [ -n "$loose" ]; then
        echo "FAIL: the $1 install made entries that group or others may write (umask 000):" >&2
        echo "$loose" >&2
        status=1
    fi
}

for c in $components; do
    cmake --install "$build" --prefix "$work/$c" --component "$c" >/dev/null
    var=expect_$c
    check "$c" "$work/$c" "${!var}"
done
cmake --install "$build" --prefix "$work/all" >/dev/null
check "whole" "$work/all" "$(printf '%s\n' "$expect_library" "$expect_tools" "$expect_demonstrator" $expect_text | LC_ALL=C sort)"

# The programs are installed runnable, and the font is the shipped one.
for p in bin/glfconv bin/bmfconv bin/fontsheet bin/textmesh bin/quillbrook; do
    [ -x "$work/all/$p" ] || { echo "FAIL: $p is not executable" >&2; status=1; }
done
# Each tool's manual page is its own and follows its --help: every long option of the help is in
# the page (help2man writes '-' as '\-').
if grep -q '^QB_TOOL_MAN_PAGES:INTERNAL=ON' "$build/CMakeCache.txt"; then
    for p in glfconv bmfconv fontsheet textmesh; do
        page=$(gzip -dc "$work/all/share/man/man1/$p.1.gz" | sed 's/\\-/-/g')
        grep -q "^\.TH ${p^^} \"1\"" <<<"$page" || { echo "FAIL: $p.1 is not $p's page" >&2; status=1; }
        for option in $("$work/all/bin/$p" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
            grep -q -- "$option" <<<"$page" ||
                { echo "FAIL: $p.1 lacks $option of $p --help" >&2; status=1; }
        done
    done
fi
cmp "$src/fonts/garamond1.glf" "$work/all/share/quillbrook/fonts/garamond1.glf" ||
    { echo "FAIL: the installed font is not fonts/garamond1.glf" >&2; status=1; }
exit $status
