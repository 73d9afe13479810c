#!/usr/bin/env bash
# An ordinary page in a native tab scrolls with the mouse wheel, PageDown and
# End. The desktop's services run (no WINDOW_TEST_NO_SERVICES), so the
# keyring's prompt for a new keyring comes up at the start as it would on a
# fresh desktop: the browser must not leave it holding the keyboard and pointer.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_test_lib.bash"
run_in_display "$@"

# 200 bands 20 px tall; band i is rgb(i, 255 - i, 90), so the red channel of
# any pixel tells which band, hence how far the page has scrolled.
mkdir -p "$work/site"
python3 - "$work/site/bands.html" <<'PY'
import sys
bands = "".join(f'<div style="height:20px;background:rgb({i},{255 - i},90)"></div>' for i in range(200))
open(sys.argv[1], "w").write(f'<!doctype html><html><body style="margin:0">{bands}</body></html>')
PY
serve_site
start_browser "http://127.0.0.1:$port/bands.html"
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_log "DEBUG browser_lib::tabs: layout main tab-" 30
read_content_rect
px=$((rx + 200))

# The band under the content area's row Y (from its top), from a screenshot.
band_at() {
  import -window root "$work/screen.png" 2>/dev/null || return 1
  local hex
  hex=$(python3 "$here/screen_check.py" colour "$work/screen.png" "$px" "$((ry + $1))" 1 1) || return 1
  [ "$(( (0x${hex:0:2} + 0x${hex:2:2}) ))" -eq 255 ] && [ "${hex:4:2}" = 5a ] || return 1  # a band, not the chrome
  echo $((0x${hex:0:2}))
}
# Waits until the band at the top row stays put for a second (a scroll may be
# animated), at most SECONDS (15), and prints it.
settled_top() {
  local last="" now end=$((SECONDS + ${1:-15}))
  while [ $SECONDS -lt $end ]; do
    now=$(band_at 0) || now=""
    [ -n "$now" ] && [ "$now" = "$last" ] && { echo "$now"; return 0; }
    last=$now
    sleep 1
  done
  return 1
}

top=$(settled_top 60) || fail "the page of bands never appeared in the content area"
[ "$top" -eq 0 ] || fail "the page opened scrolled to band $top"

xdotool mousemove "$px" $((ry + rh / 2))
for _ in 1 2 3 4 5; do
  xdotool click 5
  sleep 0.05
done
wheel=$(settled_top) || fail "no page after the wheel"
echo "five wheel notches: top band $wheel"
[ "$wheel" -ge 5 ] || fail "five wheel notches scrolled the page to band $wheel"

# A click gives the page the keys; the band under the pointer is no link.
xdotool click 1
sleep 0.3
xdotool key Page_Down
paged=$(settled_top) || fail "no page after PageDown"
echo "PageDown: top band $paged"
[ $(( (paged - wheel) * 20 )) -ge $((rh / 2)) ] || fail "PageDown moved the page from band $wheel only to $paged"

xdotool key End
end_top=$(settled_top) || fail "no page after End"
last=$(band_at $((rh - 1))) || fail "no band at the content area's bottom row after End"
echo "End: top band $end_top, bottom band $last"
[ "$last" -eq 199 ] || fail "End left band $last at the bottom, not the page's last"

close_and_expect_exit_zero
echo "ok"
