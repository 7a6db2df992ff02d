#!/usr/bin/env bash
# Installs the Debian packages that are missing from the sets named on the command line:
#   run   building and running the demonstrator (compiler, CMake, OpenGL, GLUT, xdpyinfo)
#   test  everything else the tools, tests, benchmarks, fuzzing and packaging need
# With no argument, both. Safe to run again: it only calls apt-get when a package is missing.
# usage: scripts/deps.sh [run] [test]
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
)

sets=("$@")
[ ${#sets[@]} -gt 0 ] || sets=(run test)
wanted=()
for s in "${sets[@]}"; do
  case $s in
    run) wanted+=("${RUN_PACKAGES[@]}") ;;
    test) wanted+=("${TEST_PACKAGES[@]}") ;;
    *) echo "usage: scripts/deps.sh [run] [test]" >&2; exit 2 ;;
  esac
done

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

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
