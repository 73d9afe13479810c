#!/usr/bin/env bash
# `ombrix --headless batch` with fetch_feed and fetch_feeds against a loopback
# server of feed files, compared with an independent model on Python's
# standard library (feed_model.py). Also the usage report's POST body and the
# version check's defaults through the same batch, and the real 12-second
# time-out on a server that stalls.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
peer_script=$here/../../src/host/tests/service_peer.py
work=$(mktemp -d)
peer_pid=
cleanup() {
  [ -n "$peer_pid" ] && kill "$peer_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/www"
cp "$here"/feeds/* "$work/www/"
echo '{}' > "$work/www/version.json"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 "$peer_script" "$port" "$work/www" &
peer_pid=$!
for _ in $(seq 100); do
  python3 -c "import socket; socket.create_connection(('127.0.0.1',$port),0.2)" 2>/dev/null && break
  sleep 0.1
done
base=http://127.0.0.1:$port
names=(news.rss science.rdf video.atom blog.json)

lines=()
urls=()
for n in "${names[@]}"; do
  lines+=("{\"cmd\":\"fetch_feed\",\"args\":{\"url\":\"$base/files/$n\"}}")
  urls+=("\"$base/files/$n\"")
done
lines+=("{\"cmd\":\"fetch_feeds\",\"args\":{\"urls\":[$(IFS=,; echo "${urls[*]}")]}}")
printf '%s\n' "${lines[@]}" > "$work/batch"
OMBRIX_SERVICE_BASE=$base "$OMBRIX" --headless batch "$work/batch" > "$work/got.raw"
python3 - "$work/got.raw" > "$work/got" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    answer = json.loads(line)
    if "ok" not in answer:
        raise SystemExit("command failed: " + line)
    print(json.dumps(answer["ok"], sort_keys=True))
PY
python3 "$here/feed_model.py" "$base" "$work/www" "${names[@]}" > "$work/want"
if ! diff -u "$work/want" "$work/got"; then
  echo "FAIL: the feed commands differ from the model" >&2; exit 1
fi

# The usage report: compact JSON with sorted keys; the version check's defaults.
printf '%s\n' '{"cmd":"report_browser_stats","args":{"payload":{"b":[1,{"d":null,"c":true}],"a":"x"}}}' \
  '{"cmd":"check_browser_update"}' '{"cmd":"report_browser_stats","args":{}}' \
  '{"cmd":"fetch_feed","args":{"url":"'"$base"'/to-file"}}' '{"cmd":"tab_memory"}' > "$work/batch2"
OMBRIX_SERVICE_BASE=$base "$OMBRIX" --headless batch "$work/batch2" > "$work/got2"
python3 - "$work/got2" "$work/www/track.log" "$base" <<'PY'
import json, sys
got = [json.loads(l) for l in open(sys.argv[1])]
track = [json.loads(l) for l in open(sys.argv[2])]
base = sys.argv[3]
assert got[0] == {"ok": None}, got[0]
assert track[0]["body"] == '{"a":"x","b":[1,{"c":true,"d":null}]}', track[0]
assert track[0]["type"] == "application/json", track[0]
assert got[1] == {"ok": {"version": "", "notes": "", "url": base + "/browser/", "macos": "", "windows": ""}}, got[1]
assert got[2] == {"err": "invalid args `payload` for command `report_browser_stats`: command report_browser_stats missing required key payload"}, got[2]
assert got[3]["ok"]["error"].startswith("fetch failed: "), got[3]
assert got[4] == {"ok": []}, got[4]
PY

# The real time-out: a server that sends its head and then nothing.
start=$(date +%s)
echo '{"cmd":"fetch_feed","args":{"url":"'"$base"'/stall/20"}}' | "$OMBRIX" --headless batch - > "$work/got3"
took=$(( $(date +%s) - start ))
grep -q '"error":"read failed: Timeout was reached' "$work/got3" || { cat "$work/got3"; echo "FAIL: no time-out" >&2; exit 1; }
if [ "$took" -lt 11 ] || [ "$took" -gt 16 ]; then echo "FAIL: time-out after ${took}s" >&2; exit 1; fi
echo "headless feeds: ok (time-out after ${took}s)"
