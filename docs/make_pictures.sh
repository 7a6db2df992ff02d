#!/usr/bin/env bash
# Regenerates the pictures of the README from the project's own programs:
#   docs/fontsheets/*.png     the fontsheet tool on each shipped font
#   docs/screenshots/mode_*  the demonstrator's frames, written by the offscreen rendering test
#   docs/screenshots/textmesh_*.png  textmesh's solids, drawn by OpenSCAD (which imports STL)
#                                    under a private Xvfb, where both are installed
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
# textmesh's solids, as a maker would see them in a viewer.
if command -v openscad >/dev/null && command -v Xvfb >/dev/null &&
    cmake --build "$build" -j2 --target textmesh >/dev/null 2>&1; then
    textmesh="$build/tools/textmesh/textmesh"
    work=$(mktemp -d)
    "$textmesh" --font "DejaVu Sans:bold" --bevel 0.4 --plate 2:1.5:1.5 --hole 3 \
        'Quillbrook\nПривет, 3D' "$work/plate.stl" >/dev/null
    "$textmesh" --font "DejaVu Serif" --round 0.4:4 --wrap 25 --halign center \
        'Quillbrook' "$work/ring.stl" >/dev/null
    . "$root/tests/support/xvfb.sh"
    start_xvfb
    for shot in "plate 35,0,20" "ring 25,0,20"; do
        set -- $shot
        echo "import(\"$work/$1.stl\");" >"$work/$1.scad"
        openscad -o "$root/docs/screenshots/textmesh_$1.png" --imgsize=800,480 \
            --camera=0,0,0,$2,0 --viewall --autocenter "$work/$1.scad" >/dev/null 2>&1
    done
    stop_xvfb
    rm -rf "$work"
fi
echo "pictures written to $root/docs"
