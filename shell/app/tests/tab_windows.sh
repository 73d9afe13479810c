#!/usr/bin/env bash
# The tab and window commands over the real GTK platform, sent through the
# dispatcher as the chrome sends them (tab_window_probe.cpp): a second browser
# window opens; a tab moved into it keeps its page, and its title callback
# reaches that window's chrome, which got "tab-adopted"; script answers come
# back as sorted JSON; muting keeps one observer; form fields and scroll come
# back over a reload; and a 100-pixel block zoomed by 1.5 covers 150 pixels
# of the screen.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
[ -x "${OMBRIX_TAB_PROBE:-}" ] || { echo "skipped: OMBRIX_TAB_PROBE is not built"; exit 77; }
run_in_display "$@"

mkdir -p "$work/site"
printf '%s' '<!doctype html><title>First</title><body style="margin:0;background:#fff"><div style="width:300px;height:200px;background:#ff0000"></div></body>' >"$work/site/first.html"
printf '%s' '<!doctype html><title>Block</title><body style="margin:0;background:#fff"><div style="width:100px;height:100px;background:#00c000"></div></body>' >"$work/site/block.html"
# Fields keep no state of their own over the reload (autocomplete off, no
# scroll restoration), so only the restore brings them back.
cat >"$work/site/form.html" <<'HTML'
<!doctype html><title>Form</title>
<body style="margin:0;height:3000px">
<input id=q autocomplete=off><input name=n autocomplete=off><input type=password id=pw autocomplete=off>
<input type=checkbox id=c autocomplete=off><input autocomplete=off><input type=hidden value=h>
<script>
history.scrollRestoration = 'manual';
window.__events = [];
const note = (e) => window.__events.push(e.type + ' ' + (e.target.id ? '#' + e.target.id : e.target.name || ''));
addEventListener('input', note);
addEventListener('change', note);
</script>
HTML
serve_site

"$OMBRIX_TAB_PROBE" "http://127.0.0.1:$port/" "$work/profile" "$work/done" >"$work/probe.out" 2>"$log" &
app_pid=$!
end=$((SECONDS + 180))
until grep -q '^zoomed$' "$work/probe.out"; do
  kill -0 "$app_pid" 2>/dev/null || { cat "$work/probe.out"; fail "the probe ended before the zoom"; }
  [ $SECONDS -lt $end ] || { cat "$work/probe.out"; fail "the probe did not reach the zoom"; }
  sleep 0.3
done
green_shown() { python3 "$here/screen_check.py" box "$1" 00c000 >"$work/box.txt"; }
screenshot_until 30 green_shown || { cat "$work/probe.out"; fail "no green block appeared"; }
read -r bx by bw bh <"$work/box.txt"
echo "zoomed block at $bx,$by ${bw}x$bh"
touch "$work/done"
status=0
wait "$app_pid" || status=$?
app_pid=
cat "$work/probe.out"
[ "$status" -eq 0 ] || fail "the probe ended with status $status"
[ "$bw" -eq 150 ] && [ "$bh" -eq 150 ] || fail "the zoomed block is ${bw}x$bh, not 150x150"
echo "ok"
