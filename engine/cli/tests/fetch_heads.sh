# fetch's request heads against curl's: both send the same URLs to loopback
# nginx (plain, and TLS from a test CA), which logs the request line, Host and
# body length of each; ombrix's own lines are checked beside them.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
server=
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$tmp"' EXIT
make_test_pki "$tmp" || { echo "FAIL test PKI"; exit 1; }
mkdir -p "$tmp/www"
plain=$(free_port)
secure=$(free_port)
cat > "$tmp/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1; pid $tmp/nginx.pid;
error_log $tmp/error.log;
events { worker_connections 64; }
http {
  log_format heads '\$request|\$http_host|\$content_length|\$http_user_agent|\$http_accept_encoding|\$http_connection';
  access_log $tmp/access.log heads;
  client_body_temp_path $tmp; proxy_temp_path $tmp; fastcgi_temp_path $tmp; uwsgi_temp_path $tmp; scgi_temp_path $tmp;
  server { listen 127.0.0.1:$plain; location / { return 200 "ok\n"; } }
  server { listen 127.0.0.1:$secure ssl; location / { return 200 "ok\n"; }
    ssl_certificate $tmp/server.pem; ssl_certificate_key $tmp/server.key; }
}
CONF
/usr/sbin/nginx -p "$tmp" -c "$tmp/nginx.conf" -e "$tmp/error.log" >/dev/null 2>&1 &
server=$!
wait_port "$plain" && wait_port "$secure" || { echo "FAIL nginx did not start"; exit 1; }
printf 'posted body' > "$tmp/body"

# The request line, Host and body length nginx logged last. nginx writes a
# request's line once it has sent the response, which may be after the client
# has read it and ended: each read waits (at most 2 s) for the new line.
logged() { if [ -f "$tmp/access.log" ]; then wc -l < "$tmp/access.log"; else echo 0; fi; }
wait_logged() {
  local before=$1 i=0
  while [ "$(logged)" -le "$before" ] && [ $i -lt 100 ]; do sleep 0.02; i=$((i + 1)); done
}
last_head() { tail -1 "$tmp/access.log" | cut -d'|' -f1-3; }
ours() {
  local before
  before=$(logged)
  "$CLI" fetch --ca "$tmp/ca.pem" --resolve a.test=127.0.0.1 "$@" >/dev/null 2>&1
  wait_logged "$before"
  last_head
}
theirs() {
  local before
  before=$(logged)
  curl -s --http1.1 --cacert "$tmp/ca.pem" --resolve "a.test:$plain:127.0.0.1" --resolve "a.test:$secure:127.0.0.1" \
    -o /dev/null "$@"
  wait_logged "$before"
  last_head
}
same_head() {
  local name=$1 url=$2; shift 2
  local want
  want=$(theirs "$url" "$@")
  expect_out "$name" "$want" ours "$url"
}
for url in "http://a.test:$plain/plain" "http://a.test:$plain/a/./b/../c?x=1&y=%20z#frag" \
           "https://a.test:$secure/" "https://a.test:$secure/secure?q" "http://127.0.0.1:$plain/by-address"; do
  same_head "GET $url" "$url"
done
want=$(theirs "http://a.test:$plain/form" --data-binary "@$tmp/body")
expect_out "POST with a body" "$want" ours "http://a.test:$plain/form" --method POST --body "$tmp/body"
want=$(theirs "https://a.test:$secure/head" -I)
expect_out "HEAD" "$want" ours "https://a.test:$secure/head" --method HEAD
ua="Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0.0.0 Safari/537.36"
expect_out "our own lines" "$ua|gzip, deflate, br|keep-alive" sh -c "tail -1 '$tmp/access.log' | cut -d'|' -f4-6"
finish
