"""Serves the browser build's site folder. Loopback only unless --public is given (then every
address of this machine, for a phone on the same network). Port 0 picks a free one.

    python3 web/serve.py [--public] [--port N] [SITE_DIR]
"""
import argparse
import functools
import http.server
import os
import socket
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".js": "text/javascript", ".wasm": "application/wasm", ".gz": "application/octet-stream",
                      ".json": "application/json", ".txt": "text/plain; charset=utf-8"}

    def end_headers(self):
        # A rebuilt site shows on the next load.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if not getattr(self.server, "quiet", False):
            super().log_message(fmt, *args)


def make_server(site, host="127.0.0.1", port=0, quiet=False):
    handler = functools.partial(Handler, directory=site)
    server = http.server.ThreadingHTTPServer((host, port), handler)
    server.daemon_threads = True
    server.quiet = quiet
    return server


def lan_addresses():
    try:
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        s.connect(("192.0.2.1", 9))  # no packet is sent: this only picks the outgoing interface
        return [s.getsockname()[0]]
    except OSError:
        return []


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    p = argparse.ArgumentParser(description="Serve the browser build of the train game.")
    p.add_argument("site", nargs="?", default=os.path.join(here, "..", "build", "web", "site"))
    p.add_argument("--port", type=int, default=8080, help="port (0 picks a free one; default 8080)")
    p.add_argument("--public", action="store_true", help="listen on every address, not only 127.0.0.1")
    a = p.parse_args()
    site = os.path.abspath(a.site)
    if not os.path.exists(os.path.join(site, "index.html")):
        sys.exit(f"serve: no site in {site}; build it first: bash scripts/play-web.sh")
    server = make_server(site, "0.0.0.0" if a.public else "127.0.0.1", a.port)
    port = server.server_address[1]
    print(f"Serving {site}")
    print(f"Open http://127.0.0.1:{port}/ in a browser (Ctrl+C stops).")
    if a.public:
        for ip in lan_addresses():
            print(f"From a phone on the same network: http://{ip}:{port}/")
    sys.stdout.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
