#!/usr/bin/env bash
# Regenerates the pictures of the README from the project's own programs:
#   docs/specimens/*.png     the specimen tool on each shipped font
#   docs/screenshots/mode_*  the demonstrator's frames, written by the offscreen rendering test
# (docs/screenshots/menu.png comes from the end-to-end session under Xvfb; see the README.)
# Usage: bash docs/make_pictures.sh [BUILD_DIR]   (default: build, configured here if needed)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
export GALLIUM_DRIVER=llvmpipe

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target specimen test_app_render >/dev/null
specimen="$build/tools/specimen/specimen"

mkdir -p "$root/docs/specimens"
(
    cd "$root"
    "$specimen" fonts/garamond1.glf "Quillbrook" docs/specimens/garamond1.png
    "$specimen" fonts/dejavusans24.bmf "Sphinx of black quartz, judge my vow" \
        docs/specimens/dejavusans24.png
)

(cd "$build" && ctest -R '^test_app_render$' >/dev/null)
for mode in none hermite spline barycentric; do
    cp "$build/tests/app/screenshots/mode_$mode.png" "$root/docs/screenshots/mode_$mode.png"
done
echo "pictures written to $root/docs"
