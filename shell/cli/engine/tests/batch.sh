#!/bin/bash
# ombrix-engine batch against pages served from a loopback server: one answer
# line per command in order, the frame's PNG (standard base64) pixel for
# pixel the page that `ombrix-cli render` paints, links and errors exact.
set -u
command -v python3 >/dev/null || exit 77
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
server_pid=
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

mkdir -p "$work/site"
cat > "$work/site/page.html" <<'HTML'
<!doctype html><html><head><link rel="stylesheet" href="page.css"></head>
<body><h1>Bridge page</h1><p>Some text with <a href="/next.html">a link</a> and
<a href="https://example.test/far">another</a>.</p><div class="box"></div></body></html>
HTML
cat > "$work/site/page.css" <<'CSS'
body { margin: 10px; font: 16px sans-serif; }
.box { width: 120px; height: 300px; background: #3366cc; }
CSS

# A loopback server on a free port, stopped by the trap.
python3 - "$work/site" "$work/port" <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
handler.log_message = lambda *a: None
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
open(sys.argv[2] + ".tmp", "w").write(str(server.server_address[1]))
import os; os.rename(sys.argv[2] + ".tmp", sys.argv[2])
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.05; done
[ -s "$work/port" ] || fail "server did not start"
url="http://127.0.0.1:$(cat "$work/port")/page.html"

cat > "$work/batch.jsonl" <<JSONL
{"cmd":"engine_session_click","args":{"x":1,"y":1}}
{"cmd":"engine_session_load_url","args":{"url":"$url","width":800}}

{"cmd":"engine_session_load","args":{"html":"<p>x","css":"","width":1.5}}
{"cmd":"engine_session_nothing"}
{"cmd":"engine_session_load_url","args":{"url":"$url","width":800,"viewportH":120}}
{"cmd":"engine_session_scroll","args":{"y":0,"bandY":100000}}
{"cmd":"engine_session_key","args":{"key":"Shift"}}
{"cmd":"engine_session_devtools_record","args":{"on":true,"clear":false}}
JSONL
"$ENGINE" batch "$work/batch.jsonl" > "$work/out.jsonl" || fail "ombrix-engine exited with $?"
[ "$(wc -l < "$work/out.jsonl")" -eq 8 ] || fail "expected 8 answer lines, got $(wc -l < "$work/out.jsonl")"

python3 - "$work/out.jsonl" "$work" <<'PY' || exit 1
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
def expect(cond, what):
    if not cond:
        print("FAIL:", what, file=sys.stderr); sys.exit(1)
expect(lines[0] == {"error": "no interactive page loaded"}, "no-page click: %r" % lines[0])
frame = lines[1]["ok"]
expect(list(frame) == ["pngBase64", "width", "height", "engine", "links", "videoMs", "pageHeight", "bandY", "unchanged"],
       "frame keys %r" % list(frame))
expect(frame["width"] == 800 and frame["pageHeight"] == frame["height"] and frame["bandY"] == 0, "whole frame")
hrefs = [l["href"] for l in frame["links"]]
expect(sorted(set(hrefs)) == ["http://127.0.0.1:%s/next.html" % open(sys.argv[2] + "/port").read(),
                              "https://example.test/far"], "links %r" % hrefs)
open(sys.argv[2] + "/frame.b64", "w").write(frame["pngBase64"])
expect(lines[2] == {"error": "invalid args `width` for command `engine_session_load`: expected u32, found 1.5"}, "refused width %r" % lines[2])
expect(lines[3] == {"error": "unknown command engine_session_nothing"}, "unknown %r" % lines[3])
band = lines[4]["ok"]
expect(band["height"] == 120 and band["pageHeight"] == frame["height"], "band frame")
clamped = lines[5]["ok"]
expect(clamped["bandY"] == frame["height"] - 120, "clamped band top %r" % clamped["bandY"])
expect(lines[6]["ok"] == {"pngBase64": "", "width": 0, "height": 0, "engine": "Ombrix", "links": [], "videoMs": 0,
                          "pageHeight": 0, "bandY": 0, "unchanged": True}, "bare frame %r" % lines[6])
expect(lines[7] == {"ok": None}, "record %r" % lines[7])
PY

# The same page through the one-shot render: identical pixels.
"$OMBRIX_CLI" render "$url" --width 800 -o "$work/render.png" > /dev/null || fail "ombrix-cli render failed"
engine=$(python3 "$here/png_rgba.py" --base64 "$work/frame.b64") || fail "frame PNG did not decode"
render=$(python3 "$here/png_rgba.py" "$work/render.png") || fail "render PNG did not decode"
[ "$engine" = "$render" ] || fail "frame $engine differs from render $render"
echo "ok: $engine"
