#!/usr/bin/env bash
# Keys of the application menu. Ctrl+L focuses the address bar, which takes a
# loopback page. With that page's web view focused (a native view keeps its
# own keys), Ctrl+T opens a new tab and Ctrl+W closes a tab: the keys reach
# the chrome as the window's menu actions, and the tab strip shows one tab
# more, then one fewer. Ctrl+K from the page opens the command palette,
# where "hist" and Return open the history page.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
printf '%s' '<!doctype html><title>Red page</title><body style="margin:0;background:#fff"><div style="width:300px;height:200px;background:#ff0000"></div></body>' >"$work/site/red.html"
serve_site

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "New Tab - Ombrix Browser" 30
sleep 1

# The pointer rests over the window, which then takes the keys.
xdotool mousemove 640 400
xdotool key ctrl+l
sleep 0.5
xdotool type --delay 30 "127.0.0.1:$port/red.html"
sleep 0.3
xdotool key Return
wait_for_window_title "Red page - Ombrix Browser" 40

red_shown() { python3 "$here/screen_check.py" box "$1" ff0000 >"$work/box.txt"; }
screenshot_until 60 red_shown || fail "no red block appeared"
read -r bx by bw bh <"$work/box.txt"
# The tab strip: the band above the toolbar, the top 40 pixels of the window.
strip_of() { convert "$1" -crop 1280x40+0+0 +repage "$2"; }
# True when two strips differ in more than 200 pixels (each channel beyond 10 %).
strips_differ() {
  local n
  n=$(compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1)
  echo "strip pixels changed: $n"
  [ "${n%%.*}" -gt 200 ] 2>/dev/null
}
strip_of "$work/screen.png" "$work/strip-one.png"

# A click in the page gives its web view the focus.
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
sleep 0.5
xdotool key ctrl+t
wait_for_window_title "New Tab - Ombrix Browser" 20
wait_for_log "menu-action main new-tab" 10
sleep 1
import -window root "$work/screen.png"
strip_of "$work/screen.png" "$work/strip-two.png"
strips_differ "$work/strip-one.png" "$work/strip-two.png" ||
  fail "the tab strip looks the same after Ctrl+T"

# Back to the page (the next tab to the left), then Ctrl+W from its web view
# closes it: the last tab gone, a new tab takes its place.
xdotool key ctrl+w
wait_for_window_title "Red page - Ombrix Browser" 20
screenshot_until 30 red_shown || fail "the red page did not come back"
import -window root "$work/screen.png"
strip_of "$work/screen.png" "$work/strip-back.png"
strips_differ "$work/strip-two.png" "$work/strip-back.png" ||
  fail "the tab strip looks the same after Ctrl+W"
# The palette's key from the page's web view: typing "hist" leaves the
# history page as the one entry, Return opens it.
xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
sleep 0.5
xdotool key ctrl+k
wait_for_log "menu-action main palette" 10
sleep 0.5
xdotool type --delay 30 "hist"
sleep 0.5
xdotool key Return
wait_for_window_title "History - Ombrix Browser" 20
# Ctrl+W in the chrome closes the history page; the page is back.
xdotool key ctrl+w
wait_for_window_title "Red page - Ombrix Browser" 20
screenshot_until 30 red_shown || fail "the red page did not come back after the history page"

xdotool mousemove $((bx + bw / 2)) $((by + bh / 2)) click 1
sleep 0.5
xdotool key ctrl+w
wait_for_window_title "New Tab - Ombrix Browser" 20
[ "$(grep -c 'menu-action main close-tab' "$log")" -ge 1 ] || fail "Ctrl+W in the page's web view sent no menu action"

close_and_expect_exit_zero
echo "ok"
