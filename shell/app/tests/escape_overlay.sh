#!/usr/bin/env bash
# Escape while an overlay is open: the command palette, opened with Ctrl+K
# from a page's web view (which keeps its own keys), asks the shell to
# capture Escape system-wide; a press of Escape then comes back to the chrome
# as "ombrix:escape" and the palette closes on the screen.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
printf '%s' '<!doctype html><title>Red page</title><body style="margin:0;background:#fff"><div style="width:300px;height:200px;background:#ff0000"></div></body>' >"$work/site/red.html"
serve_site

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 60
wait_for_window_title "New Tab - Ombrix Browser" 30
type_address "127.0.0.1:$port/red.html"
wait_for_window_title "Red page - Ombrix Browser" 40
red_shown() { python3 "$here/screen_check.py" box "$1" ff0000 >"$work/box.txt"; }
screenshot_until 60 red_shown || fail "no red block appeared"
read -r bx by bw bh <"$work/box.txt"
# The page's view takes the keyboard.
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
sleep 1
import -window root "$work/before.png"

# Pixels (beyond 10 % per channel) that differ from the screen before the palette.
changed() {
  local n
  n=$(compare -metric AE -fuzz 10% "$work/before.png" "$1" null: 2>&1)
  echo "${n%%.*}"
}
palette_open() { [ "$(changed "$1")" -gt 2000 ]; }
palette_closed() { [ "$(changed "$1")" -lt 500 ]; }

xdotool key ctrl+k
wait_for_log "menu-action main palette" 10
screenshot_until 20 palette_open || fail "the palette did not open"
cp "$work/screen.png" "$work/open.png"
sleep 1
xdotool key Escape
wait_for_log "global shortcut: ombrix:escape" 10
screenshot_until 20 palette_closed || fail "the palette is still open after Escape ($(changed "$work/screen.png") pixels differ)"
close_and_expect_exit_zero
echo "ok"
