#!/bin/bash
# The DevTools-protocol server of `ombrix-engine --cdp-port 0 serve` driven
# by real clients (the ws client, puppeteer-core, chrome-remote-interface)
# against a page that loopback nginx serves with two sheets and two images.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
command -v node >/dev/null && command -v python3 >/dev/null && [ -x /usr/sbin/nginx ] || exit 77
[ -d "$root/node_modules/puppeteer-core" ] && [ -d "$root/node_modules/chrome-remote-interface" ] || exit 77
export NODE_PATH=$root/node_modules
work=$(mktemp -d)
nginx_pid= engine_pid=
cleanup() {
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/engine.err" ] && cat "$work/engine.err" >&2; exit 1; }
. "$root/scripts/test-ports.sh"
wait_port() {
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.1; done
  return 1
}

mkdir -p "$work/www"
python3 - "$work/www" <<'PY'
import struct, sys, zlib
def png(path, w, h, rgb):
    raw = b"".join(b"\x00" + bytes(rgb) * w for _ in range(h))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    open(path, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
png(sys.argv[1] + "/one.png", 40, 30, (200, 30, 30))
png(sys.argv[1] + "/two.png", 20, 50, (30, 30, 200))
PY
cat > "$work/www/page.html" <<'HTML'
<!doctype html>
<html><head><title>  Ombrix
 test page </title>
<link rel="stylesheet" href="a.css"><link rel="stylesheet" href="b.css"></head>
<body><h1>Hello from nginx</h1><p>Two images: <img src="one.png"> <img src="two.png"></p></body></html>
HTML
printf 'h1 { color: #0a6; font-size: 40px }\n' > "$work/www/a.css"
printf 'body { background: #ffe; margin: 20px }\n' > "$work/www/b.css"

web=$(free_port)
cat > "$work/nginx.conf" <<CONF
daemon off; master_process off; worker_processes 1; pid $work/nginx.pid;
error_log $work/error.log;
events { worker_connections 64; }
http {
  types { text/html html; text/css css; image/png png; }
  access_log off;
  client_body_temp_path $work; proxy_temp_path $work; fastcgi_temp_path $work; uwsgi_temp_path $work; scgi_temp_path $work;
  server { listen 127.0.0.1:$web; root $work/www; }
}
CONF
/usr/sbin/nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" >/dev/null 2>&1 &
nginx_pid=$!
wait_port "$web" || fail "nginx did not start"
url="http://127.0.0.1:$web/page.html"

# The server runs while its standard input stays open.
mkfifo "$work/stdin"
OMBRIX_NO_GPU=1 "$ENGINE" --cdp-port 0 serve < "$work/stdin" 2> "$work/engine.err" &
engine_pid=$!
exec 3> "$work/stdin"
port=
for _ in $(seq 100); do
  port=$(sed -n 's|^engine: CDP ws transport on ws://127.0.0.1:\([0-9]*\)/devtools/page/ombrix$|\1|p' "$work/engine.err")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] && [ "$port" != 0 ] || fail "no transport line naming the picked port"

node "$here/cdp/wire.js" "$port" || fail "wire rules"

node "$here/cdp/puppeteer.js" "$port" "$url" "$work/shot.png" > "$work/pp.json" || fail "puppeteer-core"
python3 - "$work/pp.json" <<'PY' || fail "puppeteer-core answers"
import json, sys
got = json.load(open(sys.argv[1]))
want = {"pages": 1, "status": 200, "title": "Ombrix test page", "sum": 5, "heading": "Hello from nginx"}
if got != want:
    print("got", got, "want", want, file=sys.stderr); sys.exit(1)
PY
"$OMBRIX_CLI" render "$url" --width 800 --height 600 -o "$work/render.png" >/dev/null || fail "ombrix-cli render"
shot=$(python3 "$here/png_rgba.py" "$work/shot.png") || fail "screenshot is not a PNG"
render=$(python3 "$here/png_rgba.py" "$work/render.png") || fail "render PNG did not decode"
[ "$shot" = "$render" ] || fail "screenshot $shot, render $render"
case $shot in 800x600\ *) ;; *) fail "screenshot size $shot" ;; esac

node "$here/cdp/network.js" "$port" "$url" > "$work/net.json" || fail "chrome-remote-interface"
python3 - "$work/net.json" "$url" <<'PY' || fail "network events"
import json, sys
got = json.load(open(sys.argv[1]))
base = sys.argv[2].rsplit("/", 1)[0] + "/"
reqs = got["requests"]
def fail(what):
    print(what, json.dumps(got), file=sys.stderr); sys.exit(1)
if not reqs or reqs[0] != {"id": got["loaderId"], "type": "Document", "url": sys.argv[2], "finished": True}:
    fail("document request first, with the loader id")
rest = sorted((r["type"], r["url"]) for r in reqs[1:])
if rest != [("Image", base + "one.png"), ("Image", base + "two.png"),
            ("Stylesheet", base + "a.css"), ("Stylesheet", base + "b.css")]:
    fail("sub-resources")
if not all(r["finished"] for r in reqs) or len({r["id"] for r in reqs}) != len(reqs):
    fail("each request finished, ids distinct")
if got["title"] != "Ombrix test page":
    fail("title")
PY

# Closing standard input stops the server.
exec 3>&-
for _ in $(seq 100); do kill -0 "$engine_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$engine_pid" 2>/dev/null && fail "server still running after its input closed"
engine_pid=
echo ok
