#!/usr/bin/env bash
# Builds the demonstrator for a web browser (emscripten, into build-web/) and serves its page on
# 127.0.0.1 until interrupted (Ctrl-C). Installs emscripten first when it is missing (as root).
#
# usage: bash scripts/web.sh [PORT]      (default 8000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
build="$root/build-web"

# emscripten may come from elsewhere (its own SDK): the Debian packages only when a command is
# missing.
if ! command -v emcmake >/dev/null || ! command -v cmake >/dev/null ||
    ! command -v python3 >/dev/null; then
    bash "$root/scripts/deps.sh" web
fi

emcmake cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quillbrook -j"$(nproc)"
cd "$build/web"
echo "Quillbrook in the browser: http://127.0.0.1:$port/  (Ctrl-C stops the server)"
exec python3 -m http.server --bind 127.0.0.1 "$port"
