# The loopback peer of xhr.html: the page itself, /status/N answering N with
# its reason phrase and a fixed set of headers, /json, /doc (an HTML
# document) and /slow (an answer a second late). No Date or Server header,
# so every answer is the same byte for byte.
import http.server, sys, time, os

REASONS = {200: 'OK', 201: 'Created', 204: 'No Content', 404: 'Not Found', 500: 'Internal Server Error',
           503: 'Service Unavailable'}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, status, body, ctype, reason=None, extra=()):
        self.send_response_only(status, reason or REASONS.get(status, 'Whatever'))
        self.send_header('Content-Type', ctype)
        self.send_header('Content-Length', str(len(body)))
        self.send_header('X-Two', 'b')
        self.send_header('X-One', 'a')
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != 'HEAD':
            self.wfile.write(body)

    def do_GET(self):
        path = self.path.split('?')[0]
        if path.startswith('/status/'):
            status = int(path[len('/status/'):])
            self.answer(status, b'' if status == 204 else ('body of %d' % status).encode(), 'text/plain')
        elif path == '/reason':
            self.answer(200, b'ok', 'text/plain', reason='Fine Indeed')
        elif path == '/json':
            self.answer(200, b'{"a": [1, 2], "b": "x"}', 'application/json')
        elif path == '/doc':
            self.answer(200, b'<!DOCTYPE html><title>remote</title><p id=p>para</p>', 'text/html')
        elif path == '/bytes':
            self.answer(200, bytes(range(256)) * 4, 'application/octet-stream')
        elif path == '/slow':
            time.sleep(1.5)
            self.answer(200, b'late', 'text/plain')
        else:
            name = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.path.basename(path))
            if os.path.isfile(name) and name.endswith('.html'):
                with open(name, 'rb') as f:
                    self.answer(200, f.read(), 'text/html')
            else:
                self.answer(404, b'none', 'text/plain')

    do_POST = do_GET


http.server.ThreadingHTTPServer(('127.0.0.1', int(sys.argv[1])), Handler).serve_forever()
