#!/usr/bin/env bash
# `ombrix --headless batch`: a loopback page captured into a fresh seal chain
# twice, saved through the (fake) save dialog, replayed through the open
# dialog with the same receipt, refused at a path no dialog answered, and
# refused by the decoder once one byte of the file is flipped.
set -euo pipefail
work=$(mktemp -d)
server_pid=
trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/site" "$work/out"
printf '<link rel=stylesheet href=s.css><p>sealed</p>' > "$work/site/index.html"
printf 'body{margin:0;background:#2060c0}' > "$work/site/s.css"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$work/site" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1',$port),1)" 2>/dev/null && break
  sleep 0.1
done
url="http://127.0.0.1:$port/"
file="$work/out/page.omcap"

# First pass: capture twice, save the second capsule.
python3 - "$url" "$file" > "$work/batch1" <<'PY'
import json, sys
url, path = sys.argv[1], sys.argv[2]
print(json.dumps({"cmd": "capsule_capture", "args": {"url": url, "width": 200}}))
print(json.dumps({"cmd": "capsule_capture", "args": {"url": url, "width": 200}}))
print(json.dumps({"cmd": "plugin:dialog|save", "args": {"options": {"defaultPath": "page.omcap"}}, "choose": [path]}))
PY
"$OMBRIX" --headless --data-dir "$work/profile" --credentials none batch "$work/batch1" > "$work/got1" 2>"$work/err1"
b64=$(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readlines()[1])["ok"]["capsuleB64"])' "$work/got1")
python3 - "$file" "$b64" "$work/out/other.omcap" > "$work/batch2" <<'PY'
import json, sys
path, b64, other = sys.argv[1], sys.argv[2], sys.argv[3]
print(json.dumps({"cmd": "plugin:dialog|save", "args": {"options": {}}, "choose": [path]}))
print(json.dumps({"cmd": "capsule_save", "args": {"path": path, "capsuleB64": b64}}))
print(json.dumps({"cmd": "capsule_save", "args": {"path": other, "capsuleB64": b64}}))
print(json.dumps({"cmd": "plugin:dialog|open", "args": {"options": {"multiple": False}}, "choose": [path]}))
print(json.dumps({"cmd": "capsule_replay_file", "args": {"path": path}}))
print(json.dumps({"cmd": "capsule_replay_file", "args": {"path": "/etc/passwd"}}))
PY
"$OMBRIX" --headless --data-dir "$work/profile" --credentials none batch "$work/batch2" > "$work/got2" 2>"$work/err2"
# One byte flipped: the last byte of the sealed receipt's id.
python3 - "$file" <<'PY'
import sys
b = bytearray(open(sys.argv[1], "rb").read()); b[-1] ^= 1; open(sys.argv[1], "wb").write(b)
PY
printf '%s\n%s\n' \
  "{\"cmd\":\"plugin:dialog|open\",\"args\":{\"options\":{}},\"choose\":[\"$file\"]}" \
  "{\"cmd\":\"capsule_replay_file\",\"args\":{\"path\":\"$file\"}}" > "$work/batch3"
"$OMBRIX" --headless --data-dir "$work/profile" --credentials none batch "$work/batch3" > "$work/got3" 2>"$work/err3"

python3 - "$work" "$url" "$file" <<'PY'
import json, os, sys
work, url, path = sys.argv[1:]
read = lambda n: [json.loads(l) for l in open(os.path.join(work, n))]
g1, g2, g3 = read("got1"), read("got2"), read("got3")
first, second = g1[0]["ok"], g1[1]["ok"]
assert (first["seq"], second["seq"]) == (0, 1), (first["seq"], second["seq"])
assert second["entryUrl"] == url and second["resourceCount"] == 2 and second["width"] == 200, second
assert ("prev " + first["receiptId"]) in second["receiptText"], second["receiptText"]
chain = [json.loads(l) for l in open(os.path.join(work, "profile", "seal-chain.jsonl"))]
assert [r["receipt_id"] for r in chain] == [first["receiptId"], second["receiptId"]], chain
assert g1[2] == {"ok": path}, g1[2]
assert g2[0] == {"ok": path} and g2[1] == {"ok": None}, g2[:2]
assert g2[2] == {"err": "path not chosen in a dialog"}, g2[2]
assert not os.path.exists(os.path.join(work, "out", "other.omcap"))
replay = g2[4]["ok"]
assert replay["verified"] is True and replay["receiptOk"] is True, replay
assert replay["receiptId"] == second["receiptId"] and replay["seq"] == 1, replay
assert g2[5] == {"err": "path not chosen in a dialog"}, g2[5]
assert g3[1] == {"err": "capsule: sealed receipt does not bind its fields"}, g3[1]
assert len(chain) == 2, "replay never touches the chain"
print("capsules: capture, save, replay and the flipped byte as expected")
PY
