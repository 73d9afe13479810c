# ws: texts through a python3-websockets echo server over ws and wss (test CA),
# and a raw socket server for the handshake and frame edge cases.
. "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
make_test_pki "$tmp" || { echo "FAIL pki"; exit 1; }
ws_port=$(free_port)
wss_port=$(free_port)
$PY - "$ws_port" "$wss_port" "$tmp/server.pem" "$tmp/server.key" <<'PY' >/dev/null 2>&1 &
import asyncio, ssl, sys
import websockets
async def echo(ws, path=None):
    async for message in ws:
        await ws.send(message)
async def main():
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(sys.argv[3], sys.argv[4])
    async with websockets.serve(echo, "127.0.0.1", int(sys.argv[1]), max_size=None), \
               websockets.serve(echo, "127.0.0.1", int(sys.argv[2]), ssl=ctx, max_size=None):
        await asyncio.Future()
asyncio.run(main())
PY
pids+=($!)
wait_port "$ws_port" && wait_port "$wss_port" || { echo "FAIL echo server"; exit 1; }
for n in 0 125 126 65535 65536 1000000; do
  head -c "$n" /dev/zero | tr '\0' 'x' > "$tmp/t$n"
done
want=$(for n in 0 125 126 65535 65536 1000000; do printf '{"text":"%s"}\n' "$(cat "$tmp/t$n")"; done; echo '{"end":"timeout"}')
files=()
for n in 0 125 126 65535 65536 1000000; do files+=(--send-file "$tmp/t$n"); done
expect_out "ws echo" "$want" "$CLI" ws "ws://127.0.0.1:$ws_port/" "${files[@]}"
expect_out "wss echo" "$want" "$CLI" ws "wss://a.test:$wss_port/" --resolve a.test=127.0.0.1 --ca "$tmp/ca.pem" "${files[@]}"
expect_out "send" '{"text":"hi"}
{"text":"there"}
{"end":"timeout"}' "$CLI" ws "ws://127.0.0.1:$ws_port/x?y" --send hi --send there
expect_fail "wss untrusted" "$CLI" ws "wss://a.test:$wss_port/" --resolve a.test=127.0.0.1

# A raw server: one scenario per connection, in order; it logs each key.
raw_port=$(free_port)
$PY - "$raw_port" "$tmp/keys" <<'PY' >/dev/null 2>&1 &
import base64, hashlib, socket, struct, sys, time
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", int(sys.argv[1])))
srv.listen(8)
def frame(op, payload):
    n = len(payload)
    head = bytes([0x80 | op]) + (bytes([n]) if n < 126 else bytes([126]) + struct.pack(">H", n))
    return head + payload
scenarios = ["together", "skips", "status200", "badaccept", "huge", "keys", "keys"]
while scenarios:
    conn, _ = srv.accept()
    data = b""
    while b"\r\n\r\n" not in data:
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    if b"\r\n\r\n" not in data:
        conn.close()
        continue
    scenario = scenarios.pop(0)
    key = [l.split(b": ")[1] for l in data.split(b"\r\n") if l.lower().startswith(b"sec-websocket-key")][0]
    open(sys.argv[2], "a").write(key.decode() + "\n")
    accept = base64.b64encode(hashlib.sha1(key + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
    if scenario == "badaccept":
        accept = base64.b64encode(b"x" * 20)
    status = b"200 OK" if scenario == "status200" else b"101 Switching Protocols"
    head = b"HTTP/1.1 " + status + b"\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " + accept + b"\r\n\r\n"
    body = b""
    if scenario == "together":
        body = frame(1, b"first")
    elif scenario == "skips":
        body = frame(9, b"ping") + frame(2, b"\x00\x01") + frame(1, b"after") + frame(8, b"")
    elif scenario == "huge":
        body = bytes([0x81, 127]) + struct.pack(">Q", 1 << 63)
    conn.sendall(head + body)
    time.sleep(0.3)
    conn.close()
PY
pids+=($!)
wait_port "$raw_port" || { echo "FAIL raw server"; exit 1; }
# wait_port's probe was the first connection: it sent no head and was skipped.
raw="ws://127.0.0.1:$raw_port/"
expect_out together '{"text":"first"}
{"end":"timeout"}' "$CLI" ws "$raw" --expect 1
expect_out skips '{"text":"after"}
{"end":"closed"}' "$CLI" ws "$raw" --expect 5
expect_fail status200 "$CLI" ws "$raw"
expect_fail badaccept "$CLI" ws "$raw"
expect_out huge '{"end":"closed"}' bounded "$CLI" ws "$raw" --expect 1
"$CLI" ws "$raw" --expect 0 >/dev/null 2>&1
"$CLI" ws "$raw" --expect 0 >/dev/null 2>&1
keys=$(sort "$tmp/keys" | uniq | wc -l)
total=$(wc -l < "$tmp/keys")
[ "$keys" = "$total" ] && [ "$total" -ge 6 ] || { echo "FAIL keys: $keys distinct of $total"; fails=$((fails+1)); }
finish
