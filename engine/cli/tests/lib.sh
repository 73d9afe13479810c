# Helpers for the command-line tests (sourced, not run: it has no test of its own).
fails=0
# expect_out NAME EXPECTED COMMAND...   standard output must equal EXPECTED, status 0
expect_out() {
  local name=$1 expected=$2; shift 2
  local got
  got=$("$@" 2>/dev/null); local rc=$?
  if [ $rc -ne 0 ] || [ "$got" != "$expected" ]; then
    echo "FAIL $name: status $rc, got: $got"; echo "  expected: $expected"; fails=$((fails+1))
  fi
}
# expect_fail NAME COMMAND...   status must be 1 with a message on standard error
expect_fail() {
  local name=$1; shift
  local err
  err=$("$@" 2>&1 >/dev/null); local rc=$?
  if [ $rc -ne 1 ] || [ -z "$err" ]; then
    echo "FAIL $name: status $rc, stderr: $err"; fails=$((fails+1))
  fi
}
# expect_run NAME STDOUT STDERR STATUS ARGS...   `$CLI js ARGS` must print STDOUT and
# STDERR and end with STATUS (the caller's $tmp holds the captured stderr)
expect_run() {
  local name=$1 want_out=$2 want_err=$3 want_rc=$4; shift 4
  local out err rc
  out=$("$CLI" js "$@" 2>"$tmp/err"); rc=$?
  err=$(cat "$tmp/err")
  if [ "$rc" != "$want_rc" ] || [ "$out" != "$want_out" ] || [ "$err" != "$want_err" ]; then
    echo "FAIL $name: status $rc, stdout: $out, stderr: $err"
    echo "  expected: status $want_rc, stdout: $want_out, stderr: $want_err"; fails=$((fails+1))
  fi
}
# expect_test262_list LIST   every run of the test262 files LIST names passes (skipped
# without the shared test data)
expect_test262_list() {
  local data=${TESTDATA_DIR:+$TESTDATA_DIR/test262} out
  [ -n "$data" ] && [ -f "$data/manifest.json" ] || return 0
  if ! out=$(python3 "$SOURCE_DIR/scripts/test262-rates.py" --cli "$CLI" --data "$data" --jobs 2 \
      --list "$1" --require-pass 2>&1); then
    echo "FAIL test262 subset: $out"; fails=$((fails+1))
  fi
}
# wasm_suite_dir   the folder of the shared test data that holds the WebAssembly
# testsuite's scripts (i32.wast and the rest), found by what it holds; empty
# without one
wasm_suite_dir() {
  local found
  [ -n "$TESTDATA_DIR" ] || return 0
  found=$(find "$TESTDATA_DIR" -mindepth 2 -maxdepth 2 -name i32.wast -print -quit 2>/dev/null)
  [ -n "$found" ] && dirname "$found"
  return 0
}
# expect_same_as_node WHAT FILE   FILE's output through ombrix-cli js is
# node's (WHAT names it in the failure); skipped when node is not installed
expect_same_as_node() {
  if ! command -v node >/dev/null 2>&1; then echo "skipped: node is not installed ($1)"; return 0; fi
  local dir
  dir=$(mktemp -d)
  node "$2" >"$dir/node.txt" 2>&1
  "$CLI" js "$2" >"$dir/ours.txt" 2>&1
  if ! diff "$dir/node.txt" "$dir/ours.txt" >"$dir/diff.txt"; then
    echo "FAIL $1 differ from node's (< node, > ours):"; cat "$dir/diff.txt"; fails=$((fails+1))
  fi
  rm -rf "$dir"
}
finish() {
  if [ $fails -ne 0 ]; then echo "$fails failed"; exit 1; fi
  echo "all passed"
}

# Loopback peers of the network tests.
. "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/test-ports.sh"
# How long, in seconds, a test waits for an event it checks (a server's start,
# a reply, a log line) before it calls the event missing. Only a bound against
# a hang: a loaded machine slows the event and never fails it, and a sanitizer
# build (OMBRIX_SANITIZED=1, set by the build) runs several times slower still.
wait_bound=$(( ${OMBRIX_SANITIZED:-0} == 1 ? 600 : 120 ))
# wait_for COMMAND...: runs COMMAND until it succeeds, for at most $wait_bound
# seconds; status 1 if it never does.
wait_for() {
  local deadline=$((SECONDS + wait_bound))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.02
  done
}
# wait_port PORT: waits until 127.0.0.1:PORT accepts; status 1 if it never does.
port_accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
wait_port() { wait_for port_accepts "$1"; }
# wait_lines FILE PATTERN COUNT: waits until COUNT lines of FILE match PATTERN.
lines_match() { [ "$(grep -c -e "$2" "$1" 2>/dev/null)" -ge "$3" ]; }
wait_lines() { wait_for lines_match "$@"; }
# bounded COMMAND...: runs COMMAND, killed after $wait_bound seconds, against a hang.
bounded() { timeout "$wait_bound" "$@"; }
# make_test_pki DIR: a CA (ca.pem) and servers signed by it for a.test, 127.0.0.1
# and ::1 (server.pem/.key ECDSA, rsa.pem/.key RSA), one for b.test only
# (other.pem/.key), and one for a.test from an unknown CA (unknown.pem/.key).
make_test_pki() {
  local d=$1
  ca() {
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout "$d/$1.key" -out "$d/$1.pem" \
      -days 2 -subj "/CN=$2" -addext basicConstraints=critical,CA:TRUE \
      -addext keyUsage=critical,keyCertSign,cRLSign 2>/dev/null
  }
  server() {
    local name=$1 issuer=$2 names=$3; shift 3
    printf 'subjectAltName=%s\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' "$names" > "$d/$name.ext"
    openssl req -new -nodes -keyout "$d/$name.key" -out "$d/$name.csr" -subj "/CN=$name" "$@" 2>/dev/null &&
      openssl x509 -req -in "$d/$name.csr" -CA "$d/$issuer.pem" -CAkey "$d/$issuer.key" -CAcreateserial \
        -days 2 -extfile "$d/$name.ext" -out "$d/$name.pem" 2>/dev/null
  }
  local ec=(-newkey ec -pkeyopt ec_paramgen_curve:P-256)
  ca ca "Ombrix Test CA" && ca unknown-ca "Ombrix Unknown CA" &&
    server server ca "DNS:a.test,IP:127.0.0.1,IP:::1" "${ec[@]}" &&
    server rsa ca "DNS:a.test,IP:127.0.0.1,IP:::1" -newkey rsa:2048 &&
    server unknown unknown-ca "DNS:a.test,IP:127.0.0.1,IP:::1" "${ec[@]}" &&
    server other ca "DNS:b.test" "${ec[@]}"
}

# Starts the loopback loader peer over $tmp/www with its request log in
# $tmp/requests.log; sets port and base and adds its pid to pids.
start_loader_peer() {
  mkdir -p "$tmp/www"
  port=$(free_port)
  /usr/bin/python3 "$SOURCE_DIR/engine/engine-shot/tests/loader_peer.py" "$port" "$tmp/www" "$tmp/requests.log" \
    >/dev/null 2>&1 &
  pids+=($!)
  wait_port "$port" || { echo "FAIL loader peer did not start"; exit 1; }
  base="http://127.0.0.1:$port"
}
