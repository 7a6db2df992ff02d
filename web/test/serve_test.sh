#!/usr/bin/env bash
# scripts/web.sh's port checks and what its server hands out, without emscripten: the script and
# the server are copied into a scratch tree whose emcmake and cmake are stand-ins that make a
# build folder with the page's files beside a Makefile and CMake's own files.
#   - a port that is not one, or one that is taken, is said in one line before anything is built;
#   - on a free port the page's files are served, and nothing else of the build folder (404).
# Usage: serve_test.sh SOURCE_DIR
set -euo pipefail
src=$1
if ! command -v python3 >/dev/null; then
    echo "SKIP: python3 is not installed (scripts/deps.sh test installs it)"
    exit 77
fi
work=$(mktemp -d)
server=
holder=
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    [ -z "$holder" ] || kill "$holder" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

tree=$work/tree
mkdir -p "$tree/scripts" "$tree/web" "$work/bin"
cp "$src/scripts/web.sh" "$tree/scripts/"
cp "$src/web/serve.py" "$tree/web/"
cat >"$work/bin/emcmake" <<'EOF'
#!/bin/sh
echo emcmake >>"$QB_BUILT"
EOF
cat >"$work/bin/cmake" <<'EOF'
#!/bin/sh
# The build: the page, the program and what a CMake build folder holds besides.
echo cmake >>"$QB_BUILT"
[ "$1" = --build ] || exit 0
mkdir -p "$2/web/CMakeFiles/quillbrook.dir"
echo '<!doctype html><title>page</title>' >"$2/web/index.html"
echo 'var Module;' >"$2/web/quillbrook.js"
printf '\0asm\1\0\0\0' >"$2/web/quillbrook.wasm"
echo 'body {}' >"$2/web/page.css"
echo 'all:' >"$2/web/Makefile"
echo 'secret' >"$2/web/CMakeFiles/quillbrook.dir/flags.make"
echo 'secret' >"$2/web/cmake_install.cmake"
EOF
chmod +x "$work/bin/emcmake" "$work/bin/cmake"
export PATH="$work/bin:$PATH" QB_BUILT="$work/built"

free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# expect_refusal STATUS MESSAGE PORT: web.sh PORT ends with STATUS and MESSAGE as its one line of
# output, having built nothing.
expect_refusal() {
    local want=$1 message=$2 rc=0
    rm -f "$QB_BUILT"
    timeout 20 bash "$tree/scripts/web.sh" "$3" >"$work/out" 2>"$work/err" || rc=$?
    [ "$rc" = "$want" ] || fail "web.sh '$3': status $rc, not $want: $(cat "$work/err")"
    [ ! -s "$work/out" ] || fail "web.sh '$3' printed: $(cat "$work/out")"
    [ "$(wc -l <"$work/err")" = 1 ] || fail "web.sh '$3' said more than one line: $(cat "$work/err")"
    grep -qF -- "$message" "$work/err" || fail "web.sh '$3' said '$(cat "$work/err")', not '$message'"
    [ ! -e "$QB_BUILT" ] || fail "web.sh '$3' went on to build"
    echo "web.sh '$3': $(cat "$work/err")"
}
for bad in abc 0 65536 8000x -1 99999999999999999999; do
    expect_refusal 2 "'$bad' is not a port: give a whole number from 1 to 65535" "$bad"
done

# A port another program listens on.
taken=$(free_port)
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen(); print("ready", flush=True)
time.sleep(60)' "$taken" >"$work/holder" &
holder=$!
for _ in $(seq 50); do grep -q ready "$work/holder" && break; sleep 0.1; done
expect_refusal 1 "cannot serve on 127.0.0.1:$taken: it is taken" "$taken"
kill "$holder"
holder=

# A free port: built, then served.
port=$(free_port)
rm -f "$QB_BUILT"
bash "$tree/scripts/web.sh" "$port" >"$work/out" 2>"$work/err" &
server=$!
for _ in $(seq 100); do grep -q 'http://' "$work/out" && break; sleep 0.1; done
grep -qx "Quillbrook in the browser: http://127.0.0.1:$port/  (Ctrl-C stops the server)" "$work/out" ||
    fail "no banner with the address: $(cat "$work/out" "$work/err")"
grep -qx cmake "$QB_BUILT" || fail "web.sh served without building"
python3 - "$port" "$tree/build-web/web" <<'EOF'
import http.client, sys
port, folder = int(sys.argv[1]), sys.argv[2]
cases = [  # path, status, the file served, its type
    ("/", 200, "index.html", "text/html; charset=utf-8"),
    ("/index.html", 200, "index.html", "text/html; charset=utf-8"),
    ("/index.html?x=1", 200, "index.html", "text/html; charset=utf-8"),
    ("/quillbrook.js", 200, "quillbrook.js", "text/javascript"),
    ("/quillbrook.wasm", 200, "quillbrook.wasm", "application/wasm"),
    ("/page.css", 200, "page.css", "text/css"),
    ("/page.js", 404, None, None),  # not built by the stand-in
    ("/Makefile", 404, None, None),
    ("/cmake_install.cmake", 404, None, None),
    ("/CMakeFiles/", 404, None, None),
    ("/CMakeFiles/quillbrook.dir/flags.make", 404, None, None),
    ("/./Makefile", 404, None, None),
    ("/../web/index.html", 404, None, None),
]
failed = 0
for path, status, name, kind in cases:
    for method in ("GET", "HEAD"):
        c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        c.request(method, path)
        r = c.getresponse()
        body = r.read()
        problem = None
        if r.status != status:
            problem = "status %d, not %d" % (r.status, status)
        elif name:
            want = open(folder + "/" + name, "rb").read()
            if r.getheader("Content-Type") != kind:
                problem = "type %s, not %s" % (r.getheader("Content-Type"), kind)
            elif method == "GET" and body != want:
                problem = "not the bytes of " + name
            elif r.getheader("Content-Length") != str(len(want)):
                problem = "length %s, not %d" % (r.getheader("Content-Length"), len(want))
        elif b"secret" in body or b"all:" in body:
            problem = "a refusal that shows the file"
        if problem:
            print("FAIL: %s %s: %s" % (method, path, problem), file=sys.stderr)
            failed += 1
        c.close()
print("served: %d requests, %d wrong" % (2 * len(cases), failed))
sys.exit(1 if failed else 0)
EOF
# Loopback only: another address of this machine does not answer.
other=$(hostname -I 2>/dev/null | tr ' ' '\n' | grep -v '^127\.' | grep -v ':' | head -1 || true)
if [ -n "$other" ]; then
    ! python3 -c 'import socket, sys; socket.create_connection((sys.argv[1], int(sys.argv[2])), 3)' \
        "$other" "$port" 2>/dev/null || fail "the server answers on $other too"
    echo "not served on $other"
else
    echo "no address besides loopback here: the loopback-only check has nothing to try"
fi
