#!/usr/bin/python3
"""A loopback HTTP/1.1 server for the shell's service tests, over a folder:
    service_peer.py PORT ROOT
    GET  /files/NAME         the file ROOT/NAME (404 with an HTML page when missing)
    GET  /api/browser/version/, /api/browser/updater/   ROOT/version.json, ROOT/release.json
    POST /api/browser/track/ the body, user agent and content type appended to
                             ROOT/track.log; answers ROOT/track-status (default 204)
    GET  /to-file            302 to file:///etc/hostname
    GET  /chain/N            302 to /chain/N-1; /chain/0 answers a small feed
    GET  /stall[/S]          the head, then no body for S seconds (5)
    GET  /big/N              N MiB of "a", chunked (no length)
    GET  /big-length/N       N MiB of "a" with a Content-Length
    GET  /ua                 the request's User-Agent as the body
The server ends by itself after 300 seconds."""
import http.server
import json
import os
import sys
import threading
import time

PORT, ROOT = int(sys.argv[1]), sys.argv[2]
FEED = b"<rss version='2.0'><channel><title>Chained</title></channel></rss>"


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, ctype="text/plain", extra=()):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)

    def serve_file(self, name):
        path = os.path.join(ROOT, name)
        if not os.path.isfile(path):
            self.answer(404, b"<!DOCTYPE html><html><head><title>404</title></head><body><p>Not found<br></body></html>", "text/html")
            return
        with open(path, "rb") as f:
            self.answer(200, f.read(), "application/xml")

    def do_GET(self):
        p = self.path
        if p.startswith("/files/"):
            self.serve_file(p[len("/files/"):])
        elif p == "/api/browser/version/":
            self.serve_file("version.json")
        elif p == "/api/browser/updater/":
            self.serve_file("release.json")
        elif p == "/to-file":
            self.answer(302, b"", extra=[("Location", "file:///etc/hostname")])
        elif p.startswith("/chain/"):
            n = int(p[len("/chain/"):])
            if n == 0:
                self.answer(200, FEED, "application/rss+xml")
            else:
                self.answer(302, b"", extra=[("Location", "/chain/%d" % (n - 1))])
        elif p == "/stall" or p.startswith("/stall/"):
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.end_headers()
            self.wfile.flush()
            time.sleep(int(p[len("/stall/"):]) if p.startswith("/stall/") else 5)
        elif p.startswith("/big/"):
            n = int(p[len("/big/"):])
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            chunk = b"a" * (1 << 20)
            try:
                for _ in range(n):
                    self.wfile.write(b"%x\r\n" % len(chunk) + chunk + b"\r\n")
                self.wfile.write(b"0\r\n\r\n")
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif p.startswith("/big-length/"):
            n = int(p[len("/big-length/"):])
            self.send_response(200)
            self.send_header("Content-Length", str(n << 20))
            self.end_headers()
            try:
                for _ in range(n):
                    self.wfile.write(b"a" * (1 << 20))
            except (BrokenPipeError, ConnectionResetError):
                pass
        elif p == "/ua":
            self.answer(200, (self.headers.get("User-Agent") or "").encode())
        else:
            self.answer(404, b"no such path")

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length") or 0))
        if self.path == "/api/browser/track/":
            with open(os.path.join(ROOT, "track.log"), "ab") as f:
                f.write(json.dumps({"body": body.decode("utf-8", "replace"),
                                    "type": self.headers.get("Content-Type"),
                                    "ua": self.headers.get("User-Agent")}).encode() + b"\n")
            status = 204
            try:
                with open(os.path.join(ROOT, "track-status")) as f:
                    status = int(f.read().strip())
            except OSError:
                pass
            self.answer(status, b"" if status == 204 else b"refused")
        else:
            self.answer(404, b"no such path")


server = http.server.ThreadingHTTPServer(("127.0.0.1", PORT), Handler)
server.daemon_threads = True
threading.Timer(300, server.shutdown).start()
server.serve_forever()
