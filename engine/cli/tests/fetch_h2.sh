# fetch over HTTP/2: loopback nghttpd and nginx over TLS from a test CA, and
# scripted python3-h2 servers for resets, GOAWAY, header blocks, trailers,
# flow control both ways and a silent server.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
make_test_pki "$tmp" || { echo "FAIL test PKI"; exit 1; }
PY=/usr/bin/python3
peer_script="$(dirname "$0")/h2_peer.py"
fetch() { "$CLI" fetch --ca "$tmp/ca.pem" --resolve a.test=127.0.0.1 "$@"; }
# Each response line as: status, the header names, the body length; an error
# text as it is.
brief() {
  "$PY" -c '
import json, sys
for line in sys.stdin:
    if not line.startswith("{"):
        print(line.rstrip("\n")); continue
    r = json.loads(line)
    print(r["status"], " ".join(h[0] for h in r["headers"]), r["body_bytes"])'
}
fetch_brief() {
  fetch "$@" 2>"$tmp/stderr" | brief
  cat "$tmp/stderr"
}
in_log() { grep "$1" "$2"; true; }

# start_h2_peer LOG [INITIAL_WINDOW_SIZE]: sets $port
start_h2_peer() {
  port=$(free_port)
  "$PY" "$peer_script" "$port" "$tmp/server.pem" "$tmp/server.key" "$1" ${2:+"$2"} >/dev/null 2>&1 &
  pids+=($!)
  wait_port "$port" || { echo "FAIL h2 peer did not start"; exit 1; }
}

start_h2_peer "$tmp/peer.log"
base="https://a.test:$port"
log=$tmp/peer.log
expect_out "a response over h2" "200 content-type content-length 11" fetch_brief "$base/one"
expect_out "trace" "[h2] a.test:$port negotiated h2" sh -c "OMBRIX_H2_TRACE= '$CLI' fetch --ca '$tmp/ca.pem' \
  --resolve a.test=127.0.0.1 $base/two 2>&1 >/dev/null"
expect_out "settings and ping acknowledged byte for byte" "settings ack True
ping ack ok" sh -c "grep -m2 -e '^settings ack' -e '^ping ack' '$log'"
expect_out "103 before 200, the final block over HEADERS and CONTINUATION" "200 link x-long content-length 0" \
  fetch_brief "$base/informational"
expect_out "trailers" "200 content-type x-checksum content-length 14" fetch_brief "$base/trailers"
: > "$log"
expect_out "1 MiB and a byte" "200 content-length 1048577" fetch_brief "$base/big"
expect_out "WINDOW_UPDATE after 1 MiB, stream then connection" "window update 1 1048576
window update 0 1048576" in_log '^window update [0-9]* 1048576' "$log"
: > "$log"
expect_out "a header over 16,384 bytes" "200 content-type content-length 18" \
  fetch_brief "$base/big-header" --method GET --header "X-Big: $(head -c 20000 /dev/zero | tr '\0' h)"
expect_out "its server saw it whole" "stream 1 GET /big-header big=20000" in_log '^stream' "$log"
expect_out "RST_STREAM 8 fails only its request" "200 content-type content-length 10
200 content-type content-length 10
h2 mux: stream reset (error 8)" fetch_brief "$base/ok" "$base/ok" "$base/reset" --parallel 2
expect_out "GOAWAY" "200 content-type content-length 10
h2 mux: server sent GOAWAY" fetch_brief "$base/ok" "$base/goaway"
expect_out "the client turned push off" "client enable_push 0" sh -c "grep -m1 '^client enable_push' '$log'"
expect_out "PUSH_PROMISE is a connection error" "h2 mux: PUSH_PROMISE with push disabled" fetch_brief "$base/push"
expect_out "a size update after a field is a compression error" "hpack: table size update after a field" \
  fetch_brief "$base/late-size-update"
wait_lines "$log" '^client goaway' 2
expect_out "the server was told: PROTOCOL_ERROR, then COMPRESSION_ERROR" "client goaway 1
client goaway 9" in_log '^client goaway' "$log"

# Three requests on one connection; its GOAWAY names the first: the other two
# were not processed and go again, each once, on a new connection.
start_h2_peer "$tmp/goaway.log"
expect_out "streams above GOAWAY's last stream id are retried" "200 content-type content-length 10
200 content-type content-length 12
200 content-type content-length 12
200 content-type content-length 12" fetch_brief "https://a.test:$port/ok" "https://a.test:$port/hold" \
  "https://a.test:$port/hold" "https://a.test:$port/hold" --parallel 3
expect_out "GOAWAY named the lowest" "goaway last 3 of 3 5 7" in_log '^goaway' "$tmp/goaway.log"
expect_out "five /hold streams in all" "5" sh -c "grep -c 'GET /hold' '$tmp/goaway.log'"
: > "$log"
started=$(date +%s)
expect_out "a silent server" "h2 mux: request timed out" fetch_brief "$base/silent" --timeout 1
elapsed=$(( $(date +%s) - started ))
# The 1 s time-out, not the 20 s silence limit, ended it (loose: sanitizer
# builds on a loaded machine start slowly).
[ "$elapsed" -lt 15 ] || { echo "FAIL the silent server took ${elapsed}s"; fails=$((fails+1)); }
wait_lines "$log" '^reset' 1
expect_out "its stream was cancelled" "reset 1 8" in_log '^reset' "$log"

# A 200 KB body against INITIAL_WINDOW_SIZE 1,000: the server echoes its digest.
start_h2_peer "$tmp/small-window.log" 1000
head -c 200000 /dev/urandom > "$tmp/upload"
sha=$(sha256sum < "$tmp/upload" | cut -d' ' -f1)
fetch "https://a.test:$port/upload" --method POST --body "$tmp/upload" --out "$tmp/echo" >/dev/null 2>&1
expect_out "a 200 KB POST against a 1,000-byte window" "$sha" cat "$tmp/echo"
expect_out "within the server's windows" "" in_log '^error' "$tmp/small-window.log"

# 51 URLs, the last 50 in parallel: one connection, streams 1, 3, ... 101.
urls=()
mkdir -p "$tmp/www" && echo "a file" > "$tmp/www/file"
count_ok() { fetch "$@" | grep -c '"status":200'; }
port=$(free_port)
for i in $(seq 0 50); do urls+=("https://a.test:$port/file"); done
stdbuf -oL nghttpd -v -a 127.0.0.1 -d "$tmp/www" "$port" "$tmp/server.key" "$tmp/server.pem" > "$tmp/nghttpd.log" 2>&1 &
pids+=($!)
wait_port "$port" || { echo "FAIL nghttpd did not start"; exit 1; }
expect_out "51 fetches from nghttpd" "51" count_ok "${urls[@]}" --parallel 50
wait_lines "$tmp/nghttpd.log" 'recv HEADERS frame' 51
nghttpd_connections() { grep 'recv HEADERS frame' "$tmp/nghttpd.log" | grep -o '^\[id=[0-9]*\]' | sort -u | wc -l; }
nghttpd_streams() {
  grep -o 'recv HEADERS frame <[^>]*stream_id=[0-9]*' "$tmp/nghttpd.log" | sed 's/.*stream_id=//' | sort -n | xargs
}
expect_out "one connection to nghttpd" "1" nghttpd_connections
expect_out "streams 1 to 101" "$(seq 1 2 101 | xargs)" nghttpd_streams

port=$(free_port)
urls=()
for i in $(seq 0 50); do urls+=("https://a.test:$port/file"); done
cat > "$tmp/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1; pid $tmp/nginx.pid;
error_log $tmp/nginx-error.log;
events { worker_connections 256; }
http {
  log_format conn '\$connection \$server_protocol';
  access_log $tmp/access.log conn;
  client_body_temp_path $tmp; proxy_temp_path $tmp; fastcgi_temp_path $tmp; uwsgi_temp_path $tmp; scgi_temp_path $tmp;
  server { listen 127.0.0.1:$port ssl http2; root $tmp/www;
    ssl_certificate $tmp/server.pem; ssl_certificate_key $tmp/server.key; }
}
CONF
/usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf" -e "$tmp/nginx-error.log" >/dev/null 2>&1 &
pids+=($!)
wait_port "$port" || { echo "FAIL nginx did not start"; exit 1; }
expect_out "51 fetches from nginx" "51" count_ok "${urls[@]}" --parallel 50
wait_lines "$tmp/access.log" 'HTTP/2.0' 51
nginx_connections() { cut -d' ' -f1 "$tmp/access.log" | sort -u | wc -l; }
expect_out "one HTTP/2 connection to nginx" "1" nginx_connections
expect_out "all of them over HTTP/2" "51 HTTP/2.0" sh -c "cut -d' ' -f2- '$tmp/access.log' | uniq -c | sed 's/^ *//'"
finish
