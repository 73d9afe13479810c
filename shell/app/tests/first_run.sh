#!/usr/bin/env bash
# The first start on an empty data directory shows the splash over the whole
# window, then the first onboarding slide; "Skip" ends it, and the second start
# shows neither: the tab strip is on screen from the start.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1 WINDOW_TEST_FIRST_RUN=1
source "$here/window_test_lib.bash"
run_in_display "$@"

# Whether the median of a rectangle is of the accent's blue (indigo, the default).
accent_at() {
  local c
  c=$(python3 "$here/screen_check.py" colour "$1" "$2" "$3" "$4" "$5") || return 1
  python3 -c 'import sys; r, g, b = bytes.fromhex(sys.argv[1]); sys.exit(0 if b - r > 60 and b - g > 60 else 1)' "$c"
}
# Whether the tab strip's empty end shows the strip's own colour, not the base
# background a cover draws there.
strip_shown() {
  local c
  c=$(python3 "$here/screen_check.py" colour "$1" 900 6 300 26) || return 1
  python3 -c 'import sys; a, b = bytes.fromhex(sys.argv[1]), bytes.fromhex("f7f5f0"); sys.exit(0 if all(abs(x - y) <= 4 for x, y in zip(a, b)) else 1)' "$c"
}
# The splash: the logo tile in the middle left of the centre, no tab strip.
splash_shown() { accent_at "$1" 520 362 30 90 && ! strip_shown "$1"; }
# The onboarding: its accent "Continue" button at the bottom right, no logo tile in the middle.
onboarding_shown() { accent_at "$1" 1095 742 30 30 && ! accent_at "$1" 520 362 30 90 && ! strip_shown "$1"; }

# Screens are taken as fast as they come from the start until the onboarding
# shows (a busy machine may draw the splash late or take long per screen), and
# looked at in order afterwards: the splash must come before the onboarding.
start_browser
n=0
end=$((SECONDS + 60))
while [ $SECONDS -lt $end ]; do
  import -window root "$work/shot-$n.png" 2>/dev/null || continue
  n=$((n + 1))
  # Every fifth screen is looked at for the onboarding, which ends the taking.
  if [ $((n % 5)) -eq 0 ] && onboarding_shown "$work/shot-$((n - 1)).png"; then break; fi
done
splash_at=
onboarding_at=
for ((i = 0; i < n; i++)); do
  if [ -z "$splash_at" ]; then
    splash_shown "$work/shot-$i.png" && splash_at=$i
  elif onboarding_shown "$work/shot-$i.png"; then
    onboarding_at=$i
    break
  fi
done
[ -n "$splash_at" ] || fail "no splash on the first start ($n screens)"
[ -n "$onboarding_at" ] || fail "no onboarding after the splash ($n screens)"
echo "of $n screens, the splash first in screen $splash_at, the onboarding after it in screen $onboarding_at"
wait_for_log "INFO browser_lib: chrome-ready main" 30
screenshot_until 15 onboarding_shown || fail "the onboarding did not stay"
# "Skip" at the right of the onboarding's top row.
xdotool mousemove 1176 61 click 1
screenshot_until 30 strip_shown || fail "the window did not show after Skip"
# Local storage reaches the profile on disk before the window closes.
sleep 2
close_and_expect_exit_zero

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 30
end=$((SECONDS + 8))
shots=0
while [ $SECONDS -lt $end ]; do
  import -window root "$work/second.png" || fail "no screenshot"
  if splash_shown "$work/second.png" || onboarding_shown "$work/second.png"; then
    fail "the second start showed the splash or the onboarding"
  fi
  shots=$((shots + 1))
  sleep 0.3
done
screenshot_until 20 strip_shown || fail "the second start did not show the tab strip"
echo "second start: neither the splash nor the onboarding in $shots screens of 8 s, then the tab strip"
close_and_expect_exit_zero
echo "ok"
