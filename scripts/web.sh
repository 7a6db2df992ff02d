#!/usr/bin/env bash
# Builds the demonstrator for a web browser (emscripten, into build-web/) and serves its page on
# 127.0.0.1 until interrupted (Ctrl-C). Installs emscripten first when it is missing (as root).
#
# usage: bash scripts/web.sh [PORT]      (default 8000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
build="$root/build-web"

missing=()
command -v emcmake >/dev/null || missing+=(emscripten)
command -v cmake >/dev/null || missing+=(cmake)
command -v python3 >/dev/null || missing+=(python3)
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "web: missing packages: ${missing[*]} (run as root to install them)" >&2
        exit 1
    fi
    echo "web: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

emcmake cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quillbrook -j"$(nproc)"
cd "$build/web"
echo "Quillbrook in the browser: http://127.0.0.1:$port/  (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 "$port"
