#!/bin/bash
# An automation scenario of twenty steps under puppeteer-core against
# `ombrix-engine --cdp-port 0 serve`, over a shop page a loopback server
# serves (its list fetched by the page's own script, a form, a link to a
# second page with a markup handler); every step's result must equal what
# the same script got from Debian's chromium (cdp/automation.chromium.json,
# recorded with `cdp_automation.sh --record`); then playwright-core connects
# over the protocol and reads the page as chromium shows it.
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../../.." && pwd)
command -v node >/dev/null && command -v python3 >/dev/null || exit 77
[ -d "$root/node_modules/puppeteer-core" ] || exit 77
export NODE_PATH=$root/node_modules
work=$(mktemp -d)
web_pid= engine_pid=
cleanup() {
  [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null
  [ -n "$web_pid" ] && kill "$web_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/engine.err" ] && tail -n 20 "$work/engine.err" >&2; exit 1; }
. "$root/scripts/test-ports.sh"
wait_port() {
  for _ in $(seq 100); do (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0; sleep 0.1; done
  return 1
}
web=$(free_port)
python3 -m http.server "$web" --bind 127.0.0.1 --directory "$here/cdp/shop" > "$work/web.log" 2>&1 &
web_pid=$!
wait_port "$web" || fail "the page server did not start"
base="http://127.0.0.1:$web"

if [ "${1:-}" = "--record" ]; then
  node "$here/cdp/automation.js" chromium 0 "$base" > "$here/cdp/automation.chromium.json" || fail "chromium run"
  echo "recorded $here/cdp/automation.chromium.json"
  exit 0
fi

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
node "$here/cdp/automation.js" engine "$port" "$base" > "$work/engine.json" || fail "the scenario did not finish"
python3 - "$work/engine.json" "$here/cdp/automation.chromium.json" <<'PY' || fail "steps differ from chromium's"
import json, sys
ours, theirs = json.load(open(sys.argv[1])), json.load(open(sys.argv[2]))
equal = 0
for (name, got), (_, want) in zip(ours, theirs):
    if got == want:
        equal += 1
    else:
        print("step %s: got %s, chromium %s" % (name, json.dumps(got), json.dumps(want)))
print("%d of %d steps equal to chromium" % (equal, len(theirs)))
sys.exit(0 if equal == len(theirs) and len(ours) == len(theirs) else 1)
PY
# playwright-core's connection over the protocol, the chrome front end's pinned copy.
if [ -d "$root/shell/ui/node_modules/playwright-core" ]; then
  got=$(NODE_PATH=$root/shell/ui/node_modules node "$here/cdp/playwright.js" "$port" "$base") || fail "playwright-core"
  [ "$got" = '["Loopback shop","Shop",3]' ] || fail "playwright-core read $got"
fi
exec 3>&-
echo ok
