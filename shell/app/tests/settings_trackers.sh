#!/usr/bin/env bash
# The settings page in the real app: "ombrix://settings" typed in the address
# bar, the keyboard walks to "Block trackers and ads" and Space turns it off.
# The store's tool reads the setting "browser-settings" from a copy of the data
# directory with blockTrackers false; after a restart the same walk lands on
# the switch, which the screen shows off as it was left.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"
[ -x "${OMBRIX_STORE:-}" ] || fail "OMBRIX_STORE does not name the store's tool"

# The page's focusable controls before the switch, in document order: theme,
# six accents, vertical tabs; three of startup; four of tabs and memory; the
# engine select, the custom engine and the keyword row's two fields and button;
# two switches and the home field; the feed field, its button and the six
# starting feeds' remove buttons.
tabs_to_switch=32

# Screenshots into FILE until two in a row are the same (a busy machine may
# still be drawing), at most 30 s.
settled_screen() {
  local file=$1 end=$((SECONDS + 30))
  import -window root "$file" || fail "no screenshot"
  while [ $SECONDS -lt $end ]; do
    sleep 0.5
    import -window root "$work/next.png" || fail "no screenshot"
    if ! python3 "$here/screen_check.py" diffbox "$file" "$work/next.png" 8 >"$work/changed.txt"; then
      return 0
    fi
    mv "$work/next.png" "$file"
  done
  fail "the screen did not settle within 30 s (still changing at $(cat "$work/changed.txt"))"
}

# Opens the settings page and moves the focus onto the switch: a press on the
# page's empty left margin starts the Tab order at the page.
focus_tracker_switch() {
  open_address "ombrix://settings" "Settings - Ombrix Browser" 30
  settled_screen "$work/page.png"
  xdotool mousemove 60 600 click 1
  sleep 0.3
  local i
  for ((i = 0; i < tabs_to_switch; i++)); do xdotool key Tab; done
  sleep 1
}

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "New Tab - Ombrix Browser" 30
focus_tracker_switch
settled_screen "$work/on.png"
xdotool key space
sleep 0.5
settled_screen "$work/off.png"
read -r sx sy sw sh < <(python3 "$here/screen_check.py" diffbox "$work/on.png" "$work/off.png" 8) ||
  fail "the screen did not change when Space was pressed on the switch"
echo "the switch changed within ${sw}x$sh at $sx,$sy"
[ "$sw" -le 80 ] && [ "$sh" -le 60 ] || fail "more than the switch changed: ${sw}x$sh at $sx,$sy"
[ -n "${OMBRIX_TEST_SCREENS:-}" ] && cp "$work/on.png" "$work/off.png" "$OMBRIX_TEST_SCREENS/"
close_and_expect_exit_zero

cp -r "$work/profile" "$work/copy"
# The browser itself, without a window, reads the copy's setting.
stored=$(echo '{"cmd":"setting_get","args":{"key":"browser-settings"}}' |
  "$OMBRIX" --headless --data-dir "$work/copy" batch -) || fail "the headless batch could not run"
python3 -c 'import json, sys
answer = json.loads(sys.argv[1])
s = json.loads(answer["ok"])
sys.exit(0 if s["blockTrackers"] is False else 1)' "$stored" ||
  fail "blockTrackers is not false in the stored settings: $stored"
echo "stored: $stored"

# The session comes back with the settings page in its tab.
start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "Settings - Ombrix Browser" 30
# Nearer the screen left with the switch off than the one with it on, and
# close to it (the focus ring's edge may be drawn a little differently). On a
# loaded machine the restored page can still be drawing when the keys that
# move the focus arrive, leaving the ring elsewhere: the focus is moved again,
# at most three times in all. A switch that shows on is nearer the other
# screen every time.
for attempt in 1 2 3; do
  focus_tracker_switch
  settled_screen "$work/again.png"
  [ -n "${OMBRIX_TEST_SCREENS:-}" ] && cp "$work/again.png" "$OMBRIX_TEST_SCREENS/"
  read -r which diff < <(python3 "$here/screen_check.py" nearer "$work/again.png" "$work/on.png" "$work/off.png" "$sx" "$sy" "$sw" "$sh") ||
    fail "the screens could not be compared"
  echo "after a restart the switch looks like the screen $([ "$which" = B ] && echo off || echo on), mean difference $diff"
  [ "$which" = B ] && python3 -c 'import sys; sys.exit(0 if float(sys.argv[1]) < 8 else 1)' "$diff" && break
  [ "$attempt" -lt 3 ] || fail "after a restart the switch does not show off"
done
close_and_expect_exit_zero
echo "ok"
