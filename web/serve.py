#!/usr/bin/env python3
"""Serves the demonstrator's web page on 127.0.0.1: only the page's own files, nothing else of
the build folder it lives in (its Makefile and CMake's files are no business of a browser).

usage: serve.py [--check] PORT FOLDER
  --check  only find out whether PORT can be served on, then exit (0 yes, 1 no)
Every failure is one line on standard error: 2 for a port that is not one, 1 for a port that
cannot be served on (taken, or reserved for root) or a folder without the page.
"""
import errno
import http.server
import os
import sys

PAGE_FILES = {
    "index.html": "text/html; charset=utf-8",
    "page.js": "text/javascript",
    "page.css": "text/css",
    "quillbrook.js": "text/javascript",
    # Browsers compile WebAssembly while it downloads only when it comes with its own type.
    "quillbrook.wasm": "application/wasm",
}


def fail(status, message):
    print("web.sh: " + message, file=sys.stderr)
    sys.exit(status)


def parse_port(text):
    # 0 (any free port, named in the banner) is for tests; web.sh asks for 1 to 65535.
    if not text.isdigit() or not 0 <= int(text) <= 65535:
        fail(2, "'%s' is not a port: give a whole number from 1 to 65535" % text)
    return int(text)


def why(error):
    if error.errno == errno.EADDRINUSE:
        return "it is taken (another program listens there); choose another port"
    if error.errno == errno.EACCES:
        return "permission denied (ports below 1024 are for root); choose another port"
    return error.strerror or str(error)


class PageHandler(http.server.BaseHTTPRequestHandler):
    folder = "."

    def send_page_file(self, with_body):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path == "/" else path[1:]
        # Only a page file's own name: no folders, no other file of the build.
        if name not in PAGE_FILES:
            self.send_error(404, "not a file of the page")
            return
        try:
            with open(os.path.join(self.folder, name), "rb") as f:
                data = f.read()
        except OSError:
            self.send_error(404, "not built")
            return
        self.send_response(200)
        self.send_header("Content-Type", PAGE_FILES[name])
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        if with_body:
            self.wfile.write(data)

    def do_GET(self):
        self.send_page_file(True)

    def do_HEAD(self):
        self.send_page_file(False)


def main(args):
    check = args[:1] == ["--check"]
    if check:
        args = args[1:]
    if len(args) != 2:
        fail(2, "usage: serve.py [--check] PORT FOLDER")
    port = parse_port(args[0])
    folder = args[1]
    if not check and not os.path.isfile(os.path.join(folder, "index.html")):
        fail(1, "no page to serve in %s (index.html is missing)" % folder)
    PageHandler.folder = folder
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), PageHandler)
    except OSError as error:
        fail(1, "cannot serve on 127.0.0.1:%d: %s" % (port, why(error)))
    if check:
        server.server_close()
        return
    print("Quillbrook in the browser: http://127.0.0.1:%d/  (Ctrl-C stops the server)"
          % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main(sys.argv[1:])
