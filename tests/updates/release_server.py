#!/usr/bin/env python3
"""A loopback HTTPS server for the updater's tests.

  release_server.py CERT KEY FOLDER

Serves the files of FOLDER by path over TLS on 127.0.0.1 at a free port and
prints "PORT <n>" once it listens. FOLDER/routes.json, read at each request
when present, changes single paths:
  {"/path": {"status": 302, "headers": {"Location": "..."}, "file": "name",
             "truncate": 100}}
"status" answers with that status, "file" serves another file of FOLDER,
"truncate" announces the whole length but sends only that many bytes and
closes the connection; "drip": {"pieces": n, "every": seconds} sends the body
in n pieces with that pause before each, so the answer is slow but never
silent for long. Runs until killed.
"""

import http.server
import json
import os
import ssl
import sys
import time

CERT, KEY, FOLDER = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        routes = {}
        routes_file = os.path.join(FOLDER, "routes.json")
        if os.path.exists(routes_file):
            with open(routes_file) as f:
                routes = json.load(f)
        route = routes.get(self.path, {})
        name = route.get("file", self.path.lstrip("/"))
        file_path = os.path.join(FOLDER, name)
        status = route.get("status", 200 if os.path.isfile(file_path) else 404)
        body = b""
        if status == 200:
            with open(file_path, "rb") as f:
                body = f.read()
        self.send_response(status)
        for header, value in route.get("headers", {}).items():
            self.send_header(header, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        cut = route.get("truncate")
        body = body if cut is None else body[:cut]
        drip = route.get("drip")
        if drip is None:
            self.wfile.write(body)
        else:
            size = -(-len(body) // drip["pieces"])
            try:
                for start in range(0, len(body), size):
                    time.sleep(drip["every"])
                    self.wfile.write(body[start:start + size])
                    self.wfile.flush()
            except OSError:  # the client gave up waiting
                self.close_connection = True
                return
        self.wfile.flush()
        if cut is not None:
            self.close_connection = True


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(f"PORT {server.server_address[1]}", flush=True)
server.serve_forever()
