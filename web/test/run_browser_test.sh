#!/usr/bin/env bash
# The web build's end-to-end test: browser_test.js in chromium (puppeteer-core installed into a
# folder of the build, pinned by package-lock.json; nothing downloads a browser), then the same
# events replayed on the desktop program (native_replay.sh), whose console bytes must be the
# page's.
#
# usage: run_browser_test.sh WEB_DIR NATIVE_BUILD_DIR OUT_DIR NODE_DIR
#   NATIVE_BUILD_DIR: a plain build that has run test_app_render (its frames are compared) and
#   holds app/quillbrook.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 4 ] || { echo "usage: run_browser_test.sh WEB_DIR NATIVE_BUILD_DIR OUT_DIR NODE_DIR" >&2; exit 2; }
web=$1 native=$2 out=$3 nodedir=$4
export CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
[ -x "$CHROMIUM" ] || { echo "FAIL: no browser at $CHROMIUM (bash scripts/deps.sh installs chromium)" >&2; exit 1; }
command -v npm >/dev/null || { echo "FAIL: no npm (bash scripts/deps.sh installs it)" >&2; exit 1; }
[ -x "$native/app/quillbrook" ] ||
    { echo "FAIL: no desktop program at $native/app/quillbrook (build the plain build first)" >&2; exit 1; }

if [ ! -d "$nodedir/node_modules/puppeteer-core" ] || ! cmp -s "$here/package-lock.json" "$nodedir/package-lock.json"; then
    mkdir -p "$nodedir"
    cp "$here/package.json" "$here/package-lock.json" "$nodedir/"
    (cd "$nodedir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
rm -rf "$out"
mkdir -p "$out"
NODE_PATH="$nodedir/node_modules" node "$here/browser_test.js" "$web" "$native/tests/app/screenshots" "$out"
bash "$here/native_replay.sh" "$native/app/quillbrook" "$here/../../tests" "$out/actions.txt" "$out/stdout.bin"
