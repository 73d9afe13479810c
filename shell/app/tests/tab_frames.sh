#!/usr/bin/env bash
# A page whose iframe navigates stays the tab's page: the title and the
# addresses the tab reports to the chrome are the page's, not the frame's. The frame's navigations to a host the https-only rule refuses
# (127.0.0.2, a loopback address outside the local-host table), set by the
# page, by the frame's own document or by a redirect, go on over https in place: the loopback server sees a TLS handshake on its plain-http
# port and never a plain GET for them, and the tab is not sent away.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
# The tab events go to the log, where the test reads the addresses the tab reported.
export OMBRIX_LOG_TAB_EVENTS=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
cat >"$work/site/t.html" <<'HTML'
<!doctype html><html><head><title>frames page</title></head><body><p>frames</p>
<iframe id="f" src="/a.html"></iframe>
<script>
(async () => {
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const f = document.getElementById('f');
  const loaded = () => new Promise((r) => f.addEventListener('load', r, { once: true }));
  await pause(1500);
  // A plain navigation of the frame, to a local host; the new document then
  // navigates itself to a refused host.
  f.src = '/b.html';
  await pause(3000);
  // The page moves its frame to a refused host.
  const next = loaded();
  f.src = 'http://127.0.0.2:' + location.port + '/d.html';
  await Promise.race([next, pause(4000)]);
  await pause(1000);
  // A local-host address that redirects the frame to a refused host.
  const again = loaded();
  f.src = '/to-e';
  await Promise.race([again, pause(4000)]);
  await pause(1000);
  document.title = 'frames done';
})();
</script></body></html>
HTML
printf '<!doctype html><title>frame a</title>a' >"$work/site/a.html"
cat >"$work/site/b.html" <<'HTML'
<!doctype html><title>frame b</title>b
<script>setTimeout(() => { location.href = 'http://127.0.0.2:' + location.port + '/c.html'; }, 300);</script>
HTML
printf '<!doctype html><title>frame c</title>c' >"$work/site/c.html"
printf '<!doctype html><title>frame d</title>d' >"$work/site/d.html"
printf '<!doctype html><title>frame e</title>e' >"$work/site/e.html"
port=$(free_port)
# One server on 127.0.0.1 and 127.0.0.2 (both loopback), same port; it ends by itself.
timeout 300 python3 - "$port" "$work/site" >"$work/server.log" 2>&1 <<'PY' &
import functools, http.server, sys, threading
port, site = int(sys.argv[1]), sys.argv[2]
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        if self.path != "/to-e":
            return super().do_GET()
        self.send_response(302)
        self.send_header("Location", f"http://127.0.0.2:{port}/e.html")
        self.send_header("Content-Length", "0")
        self.end_headers()
handler = functools.partial(Handler, directory=site)
servers = [http.server.ThreadingHTTPServer((host, port), handler) for host in ("127.0.0.1", "127.0.0.2")]
for s in servers[1:]:
    threading.Thread(target=s.serve_forever, daemon=True).start()
servers[0].serve_forever()
PY
server_pid=$!
wait_for_port "$port"

start_browser "http://127.0.0.1:$port/t.html"
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "frames done - Ombrix Browser" 40
if grep -q '^frame [a-e] ' "$work/titles.txt" 2>/dev/null; then
  fail "a frame's title became the tab's: $(grep '^frame [a-e] ' "$work/titles.txt" | sort -u | head -3)"
fi
for f in b.html to-e; do
  grep -q "GET /$f " "$work/server.log" || fail "the frame did not navigate to /$f"
done
for f in c d e; do
  grep -q "GET /$f.html" "$work/server.log" && fail "the frame's navigation to $f.html went out as plain http"
done
# Python's server logs each TLS ClientHello it cannot read as a bad request
# starting with the handshake record's bytes.
tls=$(grep -c 'x16\\x03' "$work/server.log")
[ "$tls" -ge 3 ] || { sed 's/^/server: /' "$work/server.log"; fail "expected three https attempts on the plain port, saw $tls"; }
grep -q "https-only refused a plain-http navigation in" "$log" && fail "a frame's navigation was refused as the tab's"

# Every address the tab reported is the page's own: the frame's navigations
# are not the tab's.
page="http://127.0.0.1:$port/t.html"
python3 - "$log" "$page" <<'PY' || fail "the tab's reported events are not all its page's"
import json, sys
log, page = sys.argv[1], sys.argv[2]
events = [json.loads(line.split("tab event ", 1)[1]) for line in open(log, errors="replace") if "tab event {" in line]
tabs = {e["tabId"] for e in events if e.get("kind") == "urlChanged" and e.get("url") == page}
if len(tabs) != 1:
    sys.exit(f"tabs that reported the page's address: {sorted(tabs)}")
tab = tabs.pop()
mine = [e for e in events if e.get("tabId") == tab]
wrong = [e for e in mine if (e["kind"] in ("urlChanged", "loadStarted", "loadFinished") and e["url"] != page)
         or (e["kind"] == "titleChanged" and e["title"] not in ("frames page", "frames done"))
         or e["kind"] == "httpsUpgrade"]
if wrong:
    sys.exit(f"events of the frame reported as the tab's: {wrong[:3]}")
titles = [e["title"] for e in mine if e["kind"] == "titleChanged"]
if titles[-1:] != ["frames done"]:
    sys.exit(f"the tab's titles: {titles}")
PY
echo "the tab stayed $page, titled \"frames done\""

close_and_expect_exit_zero
echo "ok"
