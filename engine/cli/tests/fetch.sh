# fetch: URLs through the network stack against a loopback python server that
# logs the requests it receives.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
port=$(free_port)
python3 - "$port" "$tmp/requests" <<'PY' >/dev/null 2>&1 &
import http.server, sys
log = open(sys.argv[2], "a")
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def answer(self, status, headers, body=b""):
        self.send_response_only(status)
        for k, v in headers:
            self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)
    def handle_any(self):
        length = int(self.headers.get("Content-Length", 0))
        body = self.rfile.read(length)
        log.write("%s %s %s host=%s cookie=%s\n" % (self.command, self.path, len(body), self.headers.get("Host"),
                                                   self.headers.get("Cookie")))
        log.flush()
        if self.path == "/b":
            self.answer(200, [("Content-Type", "text/plain")], b"hello world\n")
        elif self.path == "/redirect":
            self.answer(303, [("Location", "/b"), ("Set-Cookie", "k=v")])
        else:
            self.answer(404, [])
    do_GET = do_POST = do_HEAD = handle_any
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
server.timeout = 60
server.serve_forever()
PY
server=$!
wait_port "$port" || { echo "FAIL server did not start"; exit 1; }
sha=$(printf 'hello world\n' | sha256sum | cut -d' ' -f1)
base="http://127.0.0.1:$port"
expect_out "one document" \
  "{\"status\":200,\"url\":\"$base/b\",\"headers\":[[\"Content-Type\",\"text/plain\"],[\"Content-Length\",\"12\"]],\"body_bytes\":12,\"body_sha256\":\"$sha\"}" \
  "$CLI" fetch "$base/b"
expect_out "redirect, then the same URL again" \
  "200 $base/b
404 $base/none" \
  sh -c "\"$CLI\" fetch $base/redirect $base/none | sed 's/{\"status\":\\([0-9]*\\),\"url\":\"\\([^\"]*\\)\".*/\\1 \\2/'"
printf 'abc' > "$tmp/body"
"$CLI" fetch "$base/redirect" --method post --body "$tmp/body" --out "$tmp/out" >/dev/null
expect_out "--out" "$sha" sh -c "sha256sum < \"$tmp/out\" | cut -d' ' -f1"
expect_out "server log" \
  "GET /b 0 host=127.0.0.1:$port cookie=None
GET /redirect 0 host=127.0.0.1:$port cookie=None
GET /b 0 host=127.0.0.1:$port cookie=k=v
GET /none 0 host=127.0.0.1:$port cookie=k=v
POST /redirect 3 host=127.0.0.1:$port cookie=None
GET /b 0 host=127.0.0.1:$port cookie=k=v" cat "$tmp/requests"
expect_out "netlog" '{"netlog":[["GET",200,12,"text/plain",false,null,0]],"dropped":0}' \
  sh -c "\"$CLI\" fetch $base/b --netlog | tail -1 | python3 -c 'import json,sys; d=json.load(sys.stdin); print(json.dumps({\"netlog\":[[e[\"method\"],e[\"status\"],e[\"bytes\"],e[\"type\"],e[\"cached\"],e[\"error\"],e[\"seq\"]] for e in d[\"netlog\"]],\"dropped\":d[\"dropped\"]}, separators=(\",\",\":\")))'"
expect_out "timing line" "[net] 127.0.0.1 request: ms (ok)" \
  sh -c "OMBRIX_NET_TIMING= \"$CLI\" fetch $base/b 2>&1 >/dev/null | sed 's/[0-9]*ms/ms/'"
expect_out "blocked host" "blocked by filter rule \$OMBRIX_BLOCK_HOSTS" \
  sh -c "OMBRIX_BLOCK_HOSTS=a.test \"$CLI\" fetch http://www.a.test/ 2>&1; true"
expect_fail "error status" "$CLI" fetch "$base/b" "http://127.0.0.1:1/"

# A capture records every response the network gave (the redirect too, without
# its Set-Cookie); with the server gone, a replay of it prints the same lines
# and sends nothing; a request the capsule does not hold is refused.
"$CLI" fetch "$base/redirect" "$base/none" --capsule-capture "$tmp/capsule.json" > "$tmp/captured" ||
  { echo "FAIL capture"; fails=$((fails+1)); }
expect_out "capsule keys" "GET $base/b
GET $base/none
GET $base/redirect" python3 -c '
import json, sys
for r in json.load(open(sys.argv[1]))["responses"]:
    assert all(h[0].lower() != "set-cookie" for h in r["headers"])
    print(r["key"])' "$tmp/capsule.json"
kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=
expect_fail "the server is gone" "$CLI" fetch "$base/b"
expect_out "replay gives the same lines" "$(cat "$tmp/captured")" \
  "$CLI" fetch "$base/redirect" "$base/none" --capsule-replay "$tmp/capsule.json"
"$CLI" fetch "$base/b" --capsule-replay "$tmp/capsule.json" --out "$tmp/replayed" >/dev/null
expect_out "replayed body bytes" "$sha" sh -c "sha256sum < \"$tmp/replayed\" | cut -d' ' -f1"
expect_out "capsule miss" "capsule miss: GET $base/other" \
  sh -c "\"$CLI\" fetch $base/other --capsule-replay \"$tmp/capsule.json\" 2>&1 >/dev/null; true"
printf '{"responses":[{"key":"GET x","status":"200"}]}' > "$tmp/bad-capsule.json"
expect_out "bad capsule file" "capsule file: bad status for GET x" \
  sh -c "\"$CLI\" fetch $base/b --capsule-replay \"$tmp/bad-capsule.json\" 2>&1 >/dev/null; true"
finish
