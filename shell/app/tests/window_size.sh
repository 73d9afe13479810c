#!/usr/bin/env bash
# The window size outlives the browser: resized to 1400 x 900 and quit
# through the menu's Ctrl+Q, the store holds "1400x900" and the next start
# opens at that size.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
[ -x "${OMBRIX_STORE:-}" ] || { echo "skipped: OMBRIX_STORE is not built"; exit 77; }
run_in_display "$@"

# Waits until the window's geometry reads W x H, at most 20 s.
wait_for_size() {
  local wid=$1 want=$2 end=$((SECONDS + 20)) got=""
  while [ $SECONDS -lt $end ]; do
    got=$(xdotool getwindowgeometry "$wid" 2>/dev/null | awk '/Geometry/ {print $2}')
    [ "$got" = "$want" ] && return 0
    sleep 0.3
  done
  fail "window geometry is ${got:-unknown}, not $want"
}

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 60
wid=$(main_window_id 20) || exit 1
xdotool windowsize "$wid" 1400 900
wait_for_size "$wid" 1400x900
xdotool mousemove 640 400
xdotool key ctrl+q
end=$((SECONDS + 30))
while kill -0 "$app_pid" 2>/dev/null && [ $SECONDS -lt $end ]; do sleep 0.2; done
kill -0 "$app_pid" 2>/dev/null && fail "the browser still runs 30 s after Ctrl+Q"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "the browser ended with status $status"

saved=$("$OMBRIX_STORE" --data-dir "$work/profile" call setting_get '{"key":"window_size"}')
echo "saved size: $saved"
[ "$saved" = '"1400x900"' ] || fail "the store holds $saved"

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 60
wid=$(main_window_id 20) || exit 1
wait_for_size "$wid" 1400x900
close_and_expect_exit_zero
echo "ok"
