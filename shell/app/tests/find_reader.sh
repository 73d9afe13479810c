#!/usr/bin/env bash
# Find in page and reader view in the real window: Ctrl+F over a loopback
# page opens the find bar in a strip above the page (the page's web view moves
# down to make room), typing a word that occurs three times marks it in the
# page and counts 1/3, Enter steps on and wraps back to the same counter, and
# Escape closes the bar. Ctrl+Shift+R then covers the page with the reader
# view until Escape.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
{
  printf '%s' '<!doctype html><title>Keepers page</title><body style="margin:0;background:#fff;font:16px serif">'
  printf '%s' '<div style="width:300px;height:40px;background:#ff0000"></div><article><h1>Lighthouse</h1>'
  printf '%s' '<p>Keeper one, keeper two and a third keeper stood on the rock.</p>'
  for i in 1 2 3; do
    printf '%s' '<p>The lighthouse stood on the last rock before the open sea, and for ninety years a family lived in the small white house at its foot, writing in a logbook every night about the wind, the weather and the ships.</p>'
  done
  printf '%s' '</article></body>'
} >"$work/site/keepers.html"
serve_site

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 60
wait_for_window_title "New Tab - Ombrix Browser" 30
type_address "127.0.0.1:$port/keepers.html"
wait_for_window_title "Keepers page - Ombrix Browser" 40
red_at() { python3 "$here/screen_check.py" box "$1" ff0000 >"$work/box.txt"; }
screenshot_until 60 red_at || fail "the page did not appear"
read -r bx by bw bh <"$work/box.txt"
xdotool mousemove $((bx + bw + 200)) $((by + 200)) click 1
sleep 1

# The bar's strip pushes the page down by 54 px; the current match is orange.
xdotool key ctrl+f
wait_for_log "menu-action main find" 10
sleep 0.5
xdotool type --delay 40 keeper
found() {
  red_at "$1" || return 1
  local x y w h
  read -r x y w h <"$work/box.txt"
  [ "$y" -eq $((by + 54)) ] && python3 "$here/screen_check.py" box "$1" ff9800 >/dev/null
}
screenshot_until 30 found || fail "no marked match below the find bar's strip ($(cat "$work/box.txt"))"
strip_y=$((by))
sleep 0.5
import -window root "$work/first.png"
# The counter and the buttons right of the input (whose caret blinks): the bar
# ends 14 px from the right edge, its input is the first 185 px of its 386.
strip_same() { python3 "$here/screen_check.py" same "$work/first.png" "$1" 1085 "$strip_y" 180 54 8; }
# Enter moves to the second match: the counter changes; two more wrap to the first again.
xdotool key Return
strip_changed() { ! strip_same "$1"; }
screenshot_until 20 strip_changed || fail "Enter did not step to the next match"
xdotool key Return
sleep 0.5
xdotool key Return
screenshot_until 20 strip_same || fail "three steps did not wrap back to the first match"

xdotool key Escape
closed() { red_at "$1" && [ "$(cut -d' ' -f2 "$work/box.txt")" -eq "$by" ] && ! python3 "$here/screen_check.py" box "$1" ff9800 >/dev/null; }
screenshot_until 20 closed || fail "Escape left the find bar or its marks"

# The reader hides the page's web view behind its own cover.
xdotool mousemove $((bx + bw + 200)) $((by + 200)) click 1
sleep 0.5
xdotool key ctrl+shift+r
wait_for_log "menu-action main reader" 10
no_red() { ! red_at "$1"; }
screenshot_until 30 no_red || fail "the reader did not cover the page"
sleep 1
xdotool key Escape
screenshot_until 30 red_at || fail "the page did not come back after the reader closed"
close_and_expect_exit_zero
echo "ok"
