#!/usr/bin/python3
"""A loopback HTTP/1.1 server for the page loader's tests, over a folder:
    loader_peer.py PORT ROOT LOG
Files under ROOT are served as they are, with behaviours chosen by path:
    /slow/MS/NAME      the file NAME after MS milliseconds
    /busy/N/NAME       503 with "Retry-After: 1" for the first N requests, then NAME
    /limited/N/NAME    429 with "Retry-After: 1" for the first N requests, then NAME
    /hang/ID           reads the request and never answers (closes after 4 s)
    /redirect/NAME     302 to /NAME
    /empty404          404 with an empty body
    /type/CT/NAME      NAME with the Content-Type CT (percent-encoded)
    /csp/NAME          NAME with Content-Security-Policy and -Report-Only headers
    /cors/ORIGIN/NAME  NAME with Access-Control-Allow-Origin ORIGIN (percent-encoded)
    /policy/CSP/NAME   NAME with the Content-Security-Policy CSP (percent-encoded)
Every request is logged as "PATH START_MS IN_FLIGHT" before it is answered
(milliseconds since the server started; IN_FLIGHT counts the requests being
answered then, this one included).
The server ends by itself after 300 seconds."""
import http.server
import os
import sys
import threading
import time
import urllib.parse

PORT, ROOT, LOG = int(sys.argv[1]), sys.argv[2], sys.argv[3]
START = time.monotonic()
lock = threading.Lock()
counts = {}
in_flight = [0]


def now_ms():
    return int((time.monotonic() - START) * 1000)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send_body(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def file(self, name, headers=()):
        name = name.split("?")[0]
        path = os.path.normpath(os.path.join(ROOT, urllib.parse.unquote(name)))
        if not path.startswith(os.path.abspath(ROOT)) or not os.path.isfile(path):
            self.send_body(404, b"missing", [("Content-Type", "text/plain")])
            return
        with open(path, "rb") as f:
            body = f.read()
        kind = "text/css" if name.endswith(".css") else "text/html" if name.endswith(".html") else "application/octet-stream"
        if not any(h[0].lower() == "content-type" for h in headers):
            headers = list(headers) + [("Content-Type", kind)]
        self.send_body(200, body, headers)

    def counted(self, key):
        with lock:
            counts[key] = counts.get(key, 0) + 1
            return counts[key]

    def answer(self):
        parts = self.path.lstrip("/").split("/", 2)
        head = parts[0]
        if head == "slow" and len(parts) == 3:
            time.sleep(int(parts[1]) / 1000)
            self.file(parts[2])
        elif head in ("busy", "limited") and len(parts) == 3:
            if self.counted(self.path) <= int(parts[1]):
                self.send_body(503 if head == "busy" else 429, b"", [("Retry-After", "1")])
            else:
                self.file(parts[2])
        elif head == "hang":
            time.sleep(4)
            self.close_connection = True
        elif head == "redirect" and len(parts) >= 2:
            self.send_body(302, b"", [("Location", "/" + "/".join(parts[1:]))])
        elif head == "empty404":
            self.send_body(404, b"", [("Content-Type", "text/html")])
        elif head == "type" and len(parts) == 3:
            self.file(parts[2], [("Content-Type", urllib.parse.unquote(parts[1]))])
        elif head == "csp" and len(parts) >= 2:
            self.file("/".join(parts[1:]), [("Content-Security-Policy", "script-src 'self'"),
                                            ("Content-Security-Policy", "img-src *"),
                                            ("Content-Security-Policy-Report-Only", "default-src 'none'")])
        elif head == "policy" and len(parts) == 3:
            self.file(parts[2], [("Content-Security-Policy", urllib.parse.unquote(parts[1]))])
        elif head == "cors" and len(parts) == 3:
            self.file(parts[2], [("Access-Control-Allow-Origin", urllib.parse.unquote(parts[1]))])
        else:
            self.file(self.path.lstrip("/").split("?")[0])

    def do_GET(self):
        with lock:
            in_flight[0] += 1
            with open(LOG, "a") as log:
                log.write("%s %d %d\n" % (self.path, now_ms(), in_flight[0]))
        try:
            self.answer()
        finally:
            with lock:
                in_flight[0] -= 1


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


threading.Timer(300, lambda: os._exit(0)).start()
Server(("127.0.0.1", PORT), Handler).serve_forever()
