#!/usr/bin/env bash
# Builds the demonstrator and starts it from the project root, where fonts/garamond1.glf resolves.
# Needs an X display (DISPLAY); extra arguments go to GLUT (for example -display :1).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/deps.sh"
cmake -S "$root" -B "$root/build" -DQB_BUILD_APP=ON >/dev/null
cmake --build "$root/build" --target quillbrook -j"$(nproc)"
cd "$root"
exec "$root/build/app/quillbrook" "$@"
