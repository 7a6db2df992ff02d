#!/usr/bin/env bash
# Installs the Debian packages that are missing from the sets named on the command line:
#   run   building and running the demonstrator (compiler, CMake, OpenGL, GLUT, xdpyinfo)
#   test  everything else the tools, tests, benchmarks, fuzzing and packaging need
#   web   building the browser version and serving its page (scripts/web.sh)
# With no argument, both. Safe to run again: it only calls apt-get when a package is missing.
# usage: scripts/deps.sh [run] [test] [web]
set -euo pipefail

RUN_PACKAGES=(
  build-essential cmake pkg-config
  libgl1-mesa-dev libglut-dev libgl1-mesa-dri
  x11-utils
)
TEST_PACKAGES=(
  libglu1-mesa-dev libosmesa6-dev
  libfreetype-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-apps xdotool imagemagick valgrind xxd
  python3 python3-pil
  fonts-ebgaramond fonts-dejavu-core
  clang-14 libclang-rt-14-dev
  libftgl-dev
  dpkg-dev fakeroot lintian
  dpkg-repack  # the package test saves and puts back packages of ours installed before it
  help2man  # the tools' manual pages, made from their --help (the plain build goes without)
  admesh assimp-utils  # textmesh: its tests check the STL with admesh and import the OBJ with assimp
  # The text engine (font/text) and its tests: its libraries, the reference programs hb-shape and
  # fribidi, and fonts for Cyrillic, Greek, Hebrew, Arabic, Devanagari, CJK and a variable font.
  libharfbuzz-dev libfribidi-dev libunibreak-dev libfontconfig-dev libpolyclipping-dev
  libharfbuzz-bin libfribidi-bin
  fonts-wqy-microhei fonts-lohit-deva fonts-kacst-one fonts-inter-variable
  prusa-slicer  # textmesh: a real slicer reads its 3D text as manifold and slices it
  fonts-dejavu-extra fonts-urw-base35 fonts-liberation  # glfconv's fidelity corpus: 78 faces
  python3-fonttools  # the text engine's hostile fonts (tests/text) and its fuzz seeds, made with fontTools
  lib3mf-dev  # textmesh's 3MF output (and its tests read the files back with it)
  libzip-dev  # textmesh's 3MF: lib3mf's archive repacked as a plain ZIP, which assimp can open too
  openscad  # bench/textmesh and textmesh's tests: textmesh side by side with OpenSCAD's linear_extrude() text()
)
# The Windows cross-build of the font library and its tests, run under wine (scripts/windows.sh).
TEST_PACKAGES+=(mingw-w64 g++-mingw-w64-x86-64-posix wine wine64 googletest)

# --- web: the browser build and its test (scripts/web.sh; the web part of scripts/test.sh) ---
# emscripten compiles the demonstrator to WebAssembly; the test drives chromium headless with
# npm's puppeteer-core (installed into the build folder by web/test/run_browser_test.sh);
# fonts-nanum lets the page's screenshot show the console's Korean text.
WEB_PACKAGES=(
  emscripten chromium fonts-nanum
)

want_npm=
sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(run test)
wanted=()
for s in "${sets[@]}"; do
  case $s in
    run) wanted+=("${RUN_PACKAGES[@]}") ;;
    test) wanted+=("${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"); want_npm=1 ;;
    web) wanted+=(emscripten cmake python3) ;;
    *) echo "usage: scripts/deps.sh [run] [test] [web]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# web: npm by command, since a node installed from elsewhere brings its own.
if [ -n "${want_npm:-}" ] && ! command -v npm >/dev/null; then
  missing+=(npm)
fi

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "deps: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "deps: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
