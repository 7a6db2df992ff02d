#!/usr/bin/env bash
# Runs browser_test.js with puppeteer-core installed into a folder of the build (pinned by
# package-lock.json; nothing downloads a browser: it drives Debian's chromium).
#
# usage: run_browser_test.sh WEB_DIR NATIVE_FRAMES_DIR OUT_DIR NODE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 4 ] || { echo "usage: run_browser_test.sh WEB_DIR NATIVE_FRAMES_DIR OUT_DIR NODE_DIR" >&2; exit 2; }
web=$1 native=$2 out=$3 nodedir=$4
export CHROMIUM=${CHROMIUM:-/usr/bin/chromium}
[ -x "$CHROMIUM" ] || { echo "FAIL: no browser at $CHROMIUM (bash scripts/deps.sh installs chromium)" >&2; exit 1; }
command -v npm >/dev/null || { echo "FAIL: no npm (bash scripts/deps.sh installs it)" >&2; exit 1; }

if [ ! -d "$nodedir/node_modules/puppeteer-core" ] || ! cmp -s "$here/package-lock.json" "$nodedir/package-lock.json"; then
    mkdir -p "$nodedir"
    cp "$here/package.json" "$here/package-lock.json" "$nodedir/"
    (cd "$nodedir" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
rm -rf "$out"
mkdir -p "$out"
NODE_PATH="$nodedir/node_modules" exec node "$here/browser_test.js" "$web" "$native" "$out"
