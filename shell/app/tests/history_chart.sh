#!/usr/bin/env bash
# The history page's 30-day chart in the real app against the same chart drawn
# by headless Chromium from the same statistics record. Visits over 30 days
# go into the store with `ombrix-store batch`, a day's visits at that day's
# fixed time (in UTC, as the whole test runs); `history_stats` gives the
# record. The app opens ombrix://history through the address field; the
# built chrome with the MockShell answering that record draws the reference
# at the window's size, with the same visit list under the charts. The
# chart's rectangle of the screen must match the reference but for a small
# share of pixels (the day labels' glyph edges, where the two engines' text
# rasterisers part) and a small difference per channel elsewhere (the
# chrome's grain).
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1 TZ=UTC
source "$here/window_test_lib.bash"
run_in_display "$@"
store=${OMBRIX_STORE:-$(dirname "$OMBRIX")/ombrix-store}
[ -x "$store" ] || fail "no ombrix-store beside $OMBRIX"
ui=$(cd "$here/../../ui" && pwd)
[ -x "${OMBRIX_CHROMIUM:-/usr/bin/chromium}" ] || { echo "skipped: chromium is missing"; exit 77; }
[ -f "$ui/dist/index.html" ] && [ -d "$ui/node_modules/playwright-core" ] || { echo "skipped: the chrome is not built"; exit 77; }

# Noon of each of the last 30 days (UTC), a day's count of visits to pages of
# a few hosts; the busiest day is the chart's peak.
now=$(date +%s%3N)
day_ms=86400000
today_noon=$(( now / day_ms * day_ms + day_ms / 2 ))
[ "$today_noon" -le "$now" ] || today_noon=$(( today_noon - day_ms ))
counts=(3 0 5 2 7 1 0 4 6 2 3 9 1 0 2 5 4 3 8 2 0 1 6 3 2 4 12 5 1 3)
for d in $(seq 0 29); do
  n=${counts[$d]}
  [ "$n" -gt 0 ] || continue
  python3 - "$d" "$n" >"$work/day.jsonl" <<'PY'
import json, sys
d, n = int(sys.argv[1]), int(sys.argv[2])
for k in range(n):
    url = f"https://site{(d + k) % 6}.example/day{d}/page{k}"
    print(json.dumps({"cmd": "history_add", "args": {"url": url, "title": f"Page {k} of day {d}", "favicon": None}}))
PY
  "$store" --data-dir "$work/profile" --credentials none --now $(( today_noon - d * day_ms )) batch "$work/day.jsonl" \
    >"$work/seed.out" 2>&1 || fail "seeding day $d failed: $(cat "$work/seed.out")"
done
"$store" --data-dir "$work/profile" --credentials none call history_stats '{}' >"$work/stats.json" 2>"$work/stats.err" ||
  fail "history_stats failed: $(cat "$work/stats.err")"
# The visit list the page shows under the charts, as the page asks for it.
"$store" --data-dir "$work/profile" --credentials none call history_recent '{"limit":300,"offset":0,"query":null}' \
  >"$work/recent.json" 2>"$work/recent.err" || fail "history_recent failed: $(cat "$work/recent.err")"

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
wait_for_window_title "New Tab - Ombrix Browser" 30
sleep 1
type_address "ombrix://history"
wait_for_window_title "History - Ombrix Browser" 30
wid=$(main_window_id) || exit 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
echo "window $X,$Y ${WIDTH}x$HEIGHT"

rect=$(cd "$ui" && node test/e2e/history-chart-reference.mjs "$work/stats.json" "$work/recent.json" "$WIDTH" "$HEIGHT" "$work/reference.png" 2>"$work/reference.err")
status=$?
[ $status -eq 77 ] && { cat "$work/reference.err"; exit 77; }
[ $status -eq 0 ] || fail "the reference was not drawn: $(cat "$work/reference.err")"
read -r cx cy cw ch <<<"$rect"
echo "chart at $cx,$cy ${cw}x$ch"

# The page rises into place and its bars grow after the store answers. The
# two engines' line boxes may round apart by a pixel or two above the chart:
# the reference is laid where it fits best within 3 pixels of its place.
matches() {
  python3 "$here/screen_check.py" like "$1" "$work/reference.png" $((X + cx)) $((Y + cy)) 24 0.01 3 >"$work/like.txt"
}
if ! screenshot_until 30 matches; then
  # OMBRIX_TEST_SCREENS keeps the last screen and the reference, for a person to look at.
  [ -n "${OMBRIX_TEST_SCREENS:-}" ] && cp "$work/screen.png" "$work/reference.png" "$OMBRIX_TEST_SCREENS/"
  fail "the chart differs from the reference: $(cat "$work/like.txt")"
fi
echo "chart matches: $(cat "$work/like.txt")"
close_and_expect_exit_zero
echo "ok"
