#!/usr/bin/env bash
# A web address becomes a native tab web view placed in the chrome's content
# area: a page from a loopback server shows its blue block there.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
printf '%s' '<!doctype html><body style="margin:0;background:#fff"><div style="width:300px;height:200px;background:#0000ff"></div></body>' >"$work/site/blue.html"
serve_site

start_browser "http://127.0.0.1:$port/blue.html"
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_log "DEBUG browser_lib::tabs: layout main tab-" 30
read_content_rect

blue_shown() { python3 "$here/screen_check.py" box "$1" 0000ff >"$work/box.txt"; }
screenshot_until 60 blue_shown || fail "no blue block appeared"
read -r bx by bw bh <"$work/box.txt"
echo "blue block at $bx,$by ${bw}x$bh"
[ "$bw" -eq 300 ] && [ "$bh" -eq 200 ] || fail "the blue block is ${bw}x$bh, not 300x200"
[ "$bx" -eq "$rx" ] && [ "$by" -eq "$ry" ] || fail "the block is at $bx,$by, not at the content rect's corner $rx,$ry"
grep -q "GET /blue.html" "$work/server.log" || fail "the page was not fetched from the loopback server"

close_and_expect_exit_zero
echo "ok"
