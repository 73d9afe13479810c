#!/usr/bin/env bash
# A second `ombrix` on the same profile while the first runs: it hands its
# address to the running browser and ends with 0 within 2 s, and the first
# window shows the page in a new tab.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
printf '%s' '<!doctype html><title>Handed page</title><body style="margin:0;background:#00f"></body>' >"$work/site/p.html"
serve_site

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 60
wait_for_window_title "New Tab - Ombrix Browser" 30

start=$(date +%s%N)
timeout 10 "$OMBRIX" --data-dir "$work/profile" "http://127.0.0.1:$port/p.html" >"$work/second.log" 2>&1
status=$?
took=$((($(date +%s%N) - start) / 1000000))
cat "$work/second.log"
echo "second launch ended with $status after $took ms"
[ "$status" -eq 0 ] || fail "the second launch ended with status $status"
[ "$took" -le 2000 ] || fail "the second launch took $took ms"
kill -0 "$app_pid" 2>/dev/null || fail "the first browser ended"

wait_for_window_title "Handed page - Ombrix Browser" 40
# Only one browser window: the page came to the running one.
n=$(xdotool search --name 'Ombrix Browser$' 2>/dev/null | wc -l)
[ "$n" -eq 1 ] || fail "$n browser windows after the second launch"
close_and_expect_exit_zero
echo "ok"
