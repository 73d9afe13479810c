#!/usr/bin/env bash
# The chrome's palette in the real window: the default theme's base background
# under the content area and the raised tab strip; the theme chosen in the
# toolbar's menu survives a restart (its local storage lives in the web-view
# profile under the data directory).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

# Median colours of a patch of the content area and of the tab strip's empty end.
colours_are() {
  local content=$1 strip=$2 png=$3
  local c s
  c=$(python3 "$here/screen_check.py" colour "$png" 200 400 400 200) || return 1
  s=$(python3 "$here/screen_check.py" colour "$png" 900 6 300 26) || return 1
  echo "content $c strip $s" >"$work/colours.txt"
  near "$c" "$content" && near "$s" "$strip"
}
# Two RRGGBB texts within 6 per channel (the grain lies over the chrome).
near() {
  python3 -c 'import sys; a, b = bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.argv[2]); sys.exit(0 if all(abs(x - y) <= 6 for x, y in zip(a, b)) else 1)' "$1" "$2"
}
light() { colours_are f0ede6 f7f5f0 "$1"; }
dark() { colours_are 18181b 1e1e22 "$1"; }

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
screenshot_until 30 light || fail "not the default palette: $(cat "$work/colours.txt" 2>/dev/null)"
echo "default palette: $(cat "$work/colours.txt")"

# The toolbar's menu button sits at the right end of the toolbar, 10 px in;
# "Dark" is the second theme choice, in the last row of its menu.
xdotool mousemove 1253 60 click 1
sleep 1
xdotool mousemove 1177 495 click 1
screenshot_until 30 dark || fail "the dark theme did not show: $(cat "$work/colours.txt" 2>/dev/null)"
echo "after the menu: $(cat "$work/colours.txt")"
# Local storage reaches the profile on disk before the window closes.
sleep 2
close_and_expect_exit_zero

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
screenshot_until 30 dark || fail "the theme was not kept across a restart: $(cat "$work/colours.txt" 2>/dev/null)"
echo "after a restart: $(cat "$work/colours.txt")"
[ -d "$work/profile/webview" ] || fail "no web-view profile under the data directory"
close_and_expect_exit_zero
echo "ok"
