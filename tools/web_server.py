#!/usr/bin/python3
"""Serves a folder on 127.0.0.1, on a free port, for the web page of the game.

    web_server.py FOLDER [--no-isolation]

Every response carries the two headers that make the page cross-origin
isolated (Cross-Origin-Opener-Policy: same-origin, Cross-Origin-Embedder-Policy:
require-corp), unless --no-isolation is given: then the page's own service
worker has to add them, as on a host that cannot send headers. Prints the
address once it is listening; stops on Ctrl+C. ./package-web --serve runs it,
and the web tests (tests/web) start it as a module.
"""
import functools
import http.server
import sys
import threading

ISOLATION = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
}


class Handler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.js': 'text/javascript', '.wasm': 'application/wasm'}

    def end_headers(self):
        if self.isolated:
            for name, value in ISOLATION.items():
                self.send_header(name, value)
        # Every load is a fresh one: a changed build is never mixed with an old one.
        self.send_header('Cache-Control', 'no-cache')
        super().end_headers()

    def log_message(self, format, *args):
        pass


def start(folder, isolated=True):
    """The server, serving from a thread of its own; its .server_address names the port."""
    handler = type('FolderHandler', (Handler,), {'isolated': isolated})
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(handler, directory=folder))
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def main(arguments):
    if len(arguments) not in (1, 2) or (len(arguments) == 2 and arguments[1] != '--no-isolation'):
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    server = start(arguments[0], isolated=len(arguments) == 1)
    print(f'Serving {arguments[0]} at http://127.0.0.1:{server.server_address[1]}/ (Ctrl+C stops it)', flush=True)
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass
    server.shutdown()
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
