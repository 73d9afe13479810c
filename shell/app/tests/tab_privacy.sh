#!/usr/bin/env bash
# A page in a tab meets the privacy script and the request filter: its fetch of
# a tracker gets 204, which it writes into its title, and the window is found
# by that title. Tracker URLs here are loopback paths that match a path
# pattern, so nothing leaves the machine even if blocking failed; the server's
# log shows whether any reached it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# No keyring service: nothing may open a prompt over the page.
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
cat >"$work/site/t.html" <<'HTML'
<!doctype html><html><head><title>loading</title>
<style>body { background: url(/facebook.com/tr/bg.png); }</style></head><body><p>privacy</p>
<script>
(async () => {
  const fails = [];
  const pause = (ms) => new Promise((r) => setTimeout(r, ms));
  const r = await fetch('/facebook.com/tr?id=1');
  if (r.statusText !== 'Blocked by Ombrix') fails.push('statusText');
  // Aborted before it was sent: it never settles, and the server sees nothing.
  const xhr = new XMLHttpRequest();
  let settled = false;
  xhr.onloadend = () => { settled = true; };
  xhr.open('GET', '/facebook.com/tr?xhr=1');
  xhr.send();
  const img = document.createElement('img');
  img.src = '/facebook.com/tr?img=1';
  document.body.appendChild(img);
  await pause(200);
  if (settled) fails.push('xhr');
  if (img.hasAttribute('src')) fails.push('img');
  if ('__ombrixCfg' in window) fails.push('cfg');
  for (const k of Object.getOwnPropertyNames(window))
    if (k.startsWith('__ombrix') && k !== '__ombrixPrivacyInstalled') fails.push(k);
  const gl = document.createElement('canvas').getContext('webgl');
  if (gl && gl.getParameter(37445) !== 'Ombrix') fails.push('webgl');
  document.title = fails.length ? 'FAIL ' + fails.join(',') : String(r.status);
  // Two downloads of one name: the second gets a numbered name of its own.
  for (let i = 0; i < 2; i++) {
    const a = document.createElement('a');
    a.href = '/report.pdf';
    a.download = 'report.pdf';
    document.body.appendChild(a);
    a.click();
    await pause(1000);
  }
  // A plain-http address outside the local hosts is refused by https-only.
  await pause(6000);
  location.href = 'http://127.0.0.2:' + location.port + '/up.html';
})();
</script></body></html>
HTML
printf 'up' >"$work/site/up.html"
printf '%%PDF-1.4 report' >"$work/site/report.pdf"
# Downloads go to the Downloads folder the user's directories name.
mkdir -p "$XDG_CONFIG_HOME" "$work/dl"
printf 'XDG_DOWNLOAD_DIR="%s"\n' "$work/dl" >"$XDG_CONFIG_HOME/user-dirs.dirs"
serve_site

start_browser "http://127.0.0.1:$port/t.html"
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "204 - Ombrix Browser" 40
echo "found the window titled 204 - Ombrix Browser"
wait_for_log "DEBUG browser_lib::tabs: tracker request blocked in " 20
wait_for_log "DEBUG browser_lib::tabs: https-only refused a plain-http navigation in " 20
end=$((SECONDS + 20))
until [ -s "$work/dl/report.pdf" ] && [ -s "$work/dl/report (1).pdf" ]; do
  [ $SECONDS -lt $end ] || { ls -la "$work/dl"; fail "the two downloads are not report.pdf and report (1).pdf"; }
  sleep 0.3
done
[ "$(cat "$work/dl/report (1).pdf")" = "%PDF-1.4 report" ] || fail "the second download's content differs"
grep -q "GET /t.html" "$work/server.log" || fail "the page was not fetched over plain http from the loopback host"
if grep -q "/facebook.com/tr" "$work/server.log"; then
  fail "a tracker request reached the server: $(grep /facebook.com/tr "$work/server.log" | head -3)"
fi
grep -q "GET /up.html HTTP" "$work/server.log" && fail "the plain-http navigation was not refused"

close_and_expect_exit_zero
echo "ok"
