# read-response: raw HTTP/1.1 responses in, one JSON line out.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
sha() { sha256sum "$1" | cut -d' ' -f1; }
printf 'HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nX-A:  b c \r\n\r\nhello' > "$tmp/plain"
printf 'hello' > "$tmp/hello"
expect_out "plain body" \
  "{\"status\":200,\"headers\":[[\"Content-Type\",\"text/html\"],[\"X-A\",\"b c\"]],\"body_bytes\":5,\"body_sha256\":\"$(sha "$tmp/hello")\"}" \
  "$CLI" read-response "$tmp/plain"

printf 'HTTP/1.1 404 Not Found\r\nTransfer-Encoding: chunked\r\n\r\n3;x=y\r\nhel\r\n2\r\nlo\r\n0\r\n\r\n' > "$tmp/chunked"
expect_out "chunked from standard input" \
  "{\"status\":404,\"headers\":[[\"Transfer-Encoding\",\"chunked\"]],\"body_bytes\":5,\"body_sha256\":\"$(sha "$tmp/hello")\"}" \
  sh -c "\"$CLI\" read-response < \"$tmp/chunked\""

# Every coding: gzip and zlib made by python, Brotli from the public test files.
page="$TESTDATA_DIR/brotli/alice29.txt"
python3 - "$page" "$tmp" <<'PY'
import gzip, sys, zlib
page = open(sys.argv[1], 'rb').read()
head = lambda coding: b'HTTP/1.1 200 OK\r\nContent-Encoding: ' + coding + b'\r\n\r\n'
raw = zlib.compressobj(9, zlib.DEFLATED, -15)
for name, data in [('gzip', head(b'gzip') + gzip.compress(page)),
                   ('deflate', head(b'deflate') + zlib.compress(page)),
                   ('rawdeflate', head(b'Deflate') + raw.compress(page) + raw.flush())]:
    open(sys.argv[2] + '/' + name, 'wb').write(data)
PY
{ printf 'HTTP/1.1 200 OK\r\nContent-Encoding: br\r\n\r\n'; cat "$page.compressed"; } > "$tmp/br"
for coding in gzip deflate rawdeflate br; do
  rm -f "$tmp/out"
  got=$("$CLI" read-response --out "$tmp/out" "$tmp/$coding" | sed 's/.*"body_sha256":"\([0-9a-f]*\)".*/\1/')
  expect_out "$coding digest" "$(sha "$page")" echo "$got"
  expect_out "$coding --out" "$(sha "$page")" sha "$tmp/out"
done

# The same bytes served from a loopback socket: curl --compressed saves the
# body we decode. The server answers one request per file and then stops.
if command -v curl >/dev/null; then
  files=(gzip deflate rawdeflate br chunked)
  python3 - "$tmp/port" "$wait_bound" "${files[@]/#/$tmp/}" <<'PY' &
import socket, sys
server = socket.socket()
server.bind(("127.0.0.1", 0))
server.listen(4)
server.settimeout(int(sys.argv[2]))
open(sys.argv[1] + ".tmp", "w").write(str(server.getsockname()[1]))
import os; os.rename(sys.argv[1] + ".tmp", sys.argv[1])
for path in sys.argv[3:]:
    conn, _ = server.accept()
    request = b""
    while b"\r\n\r\n" not in request:
        chunk = conn.recv(4096)
        if not chunk:
            break
        request += chunk
    conn.sendall(open(path, "rb").read())
    conn.close()
PY
  server=$!
  wait_for test -s "$tmp/port" || { echo "FAIL the response server did not start"; exit 1; }
  port=$(cat "$tmp/port")
  for f in "${files[@]}"; do
    curl -s --compressed -o "$tmp/curl_$f" "http://127.0.0.1:$port/$f"
    got=$("$CLI" read-response "$tmp/$f" | sed 's/.*"body_sha256":"\([0-9a-f]*\)".*/\1/')
    expect_out "$f as curl decodes it" "$(sha "$tmp/curl_$f")" echo "$got"
  done
  wait $server
fi

err() { "$CLI" read-response "$1" 2>&1 >/dev/null; true; }
printf 'HTTP/1.1 200 OK\r\n' > "$tmp/noterm"
expect_out "no terminator" "no header terminator" err "$tmp/noterm"
printf 'HTTP/1.1 2OO OK\r\n\r\n' > "$tmp/badstatus"
expect_out "bad status" "bad status line HTTP/1.1 2OO OK" err "$tmp/badstatus"
printf 'HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n' > "$tmp/badchunk"
expect_out "bad chunk size" "bad chunk size zz" err "$tmp/badchunk"
printf 'HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\n\r\nthis is not a gzip member' > "$tmp/badgzip"
expect_out "undecodable body" "content decoding gzip: bad gzip header" err "$tmp/badgzip"
expect_fail "exit status" "$CLI" read-response "$tmp/badgzip"
finish
