#!/usr/bin/env bash
# Regenerates the pictures of the README from the project's own programs:
#   docs/fontsheets/*.png     the fontsheet tool on each shipped font
#   docs/screenshots/mode_*  the demonstrator's frames, written by the offscreen rendering test
# (docs/screenshots/menu.png comes from the end-to-end session under Xvfb; see the README.)
# Usage: bash docs/make_pictures.sh [BUILD_DIR]   (default: build, configured here if needed)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
export GALLIUM_DRIVER=llvmpipe

[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" -j2 --target fontsheet test_app_render >/dev/null
fontsheet="$build/tools/fontsheet/fontsheet"

mkdir -p "$root/docs/fontsheets"
(
    cd "$root"
    "$fontsheet" fonts/garamond1.glf "Quillbrook" docs/fontsheets/garamond1.png
    "$fontsheet" fonts/dejavusans24.bmf "Sphinx of black quartz, judge my vow" \
        docs/fontsheets/dejavusans24.png
    "$fontsheet" fonts/dejavusans-cp1251.glf "Съешь ещё булок" \
        docs/fontsheets/dejavusans-cp1251.png --encoding CP1251
)

(cd "$build" && ctest -R '^test_app_render$' >/dev/null)
for mode in none hermite spline barycentric; do
    cp "$build/tests/app/screenshots/mode_$mode.png" "$root/docs/screenshots/mode_$mode.png"
done
echo "pictures written to $root/docs"
