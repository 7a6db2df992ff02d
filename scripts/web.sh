#!/usr/bin/env bash
# Builds the demonstrator for a web browser (emscripten, into build-web/) and serves its page on
# 127.0.0.1 until interrupted (Ctrl-C). Installs emscripten first when it is missing (as root).
# A port that is not one (exit 2) or cannot be served on (exit 1) is said in one line before
# anything is built.
#
# usage: bash scripts/web.sh [PORT]      (default 8000)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-8000}
build="$root/build-web"
[ $# -le 1 ] || { echo "usage: bash scripts/web.sh [PORT]" >&2; exit 2; }

# The port is checked before anything is built: a number, and free on 127.0.0.1 (checked again
# after the deps, when python3 came with them).
case $port in
    '' | *[!0-9]* | 0*) port_ok=no ;;
    *) [ ${#port} -le 5 ] && [ "$port" -le 65535 ] && port_ok=yes || port_ok=no ;;
esac
if [ "$port_ok" = no ]; then
    echo "web.sh: '$port' is not a port: give a whole number from 1 to 65535" >&2
    exit 2
fi
checked=
if command -v python3 >/dev/null; then
    python3 "$root/web/serve.py" --check "$port" . || exit
    checked=1
fi

# emscripten may come from elsewhere (its own SDK): the Debian packages only when a command is
# missing.
if ! command -v emcmake >/dev/null || ! command -v cmake >/dev/null ||
    ! command -v python3 >/dev/null; then
    bash "$root/scripts/deps.sh" web
fi

[ -n "$checked" ] || python3 "$root/web/serve.py" --check "$port" . || exit

emcmake cmake -S "$root" -B "$build" >/dev/null
cmake --build "$build" --target quillbrook -j"$(nproc)"
# Only the page's own files are served, never the rest of the build folder.
exec python3 "$root/web/serve.py" "$port" "$build/web"
