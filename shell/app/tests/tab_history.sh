#!/usr/bin/env bash
# History from the keyboard: a loopback address typed into the address field
# with Enter shows its page, a second one the second page, and Alt+Left goes
# back to the first. Each screen holds, at the content area's corner, what
# Debian's chromium renders of the same page at the same size (each channel
# within a small tolerance). Then Ctrl+N opens a second browser window.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
command -v chromium >/dev/null || { echo "skipped: chromium is missing (scripts/install-deps.sh installs it)"; exit 77; }
run_in_display "$@"

mkdir -p "$work/site"
printf '%s' '<!doctype html><title>First page</title><body style="margin:0;background:#fff"><div style="width:320px;height:160px;background:#d02020"></div><div style="width:160px;height:80px;background:#2040d0"></div></body>' >"$work/site/first.html"
printf '%s' '<!doctype html><title>Second page</title><body style="margin:0;background:#fff"><div style="width:200px;height:240px;background:#20a040"></div></body>' >"$work/site/second.html"
serve_site

# The reference renders: chromium, headless, with nothing of its own on the network.
reference() {
  local page=$1 out=$2
  local flags=(--headless --hide-scrollbars --disable-gpu --no-first-run --disable-extensions
    --disable-background-networking --disable-component-update --disable-sync --disable-default-apps
    --user-data-dir="$work/chromium-$page")
  [ "$(id -u)" -eq 0 ] && flags+=(--no-sandbox)
  timeout 120 chromium "${flags[@]}" --window-size=400,300 --screenshot="$out" \
    "http://127.0.0.1:$port/$page.html" >"$work/chromium.log" 2>&1
  [ -s "$out" ] || fail "chromium rendered nothing of $page.html: $(tail -3 "$work/chromium.log")"
}
reference first "$work/first.png"
reference second "$work/second.png"

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "New Tab - Ombrix Browser" 30
sleep 1

# Where the reference appears on the screen: at the content area's corner.
shows() {
  local png=$1 ref=$2
  python3 "$here/screen_check.py" find "$png" "$ref" 12 >"$work/at.txt" || return 1
  read -r x y <"$work/at.txt"
  [ "$x" -eq "$rx" ] && [ "$y" -eq "$ry" ]
}
first_shown() { shows "$1" "$work/first.png"; }
second_shown() { shows "$1" "$work/second.png"; }

type_address "http://127.0.0.1:$port/first.html"
wait_for_window_title "First page - Ombrix Browser" 40
wait_for_log "DEBUG browser_lib::tabs: layout main tab-" 30
read_content_rect
screenshot_until 40 first_shown || fail "the first page does not show as chromium renders it"

type_address "http://127.0.0.1:$port/second.html"
wait_for_window_title "Second page - Ombrix Browser" 40
screenshot_until 40 second_shown || fail "the second page does not show as chromium renders it"

# Alt+Left goes back, whichever view has the keyboard.
xdotool key alt+Left
wait_for_window_title "First page - Ombrix Browser" 40
screenshot_until 40 first_shown || fail "after Alt+Left the first page does not show again"
[ "$(grep -c 'GET /first.html' "$work/server.log")" -ge 1 ] || fail "the first page was never fetched"

# Ctrl+N: a second browser window with its own chrome.
xdotool key ctrl+n
wait_for_log "INFO browser_lib: chrome-ready win-" 40
end=$((SECONDS + 30))
until [ "$(xdotool search --name 'Ombrix Browser$' 2>/dev/null | wc -l)" -ge 2 ]; do
  [ $SECONDS -lt $end ] || fail "Ctrl+N opened no second window"
  sleep 0.3
done

# Closing both windows ends the browser with status 0.
close_all_and_expect_exit_zero
echo "ok"
