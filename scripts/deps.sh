#!/usr/bin/env bash
# Installs the Debian packages the build, the demonstrator and the tests need, if any is missing.
# Safe to run again: it only calls apt-get when a package is not installed yet.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libgl1-mesa-dev libglu1-mesa-dev libglut-dev libgl1-mesa-dri libosmesa6-dev
  libfreetype-dev libpng-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb x11-utils x11-apps xdotool imagemagick valgrind xxd
  python3 python3-pil
  fonts-ebgaramond fonts-dejavu-core
  clang-14 libclang-rt-14-dev
  libftgl-dev
)

# --- web: the browser build and its test (scripts/web.sh; the web part of scripts/test.sh) ---
# emscripten compiles the demonstrator to WebAssembly; the test drives chromium headless with
# npm's puppeteer-core (installed into the build folder by web/test/run_browser_test.sh);
# fonts-nanum lets the page's screenshot show the console's Korean text.
WEB_PACKAGES=(
  emscripten chromium fonts-nanum
)

missing=()
for p in "${PACKAGES[@]}" "${WEB_PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# web: npm by command, since a node installed from elsewhere brings its own.
command -v npm >/dev/null || missing+=(npm)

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
