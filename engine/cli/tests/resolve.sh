# resolve and shields: CNAME chains from a python3-dnslib responder on loopback
# UDP, addresses from a loopback DNS-over-HTTPS server, and the shields'
# uncloaking over that responder.
. "$(dirname "$0")/lib.sh"
PY=/usr/bin/python3
tmp=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$tmp"' EXIT
dns_port=$(free_port)
$PY - "$dns_port" "$tmp/dns-ready" <<'PY' >/dev/null 2>&1 &
import socket, sys
from dnslib import DNSRecord, RR, QTYPE, CNAME, A
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.bind(("127.0.0.1", int(sys.argv[1])))
open(sys.argv[2], "w").write("bound")
chains = {
    "m.site.test": ["a.test", "b.test"],
    "three.test": ["a3.test", "b3.test", "c3.test"],
    "loop.test": ["x.test", "loop.test"],
    "ten.test": ["t%d.test" % i for i in range(10)],
    "mpix.site.test": ["tracker.example.net"],
}
while True:
    data, peer = sock.recvfrom(1500)
    query = DNSRecord.parse(data)
    name = str(query.q.qname).rstrip(".").lower()
    reply = query.reply()
    if name == "silent.test":
        continue
    owner = name
    for target in chains.get(name, ["spoofed.test"] if name in ("wrongid.test", "qrclear.test", "wrongq.test") else []):
        reply.add_answer(RR(owner, QTYPE.CNAME, rdata=CNAME(target), ttl=60))
        owner = target
    if name == "ptr.test":
        reply.add_answer(RR("ptr.test", QTYPE.CNAME, rdata=CNAME("www.ptr.test"), ttl=60))
        reply.add_answer(RR("www.ptr.test", QTYPE.A, rdata=A("10.0.0.1"), ttl=60))
    if name == "wrongid.test":
        reply.header.id ^= 1
    if name == "qrclear.test":
        reply.header.qr = 0
    if name == "wrongq.test":
        reply.q.qname = "other.test"
    packet = reply.pack()
    if name == "ploop.test":
        # one answer whose owner name is a pointer to itself
        at = len(packet)
        packet = packet[:6] + b"\x00\x01" + packet[8:] + bytes([0xC0 | at >> 8, at & 0xFF])
    sock.sendto(packet, peer)
PY
pids+=($!)
# A UDP query sent before the responder is bound is refused and reads as an
# empty chain: wait for its bind (python starts slowly on a loaded machine).
wait_for test -s "$tmp/dns-ready" || { echo "FAIL the DNS responder did not start"; exit 1; }
server=(--server "127.0.0.1:$dns_port")
expect_out chain "{\"name\":\"m.site.test\",\"cname\":[\"a.test\",\"b.test\"]}" "$CLI" resolve m.site.test "${server[@]}"
expect_out chain3 '{"name":"Three.test","cname":["a3.test","b3.test","c3.test"]}' "$CLI" resolve Three.test "${server[@]}"
expect_out loop '{"name":"loop.test","cname":["x.test","loop.test"]}' "$CLI" resolve loop.test "${server[@]}"
expect_out ten '{"name":"ten.test","cname":["t0.test","t1.test","t2.test","t3.test","t4.test","t5.test","t6.test","t7.test"]}' \
  "$CLI" resolve ten.test "${server[@]}"
expect_out pointer '{"name":"ptr.test","cname":["www.ptr.test"]}' "$CLI" resolve ptr.test "${server[@]}"
for n in ploop.test wrongid.test qrclear.test wrongq.test silent.test 1.2.3.4 a..test; do
  # The resolver's own reply or time-out ends it; the bound only guards against a hang.
  expect_out "empty $n" "{\"name\":\"$n\",\"cname\":[]}" bounded "$CLI" resolve "$n" "${server[@]}"
done
expect_fail "bad server" "$CLI" resolve a.test --server nowhere
expect_fail "no source" "$CLI" resolve a.test

# DNS over HTTPS against a TLS server answering POST /dns-query.
make_test_pki "$tmp" || { echo "FAIL pki"; exit 1; }
doh_port=$(free_port)
$PY - "$doh_port" "$tmp/server.pem" "$tmp/server.key" "$wait_bound" <<'PY' >/dev/null 2>&1 &
import socket, ssl, sys
from dnslib import DNSRecord, RR, QTYPE, A, AAAA, CNAME
ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
ctx.load_cert_chain(sys.argv[2], sys.argv[3])
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", int(sys.argv[1])))
srv.listen(8)
while True:
    conn, _ = srv.accept()
    conn.settimeout(int(sys.argv[4]))
    try:
        s = ctx.wrap_socket(conn, server_side=True)
        data = b""
        while b"\r\n\r\n" not in data:
            data += s.recv(4096)
        head, body = data.split(b"\r\n\r\n", 1)
        length = [int(l.split(b":")[1]) for l in head.split(b"\r\n") if l.lower().startswith(b"content-length")][0]
        while len(body) < length:
            body += s.recv(4096)
        query = DNSRecord.parse(body[:length])
        name = str(query.q.qname).rstrip(".")
        reply = query.reply()
        if name == "v6.test":
            reply.add_answer(RR(name, QTYPE.AAAA, rdata=AAAA("::1"), ttl=60))
        else:
            reply.add_answer(RR(name, QTYPE.CNAME, rdata=CNAME("cdn.test"), ttl=60))
            reply.add_answer(RR("cdn.test", QTYPE.A, rdata=A("10.1.2.3"), ttl=60))
        answer = reply.pack()
        status = b"404 Not Found" if name == "missing.test" else b"200 OK"
        extra = b"junk" if name == "short.test" else b""
        s.sendall(b"HTTP/1.1 " + status + b"\r\nContent-Length: " + str(len(answer)).encode() +
                  b"\r\nConnection: close\r\n\r\n" + answer + extra)
        try:
            s.unwrap()
        except Exception:
            pass
        s.close()
    except Exception:
        conn.close()
PY
pids+=($!)
wait_port "$doh_port" || { echo "FAIL doh server"; exit 1; }
doh=(--doh "a.test=127.0.0.1:$doh_port" --ca "$tmp/ca.pem")
expect_out doh '{"name":"www.doh.test","addresses":["10.1.2.3"]}' "$CLI" resolve www.doh.test "${doh[@]}"
expect_out "doh short" '{"name":"short.test","addresses":["10.1.2.3"]}' "$CLI" resolve short.test "${doh[@]}"
expect_out "doh 404" '{"name":"missing.test","addresses":null}' "$CLI" resolve missing.test "${doh[@]}"
expect_out "doh aaaa" '{"name":"v6.test","addresses":null}' "$CLI" resolve v6.test "${doh[@]}"
expect_out "doh untrusted" '{"name":"www.doh.test","addresses":null}' "$CLI" resolve www.doh.test --doh "a.test=127.0.0.1:$doh_port"

# The shields: a first-party sibling uncloaked to a tracker, the budget and the log cap.
printf '! list\n||tracker.example.net^\n||ads.example.com^$image\n@@||ads.example.com/ok^\n' > "$tmp/filters.txt"
shields() { env -u OMBRIX_NO_UNCLOAK "$CLI" shields --filters "$tmp/filters.txt" --dns "127.0.0.1:$dns_port" "$@"; }
expect_out uncloak '{"url":"https://mpix.site.test/p.png","type":"image","blocked":"||tracker.example.net^ (via CNAME tracker.example.net)"}
{"url":"https://ads.example.com/x","type":"image","blocked":"||ads.example.com^$image"}
{"url":"https://ads.example.com/ok/x.png","type":"image","blocked":null}
{"url":"https://site.test/a.js","type":"script","blocked":null}
{"counts":[2,2],"log":[{"url":"https://mpix.site.test/p.png","rule":"||tracker.example.net^ (via CNAME tracker.example.net)","type":"image"},{"url":"https://ads.example.com/x","rule":"||ads.example.com^$image","type":"image"}]}' \
  shields --page https://site.test/ --accept image/avif https://mpix.site.test/p.png https://ads.example.com/x \
  https://ads.example.com/ok/x.png https://site.test/a.js
expect_out "no uncloak" '{"url":"https://mpix.site.test/p.png","type":"image","blocked":null}
{"counts":[0,1],"log":[]}' \
  env OMBRIX_NO_UNCLOAK= "$CLI" shields --filters "$tmp/filters.txt" --dns "127.0.0.1:$dns_port" --page https://site.test/ \
  https://mpix.site.test/p.png
# Sixteen siblings spend the budget: the seventeenth, a tracker, is not looked up.
urls=()
for i in $(seq 16); do urls+=("https://m$i.site.test/x.png"); done
got=$(shields --page https://site.test/ "${urls[@]}" https://mpix.site.test/p.png | tail -2 | tr '\n' ' ')
want='{"url":"https://mpix.site.test/p.png","type":"image","blocked":null} {"counts":[0,17],"log":[]} '
[ "$got" = "$want" ] || { echo "FAIL budget: $got"; fails=$((fails+1)); }
many=()
for i in $(seq 513); do many+=("https://ads.example.com/$i.png"); done
got=$(shields --page https://site.test/ "${many[@]}" | tail -1 | grep -o '"counts":\[[0-9]*,[0-9]*\]')
[ "$got" = '"counts":[512,0]' ] || { echo "FAIL log cap: $got"; fails=$((fails+1)); }
expect_fail "shields no page" "$CLI" shields --filters "$tmp/filters.txt" https://a.test/
finish
