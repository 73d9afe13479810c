#!/usr/bin/env bash
# An engine-view tab: the chrome decodes the data URL, the engine paints it and
# the window shows the PNG one to one, equal to `ombrix-cli render` of the same HTML.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_test_lib.bash"
run_in_display "$@"

html='<body style="margin:0"><div style="height:40px;background:#c03"></div><p style="margin:12px">Hello from the Ombrix engine</p><div style="width:120px;height:30px;background:#0a7"></div></body>'
encoded=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$html")
start_browser "ombrix://engine-view?url=data:text/html,$encoded"
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_log "engine_paint width " 30
width=$(grep -o 'engine_paint width [0-9]*' "$log" | head -1 | awk '{print $3}')
[ "$width" -ge 1000 ] || fail "painted at width $width, narrower than the window's minimum"

printf '%s' "$html" >"$work/page.html"
"$OMBRIX_CLI" render "$work/page.html" --width "$width" -o "$work/page.png" >/dev/null || fail "ombrix-cli render failed"

# The chrome's faint grain lies over everything it draws: each channel within 10.
found() { python3 "$here/screen_check.py" find "$1" "$work/page.png" 10 >"$work/at.txt"; }
screenshot_until 60 found || fail "the painted page never appeared (last screen kept in $work)"
read -r x y <"$work/at.txt"
echo "engine page at $x,$y, width $width"
[ "$x" -eq 0 ] || fail "the page starts at x=$x, not at the content area's left edge"
[ "$y" -gt 40 ] || fail "the page at y=$y overlaps the chrome's bars"
# The tab strip's colour (the first raised level of the light palette) fills the window's top row.
python3 "$here/screen_check.py" row "$work/screen.png" 0 0 1000 f7f5f0 10 || fail "the top row is not the tab strip's colour"

close_and_expect_exit_zero
echo "ok"
