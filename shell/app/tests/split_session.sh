#!/usr/bin/env bash
# Split view, the saved session and a tab moved to another window, in the real
# app. Two loopback pages side by side after the toolbar's split button: each
# pane (1280 px of content less the 30 px gap, halved) shows its page's colour
# at exactly that width. Closed and started again on the same data directory,
# the window shows the same tabs and the same chrome. "Move tab to new window"
# from a tab's menu opens a second window that shows the moved page.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
printf '%s' '<!doctype html><title>Left page</title><body style="margin:0;background:#d02020"></body>' >"$work/site/left.html"
printf '%s' '<!doctype html><title>Right page</title><body style="margin:0;background:#2040d0"></body>' >"$work/site/right.html"
serve_site

# The bounding box of a page colour on the screen, as "X Y W H".
box_of() { python3 "$here/screen_check.py" box "$1" "$2"; }
# Both panes at their places and widths, within 1 px.
split_shown() {
  local png=$1 blue red
  blue=$(box_of "$png" 2040d0) || return 1
  red=$(box_of "$png" d02020) || return 1
  echo "blue $blue red $red" >"$work/boxes.txt"
  python3 - "$blue" "$red" "$rx" "$ry" "$rw" <<'EOF'
import sys
blue, red = ([int(v) for v in s.split()] for s in sys.argv[1:3])
x, y, w = (int(float(v)) for v in sys.argv[3:6])
left = int((w - 30) * 0.5 + 0.5)
want_blue, want_red = (x, y, left), (x + left + 30, y, w - 30 - left)
ok = all(abs(a - b) <= 1 for a, b in zip(blue[:3], want_blue)) and all(abs(a - b) <= 1 for a, b in zip(red[:3], want_red))
sys.exit(0 if ok else 1)
EOF
}
# The toolbar's split button: the fourth icon from the right end (menu, then
# 36 px a button), in the toolbar's middle.
split_button() { xdotool mousemove 1219 61 click 1; }
# The pointer rests over the page, where no chrome control is hovered.
rest_pointer() { xdotool mousemove 640 600; }

# Fluid tab widths follow how often and how lately each tab was used, which a
# session does not keep: with fixed widths the strip reads the same after a
# restart.
[ -x "${OMBRIX_STORE:-}" ] || fail "OMBRIX_STORE does not name the store's tool"
"$OMBRIX_STORE" --data-dir "$work/profile" call setting_set '{"key":"browser-settings","value":"{\"fluidTabs\":false}"}' >/dev/null ||
  fail "could not turn fluid tabs off"

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 60
wait_for_window_title "New Tab - Ombrix Browser" 30
sleep 1
type_address "http://127.0.0.1:$port/left.html"
wait_for_window_title "Left page - Ombrix Browser" 40
wait_for_log "DEBUG browser_lib::tabs: layout main tab-" 30
read_content_rect
xdotool key ctrl+t
sleep 1
type_address "http://127.0.0.1:$port/right.html"
wait_for_window_title "Right page - Ombrix Browser" 40

split_button
rest_pointer
screenshot_until 40 split_shown || fail "the split does not show both pages at their widths: $(cat "$work/boxes.txt" 2>/dev/null)"
echo "split: $(cat "$work/boxes.txt")"

# Out of the split again; the chrome's part of the screen is kept.
split_button
rest_pointer
only_right() { ! box_of "$1" d02020 >/dev/null && box_of "$1" 2040d0 >/dev/null; }
screenshot_until 30 only_right || fail "the split did not end"
# The chrome before quitting, once two screens in a row agree.
import -window root "$work/before.png"
end=$((SECONDS + 30))
while :; do
  sleep 0.5
  import -window root "$work/next.png"
  python3 "$here/screen_check.py" diffbox "$work/before.png" "$work/next.png" 8 >/dev/null || break
  mv "$work/next.png" "$work/before.png"
  [ $SECONDS -lt $end ] || fail "the screen did not settle within 30 s"
done
close_and_expect_exit_zero

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 60
wait_for_window_title "Right page - Ombrix Browser" 40
rest_pointer
# The chrome's part of the screen, each 16 px cell alike up to a pixel's shift
# (a tab title at a half-pixel height may be drawn one pixel lower).
chrome_same() { python3 "$here/screen_check.py" alike "$work/before.png" "$1" 0 0 1280 "${ry%.*}" 12; }
if ! screenshot_until 40 chrome_same; then
  [ -n "${OMBRIX_TEST_SCREENS:-}" ] && cp "$work/before.png" "$OMBRIX_TEST_SCREENS/split_session-before.png" &&
    cp "$work/screen.png" "$OMBRIX_TEST_SCREENS/split_session-after.png"
  fail "the chrome after the restart differs from before it: $(python3 "$here/screen_check.py" diffbox "$work/before.png" "$work/screen.png" 12)"
fi
screenshot_until 20 only_right || fail "the restored active tab does not show its page"

# The first tab's menu (opened at its left part): "Move tab to new window" is
# its eighth entry, 246 px below the press.
xdotool mousemove 100 16 click 3
sleep 1
xdotool mousemove 160 262 click 1
end=$((SECONDS + 40))
until xdotool search --name '^Left page - Ombrix Browser$' >/dev/null 2>&1; do
  [ $SECONDS -lt $end ] || fail "no second window shows the moved tab"
  sleep 0.3
done
[ "$(xdotool search --name 'Ombrix Browser$' 2>/dev/null | wc -l)" -ge 2 ] || fail "the tab did not move to a window of its own"
wait_for_log "INFO browser_lib: chrome-ready win-" 60
moved_page() { box_of "$1" d02020 >/dev/null; }
screenshot_until 40 moved_page || fail "the new window does not show the moved page"

close_all_and_expect_exit_zero
echo "ok"
