# tls-probe: one handshake against openssl s_server on loopback, certificates
# made for the run.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
server=
stop_server() { [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null; server=; }
trap 'stop_server; rm -rf "$tmp"' EXIT
make_test_pki "$tmp" || { echo "FAIL making the test certificates"; exit 1; }

# serve CERT KEY S_SERVER_OPTIONS...: starts s_server on a fresh port in $port.
serve() {
  stop_server
  local cert=$1 key=$2; shift 2
  port=$(free_port)
  openssl s_server -quiet -www -accept "127.0.0.1:$port" -cert "$tmp/$cert.pem" -key "$tmp/$key.key" "$@" \
    >/dev/null 2>&1 &
  server=$!
  wait_port "$port" || echo "FAIL s_server did not start: $*"
}
probe() { "$CLI" tls-probe "a.test:$port" --resolve a.test=127.0.0.1 --ca "$tmp/ca.pem" --timeout "$wait_bound" "$@"; }

serve server server -alpn h2
expect_out "alpn h2" '{"alpn":"h2","version":"TLSv1.3","cipher":"TLS_AES_256_GCM_SHA384"}' probe
serve server server -alpn h2,http/1.1
expect_out "resolver offers only http/1.1" '{"alpn":"http/1.1","version":"TLSv1.3","cipher":"TLS_AES_256_GCM_SHA384"}' \
  probe --config doh
serve server server -alpn http/1.1
expect_out "alpn http/1.1" '{"alpn":"http/1.1","version":"TLSv1.3","cipher":"TLS_AES_256_GCM_SHA384"}' probe
expect_out "WebSocket offers none" '{"alpn":"","version":"TLSv1.3","cipher":"TLS_AES_256_GCM_SHA384"}' \
  probe --config ws
serve server server
expect_out "no alpn" '{"alpn":"","version":"TLSv1.3","cipher":"TLS_AES_256_GCM_SHA384"}' probe
expect_out "address name" '{"alpn":"","version":"TLSv1.3","cipher":"TLS_AES_256_GCM_SHA384"}' \
  "$CLI" tls-probe "127.0.0.1:$port" --ca "$tmp/ca.pem"
# The pool's TLS connections: the same server answers a fetch over https.
expect_out "fetch over TLS" "200 https://a.test:$port/" \
  sh -c "\"$CLI\" fetch https://a.test:$port/ --resolve a.test=127.0.0.1 --ca \"$tmp/ca.pem\" | sed 's/{\"status\":\\([0-9]*\\),\"url\":\"\\([^\"]*\\)\".*/\\1 \\2/'"
expect_out "--name" '{"alpn":"","version":"TLSv1.3","cipher":"TLS_AES_256_GCM_SHA384"}' \
  "$CLI" tls-probe "127.0.0.1:$port" --name a.test --ca "$tmp/ca.pem"
serve server server -tls1_2
expect_out "TLS 1.2 ECDSA" '{"alpn":"","version":"TLSv1.2","cipher":"TLS_ECDHE_ECDSA_WITH_AES_256_GCM_SHA384"}' probe
serve rsa rsa -tls1_2
expect_out "TLS 1.2 RSA" '{"alpn":"","version":"TLSv1.2","cipher":"TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384"}' probe

# Failures: the error text on standard error, status 1.
err() { probe "$@" 2>&1 >/dev/null; true; }
expect_prefix() {
  local name=$1 prefix=$2; shift 2
  local got; got=$("$@")
  case "$got" in "$prefix"*) ;; *) echo "FAIL $name: got: $got"; fails=$((fails+1)) ;; esac
}
serve server server
expect_fail "no test root" "$CLI" tls-probe "a.test:$port" --resolve a.test=127.0.0.1
expect_out "no test root: text" "tls handshake: certificate verify failed: unable to get local issuer certificate" \
  sh -c "\"$CLI\" tls-probe a.test:$port --resolve a.test=127.0.0.1 2>&1; true"
serve unknown unknown
expect_out "unknown root" "tls handshake: certificate verify failed: unable to get local issuer certificate" err
serve other other
expect_out "wrong name" "tls handshake: certificate verify failed: hostname mismatch" err
serve rsa rsa -tls1_1 -cipher DEFAULT@SECLEVEL=0
expect_prefix "TLS 1.1" "tls handshake: " err
expect_fail "TLS 1.1 status" probe
serve server server -groups ffdhe2048
expect_prefix "ffdhe2048 only" "tls handshake: " err
expect_out "bad server name" "bad server name: a b" \
  sh -c "\"$CLI\" tls-probe 127.0.0.1:$port --name 'a b' 2>&1; true"
stop_server
expect_prefix "nobody listening" "connect a.test:$port: " err
finish
