#!/usr/bin/env bash
# The Debian packages, in two steps:
#   make     configures a build for /usr inside the test build (kept, so that a rerun only
#            rebuilds what changed) and makes the packages with `cpack -G DEB`, all under
#            umask 000; checks each one's file list, that no entry of it is writable by group
#            or others, that each has a summary of its own, and that lintian reports no error
#            (nor a program without a manual page, nor a folder or file of unusual mode);
#   install  in CI only (CI=true, as root; else skipped, status 77): installs the packages made
#            by the first step with dpkg -i, builds the example program of docs/library.md against the
#            installed files both ways (CMake package, pkg-config) without starting anything,
#            removes them with apt-get remove and checks that nothing of theirs is left. Where
#            some of them are installed already, they are saved with dpkg-repack first and put
#            back afterwards, as they were (manual or automatic), whatever the outcome.
# Usage: deb.sh BUILD_DIR SOURCE_DIR make|install
set -euo pipefail
build=$1
src=$2
step=$3
debbuild="$build/deb"
out="$debbuild/packages"
work=$(mktemp -d)
PACKAGES=(libquillbrook-font-dev quillbrook-font-tools quillbrook libquillbrook-text-dev)
installed=0
saved=()  # packages of ours this machine had before the test, repacked under $work/saved
restore() {
    [ ${#saved[@]} -gt 0 ] || return 0
    DEBIAN_FRONTEND=noninteractive dpkg -i "$work"/saved/*.deb >/dev/null 2>&1 ||
        { echo "FAIL: could not put back ${saved[*]} (saved in $work/saved, left there)" >&2; return 1; }
    if [ -s "$work/saved/auto" ]; then
        # shellcheck disable=SC2046
        apt-mark auto $(cat "$work/saved/auto") >/dev/null
    fi
    saved=()
}
cleanup() {
    if [ "$installed" = 1 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "${PACKAGES[@]}" >/dev/null 2>&1 || true
    fi
    restore || return
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [ "$step" = make ]; then
# What is packaged must not depend on the umask of whoever builds.
umask 000
# The compiler launcher of the test build (ccache), if any, serves this build too.
launcher=$(sed -n 's/^CMAKE_CXX_COMPILER_LAUNCHER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
cmake -S "$src" -B "$debbuild" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_BUILD_TYPE=Release \
    -DQB_BUILD_APP=ON -DQB_BUILD_TOOLS=ON -DQB_BUILD_TESTS=OFF -DQB_BUILD_BENCH=OFF \
    -DQB_BUILD_FUZZ=OFF -DQB_SANITIZE=OFF \
    -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
cmake --build "$debbuild" -j2 >/dev/null
rm -rf "$out"
(cd "$debbuild" && cpack -G DEB -B "$out" >"$work/cpack.txt" 2>&1) || { cat "$work/cpack.txt" >&2; fail "cpack failed"; }
fi

multiarch=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$debbuild/CMakeCache.txt")
[ -n "$multiarch" ] || multiarch=lib
# The packages' files: the install components' list, under /usr.
declare -A COMPONENT=([libquillbrook-font-dev]=library [quillbrook-font-tools]=tools
                      [quillbrook]=demonstrator [libquillbrook-text-dev]=text)
expected() {
    awk -v c="${COMPONENT[$1]}" '$1 == c {print $2}' "$src/tests/install/installed_files.txt" |
        sed -e "s|^LIBDIR/|$multiarch/|" -e 's|-CONFIG\.cmake$|-release.cmake|' -e 's|^|./usr/|' |
        $man_filter
}
# The tools' manual pages come from help2man, where the build found it.
man_filter=cat
if ! grep -q '^QB_TOOL_MAN_PAGES:INTERNAL=ON' "$debbuild/CMakeCache.txt"; then
    echo "note: the package build found no help2man, so the tools' manual pages are not expected"
    man_filter="grep -v /man1/\(glfconv\|bmfconv\|fontsheet\|textmesh\)\."
fi

debs=()
for p in "${PACKAGES[@]}"; do
    deb=$(ls "$out"/"${p}"_*.deb 2>/dev/null | head -1)
    [ -n "$deb" ] || fail "no package $p in $out: $(ls "$out" 2>&1)"
    debs+=("$deb")
    [ "$step" = make ] || continue
    got=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | LC_ALL=C sort)
    want=$(expected "$p" | LC_ALL=C sort)
    [ "$got" = "$want" ] || { diff <(echo "$got") <(echo "$want") >&2 || true; fail "$p: files differ (< package, > expected)"; }
    [ "$(dpkg-deb -f "$deb" Package)" = "$p" ] || fail "$deb is not named $p inside"
    # Folders rwxr-xr-x, files rw-r--r-- or rwxr-xr-x, in the data and the control archive.
    loose=$( (dpkg-deb -c "$deb"; dpkg-deb --ctrl-tarfile "$deb" | tar -tvf -) |
        awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x)$/')
    [ -z "$loose" ] || fail "$p: entries of unusual mode (built under umask 000):
$loose"
    dpkg-deb -f "$deb" Description | sed -n 1p >>"$work/summaries"
    echo "$p: $(echo "$got" | wc -l) files as listed; Depends: $(dpkg-deb -f "$deb" Depends)"
done
if [ "$step" = make ]; then
    [ "$(ls "$out"/*.deb | wc -l)" = ${#PACKAGES[@]} ] || fail "more packages than the ${#PACKAGES[@]} named: $(ls "$out")"
    [ "$(sort -u "$work/summaries" | wc -l)" = ${#PACKAGES[@]} ] ||
        fail "packages share a summary line: $(sort "$work/summaries" | uniq -d)"
    # lintian: warnings are counted, errors fail the test (status 1 means errors were found,
    # more means lintian itself failed).
    rc=0
    lintian --no-tag-display-limit "${debs[@]}" > "$work/lintian.txt" 2> "$work/lintian.err" || rc=$?
    if [ "$rc" -gt 1 ]; then
        cat "$work/lintian.err" >&2
        fail "lintian did not run (status $rc)"
    fi
    if grep '^E:' "$work/lintian.txt" >&2 || [ "$rc" != 0 ]; then
        fail "lintian reports errors"
    fi
    if grep -E '^W: .*: (no-manual-page|non-standard-(dir|file)-perm) ' "$work/lintian.txt" >&2; then
        fail "lintian finds a program without a manual page or an unusual mode"
    fi
    echo "lintian: no error ($(grep -c '^W:' "$work/lintian.txt" || true) warnings)"
    exit 0
fi

if [ "${CI:-}" != true ] || [ "$(id -u)" != 0 ]; then
    echo "installing into /usr happens in CI only (CI=true, as root)"
    exit 77
fi

# Packages of ours already installed (an earlier install by hand, say) are not the test's to
# lose: repack them as they are now and put them back at the end.
had=()
for p in "${PACKAGES[@]}"; do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then had+=("$p"); fi
done
if [ ${#had[@]} -gt 0 ]; then
    if ! command -v dpkg-repack >/dev/null; then
        echo "SKIP: ${had[*]} installed already and dpkg-repack (to put them back) not found"
        exit 77
    fi
    mkdir "$work/saved"
    (cd "$work/saved" && dpkg-repack "${had[@]}" >"$work/repack.txt" 2>&1) ||
        { cat "$work/repack.txt" >&2; fail "dpkg-repack could not save ${had[*]}"; }
    [ "$(ls "$work"/saved/*.deb | wc -l)" = ${#had[@]} ] || fail "dpkg-repack saved $(ls "$work/saved")"
    apt-mark showauto "${had[@]}" >"$work/saved/auto"
    saved=("${had[@]}")
    echo "installed already, saved to be put back: ${had[*]}"
fi
installed=1
dpkg -i "${debs[@]}" >/dev/null || fail "dpkg -i failed"
cmp "$src/fonts/garamond1.glf" /usr/share/quillbrook/fonts/garamond1.glf || fail "the installed font differs"

# The example of docs/library.md, against the installed files only.
cmake -S "$src/docs/example" -B "$work/example" >/dev/null
cmake --build "$work/example" >/dev/null
test -x "$work/example/hello_font" || fail "the example did not build with the CMake package"
# shellcheck disable=SC2046
cc -o "$work/hello_font-pc" "$src/docs/example/hello_font.c" $(pkg-config --cflags --libs quillbrook-font glut) ||
    fail "the example did not build with pkg-config"
echo "README example built against the installed packages"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq "${PACKAGES[@]}" >/dev/null || fail "apt-get remove failed"
installed=0
for p in "${PACKAGES[@]}"; do
    if dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -qv 'not-installed'; then
        fail "$p left a trace: $(dpkg-query -W -f='${Status}' "$p")"
    fi
    for f in $(expected "$p"); do
        [ ! -e "${f#.}" ] || fail "${f#.} is left after removal"
    done
done
for d in /usr/include/quillbrook /usr/share/quillbrook "/usr/$multiarch/cmake/QuillbrookFont"; do
    [ ! -e "$d" ] || fail "$d is left after removal"
done
echo "installed with dpkg -i and removed with apt-get remove: nothing left"
if [ ${#saved[@]} -gt 0 ]; then
    before=$(for p in "${saved[@]}"; do dpkg-deb -f "$work"/saved/"${p}"_*.deb Package Version | tr '\n' ' '; echo; done)
    restore || fail "the packages installed before could not be put back"
    after=$(for p in "${had[@]}"; do dpkg-query -W -f='Package: ${Package} Version: ${Version} \n' "$p"; done)
    [ "$before" = "$after" ] || fail "put back differently: $after (before: $before)"
    echo "put back as they were: ${had[*]}"
fi
