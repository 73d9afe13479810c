#!/usr/bin/env bash
# The history page in the real app: a loopback page is visited through the
# address bar, then "ombrix://history" typed there opens the history page,
# whose search takes the keys at once. A word of the page's address lists the
# visit from the store; Tab to the row and Enter opens it again in a new tab,
# which fetches it a second time and titles the window. (WebKitGTK reports a
# page's title after its load has finished, when the visit row is already
# written, so the row holds the address as its title: the search goes by the
# address.)
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
printf '%s' '<!doctype html><title>Quokka field notes</title><body style="margin:0;background:#fff"><p>notes</p></body>' >"$work/site/visited.html"
serve_site

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "New Tab - Ombrix Browser" 30
sleep 1


type_address "127.0.0.1:$port/visited.html"
wait_for_window_title "Quokka field notes - Ombrix Browser" 40
# The visit is recorded when the page has loaded; its title follows it.
sleep 2

type_address "ombrix://history"
wait_for_window_title "History - Ombrix Browser" 30
sleep 1.5
xdotool type --delay 40 "visited"
# The search waits 150 ms after the last key, then asks the store.
sleep 1.5
# From the search field: the two mode chips, then the first row of the list.
xdotool key Tab Tab Tab
sleep 0.3
xdotool key Return
wait_for_window_title "Quokka field notes - Ombrix Browser" 40
# The second fetch may be answered 304 from the web view's cache check.
fetches=$(grep -cE '"GET /visited.html HTTP/1.1" (200|304)' "$work/server.log")
[ "$fetches" -eq 2 ] || fail "the page was fetched $fetches times, not twice: $(cat "$work/server.log")"

close_and_expect_exit_zero
echo "ok"
