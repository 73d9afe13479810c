#!/usr/bin/env bash
# The DOM the DevTools panel lists (`engine_session_inspect` of the live
# session, through `ombrix --headless batch`) against `DOM.getDocument` of the
# DevTools-protocol server (`ombrix-engine --cdp-port 0 serve`, driven by
# chrome-remote-interface) for the same loopback page: the same elements in
# the same order.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
engine=$(dirname "$OMBRIX")/ombrix-engine
command -v node >/dev/null && [ -x "$engine" ] && [ -d "$root/node_modules/chrome-remote-interface" ] || exit 77
export NODE_PATH=$root/node_modules
work=$(mktemp -d)
server_pid= engine_pid=
cleanup() {
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/engine.err" ] && cat "$work/engine.err" >&2; exit 1; }

mkdir -p "$work/www"
cat > "$work/www/index.html" <<'HTML'
<!doctype html>
<html><head><title>DOM check</title><style>p{margin:4px}</style></head>
<body><div id="main" class="a b"><h1>Head</h1><p>One <b>two</b> <i>three</i></p>
<ul><li>x</li><li>y<span>z</span></li></ul></div><script>document.body.appendChild(document.createElement('footer'))</script></body></html>
HTML
web=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
python3 -m http.server "$web" --bind 127.0.0.1 --directory "$work/www" >/dev/null 2>&1 &
server_pid=$!
for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$web") 2>/dev/null && break; sleep 0.1; done
url="http://127.0.0.1:$web/"

mkfifo "$work/stdin"
OMBRIX_NO_GPU=1 "$engine" --cdp-port 0 serve < "$work/stdin" 2> "$work/engine.err" &
engine_pid=$!
exec 3> "$work/stdin"
port=
for _ in $(seq 100); do
  port=$(sed -n 's|^engine: CDP ws transport on ws://127.0.0.1:\([0-9]*\)/devtools/page/ombrix$|\1|p' "$work/engine.err")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] && [ "$port" != 0 ] || fail "no transport line naming the picked port"
node "$here/cdp/dom_document.js" "$port" "$url" > "$work/cdp.json" || fail "chrome-remote-interface"

printf '%s\n%s\n' "{\"cmd\":\"engine_session_load_url\",\"args\":{\"url\":\"$url\",\"width\":800}}" \
  '{"cmd":"engine_session_inspect","args":{}}' > "$work/batch"
OMBRIX_NO_GPU=1 "$OMBRIX" --headless --data-dir "$work/profile" --credentials none batch "$work/batch" \
  > "$work/got" 2> "$work/batch.err" || fail "headless batch"
python3 - "$work/cdp.json" "$work/got" <<'PY' || fail "the panel's DOM differs from DOM.getDocument"
import json, sys
cdp = json.load(open(sys.argv[1]))
answers = [json.loads(l) for l in open(sys.argv[2])]
page = json.loads(answers[1]["ok"])
by_id = {n["id"]: n for n in page["nodes"]}
root = next(n for n in page["nodes"] if n["parent"] is None)
tags, stack = [], [root]
while stack:
    n = stack.pop()
    if n["tag"] not in ("#text", "#comment", "#document", "#doctype", "!doctype"): tags.append(n["tag"].lower())
    stack.extend(by_id[c] for c in reversed(n["children"]) if c in by_id)
if tags != cdp:
    print("panel", tags, "\nserver", cdp, file=sys.stderr); sys.exit(1)
print("devtools dom: %d elements agree" % len(tags))
PY
