#!/usr/bin/env bash
# An engine-view tab of a page four viewports tall, made of coloured bands,
# served on loopback: the engine paints the band around the viewport, and
# what the window shows equals `ombrix-cli render` of the same page, one to one,
# at the top and again after the mouse wheel has scrolled it past the first band.
# The desktop's services run (no WINDOW_TEST_NO_SERVICES): a keyring prompt the
# start leaves behind would keep the wheel from the window.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
python3 - "$work/site/long.html" <<'PY'
import sys
colours = ["c03", "0a7", "36c", "e90", "819", "1aa", "a52", "5b5", "c4c", "247", "9a0", "d66"]
bands = "".join(
    f'<div style="height:300px;background:#{c};position:relative">'
    f'<div style="position:absolute;left:{20 + 70 * i}px;top:{30 + 15 * i}px;width:40px;height:40px;background:#fff"></div></div>'
    for i, c in enumerate(colours))
open(sys.argv[1], "w").write(f'<!doctype html><html><body style="margin:0">{bands}</body></html>')
PY
serve_site
url="http://127.0.0.1:$port/long.html"
start_browser "ombrix://engine-view?url=$url"
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_log "engine_session_load_url width " 30
width=$(grep -o 'engine_session_load_url width [0-9]*' "$log" | head -1 | awk '{print $3}')
[ "$width" -ge 1000 ] || fail "painted at width $width, narrower than the window's minimum"

"$OMBRIX_CLI" render "$url" --width "$width" -o "$work/page.png" >/dev/null || fail "ombrix-cli render failed"
# The top of the page marks where the view is on the screen.
convert "$work/page.png" -crop "${width}x200+0+0" +repage "$work/top.png"
found_top() { python3 "$here/screen_check.py" find "$1" "$work/top.png" 10 >"$work/at.txt"; }
screenshot_until 60 found_top || fail "the top of the page never appeared (last screen kept in $work)"
read -r x y <"$work/at.txt"
echo "engine view at $x,$y, width $width"
[ "$x" -eq 0 ] || fail "the page starts at x=$x, not at the content area's left edge"
[ "$y" -gt 40 ] || fail "the page at y=$y overlaps the chrome's bars"

# The whole visible part of the first band, down to the pill button over its
# bottom corner, is the render's.
convert "$work/page.png" -crop "${width}x600+0+0" +repage "$work/visible.png"
python3 "$here/screen_check.py" find "$work/screen.png" "$work/visible.png" 10 >"$work/at.txt" || fail "the view differs from the render"
read -r vx vy <"$work/at.txt"
[ "$vx.$vy" = "$x.$y" ] || fail "the view's first 600 rows sit at $vx,$vy, not at $x,$y"

# The wheel over the view, fifteen notches down: past the first band's safe
# zone, so the view asks for the band at its new offset.
xdotool mousemove 640 500
for _ in $(seq 15); do
  xdotool click 5
  sleep 0.05
done
# Each time the scrolling settles the view asks for the band at its offset;
# the last ask is where it came to rest (a late notch moves it on again).
scrolled_to() { grep -o 'engine_session_scroll y [0-9]*' "$log" | tail -1 | awk '{print $3}'; }
wait_for_log "engine_session_scroll y " 20
bottom=$(xdotool getwindowgeometry "$(main_window_id)" | awk '/Geometry/{split($2,g,"x"); print g[2]}')
visible=$((bottom - y))
# All of the visible band but the pill button's corner, at the offset where
# the view rests: the full width above the pill, the full height left of it.
at_rest_offset() {
  local part
  offset=$(scrolled_to)
  [ "$offset" -gt 900 ] || return 1
  convert "$work/page.png" -crop "${width}x$((visible - 56))+0+${offset}" +repage "$work/band-top.png"
  convert "$work/page.png" -crop "1100x${visible}+0+${offset}" +repage "$work/band-left.png"
  for part in top left; do
    python3 "$here/screen_check.py" find "$1" "$work/band-$part.png" 10 >"$work/at.txt" || return 1
    [ "$(cat "$work/at.txt")" = "$x $y" ] || return 1
  done
}
screenshot_until 60 at_rest_offset ||
  fail "fifteen wheel notches: the visible band is not the render at offset $(scrolled_to), where the view came to rest"
echo "scrolled to $offset, $visible rows visible"

close_and_expect_exit_zero
echo "ok"
