#!/usr/bin/env bash
# An address typed into the address bar: "127.0.0.1:PORT/red.html", without a
# scheme, goes to the loopback server over plain http (a local host is not
# sent to https), its red block shows in the content area and the window takes
# the page's title. Then the engine view of a page on the same server, typed
# as "ombrix://engine-view?url=...", shows the page as the engine paints it.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
printf '%s' '<!doctype html><title>Red page</title><body style="margin:0;background:#fff"><div style="width:300px;height:200px;background:#ff0000"></div></body>' >"$work/site/red.html"
printf '%s' '<!doctype html><title>Green page</title><body style="margin:0;background:#fff"><div style="width:240px;height:120px;background:#00b000"></div></body>' >"$work/site/green.html"
serve_site

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "New Tab - Ombrix Browser" 30
sleep 1

type_address "127.0.0.1:$port/red.html"
wait_for_window_title "Red page - Ombrix Browser" 40
name=$(xdotool search --name 'Ombrix Browser$' getwindowname | head -1)
[[ "$name" == *" - Ombrix Browser" ]] || fail "the window is named \"$name\""
echo "window name: $name"

wait_for_log "DEBUG browser_lib::tabs: layout main tab-" 30
read_content_rect
red_shown() { python3 "$here/screen_check.py" box "$1" ff0000 >"$work/box.txt"; }
screenshot_until 60 red_shown || fail "no red block appeared"
read -r bx by bw bh <"$work/box.txt"
echo "red block at $bx,$by ${bw}x$bh"
[ "$bw" -eq 300 ] && [ "$bh" -eq 200 ] || fail "the red block is ${bw}x$bh, not 300x200"
[ "$bx" -eq "$rx" ] && [ "$by" -eq "$ry" ] || fail "the block is at $bx,$by, not at the content rect's corner $rx,$ry"
grep -q '"GET /red.html HTTP/1.1" 200' "$work/server.log" || fail "the page was not fetched over plain http: $(cat "$work/server.log")"
grep -q 'Bad request' "$work/server.log" && fail "something spoke TLS to the plain-http server: $(cat "$work/server.log")"

encoded=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "http://127.0.0.1:$port/green.html")
type_address "ombrix://engine-view?url=$encoded"
# The window shows what `ombrix-cli render` paints of the same page at the
# content area's width; the chrome's faint grain lies over it (each channel within 10).
"$OMBRIX_CLI" render "$work/site/green.html" --width "$rw" -o "$work/green.png" >/dev/null || fail "ombrix-cli render failed"
green_shown() { python3 "$here/screen_check.py" find "$1" "$work/green.png" 10 >"$work/at.txt"; }
screenshot_until 60 green_shown || fail "the engine-painted page never appeared"
read -r gx gy <"$work/at.txt"
echo "engine-painted page at $gx,$gy"
[ "$gx" -eq "$rx" ] && [ "$gy" -eq "$ry" ] || fail "the painted page is at $gx,$gy, not at the content area's corner $rx,$ry"
red_shown "$work/screen.png" && fail "the red page's web view still shows over the engine view"

close_and_expect_exit_zero
echo "ok"
