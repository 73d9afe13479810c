#!/usr/bin/env bash
# Find in page and reader view in the real window: Ctrl+F over a loopback
# page opens the find bar in a strip above the page (the page's web view moves
# down to make room), typing a word that occurs three times marks it in the
# page and counts 1/3, Enter steps on and wraps back to the same counter, and
# Escape closes the bar. Ctrl+Shift+R then covers the page with the reader
# view until Escape; the reader's screen is nearer a reference render of the
# expected reader markup (Debian's chromium, headless, with the chrome's own
# style sheet) than the page it covers.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export WINDOW_TEST_NO_SERVICES=1
source "$here/window_test_lib.bash"
run_in_display "$@"

mkdir -p "$work/site"
{
  printf '%s' '<!doctype html><title>Keepers page</title><body style="margin:0;background:#fff;font:16px serif">'
  printf '%s' '<div style="width:300px;height:40px;background:#ff0000"></div><article><h1>Lighthouse</h1>'
  printf '%s' '<p>Keeper one, keeper two and a third keeper stood on the rock.</p>'
  for i in 1 2 3; do
    printf '%s' '<p>The lighthouse stood on the last rock before the open sea, and for ninety years a family lived in the small white house at its foot, writing in a logbook every night about the wind, the weather and the ships.</p>'
  done
  printf '%s' '</article></body>'
} >"$work/site/keepers.html"
# The reader as it should look: the chrome's style sheet and fonts, the
# reader's column rule computed by the same formula, the article's markup.
chrome_dist=${OMBRIX_UI_DIST:-$here/../../ui/dist}
cp -r "$chrome_dist/assets" "$work/site/assets"
css=$(cd "$work/site" && ls assets/index-*.css | head -1)
write_reference() {
  {
    printf '<!doctype html><html class="accent-indigo"><head><meta charset="utf-8"><link rel="stylesheet" href="/%s"></head>' "$css"
    printf '%s' '<body style="margin:0"><div style="position:absolute;inset:0;overflow-y:auto;background:var(--b0)">'
    printf '%s' '<div id="col" class="mx-auto box-content px-[32px] py-[40px]"><div class="mb-[28px] flex items-center justify-between gap-[12px]">'
    printf '<span class="text-[11px] uppercase tracking-wider" style="color:var(--t4)">Reader · 127.0.0.1:%s</span>' "$port"
    printf '%s' '<div class="flex items-center gap-[6px]">'
    for b in A- A+ Wide; do
      printf '<button class="flex h-[28px] items-center gap-[5px] rounded-[8px] px-[10px] text-[12px] font-medium" style="background:var(--b3);color:var(--t2)">%s</button>' "$b"
    done
    printf '%s' '<button class="flex h-[28px] items-center gap-[5px] rounded-[8px] px-[10px] text-[12px] font-medium" style="background:var(--b3);color:var(--t2)"><svg width="10" height="10" viewBox="0 0 10 10" stroke="currentColor" stroke-width="1.6"><path d="M1 1l8 8M9 1l-8 8"/></svg>Close reader</button></div></div>'
    printf '%s' '<article class="reader-content"><h1 class="mb-[10px] text-[34px] leading-[1.2]" style="font-family:var(--font-display);color:var(--t1)">Lighthouse</h1>'
    printf '%s' '<div id="body" class="reader-body" style="color:var(--t2);font-size:17px;font-family:Georgia, &quot;Times New Roman&quot;, serif">'
    sed -e 's/.*<article>//' -e 's/<\/article>.*//' "$work/site/keepers.html"
    printf '%s' '</div></article></div></div><script>'
    # width = clamp(66 glyphs, 320, 980, window - 64); line height from the glyphs per line.
    printf '%s' 'const c=document.createElement("canvas").getContext("2d");c.font="17px Georgia, \"Times New Roman\", serif";'
    printf '%s' 'const s="the quick brown fox jumps over a lazy dog and then reads several long articles in a row";const g=c.measureText(s).width/87;'
    printf '%s' 'const w=Math.round(Math.min(Math.max(g*66,320),980,Math.max(innerWidth-64,320)));const n=Math.round(w/g);'
    printf '%s' 'document.getElementById("col").style.width=w+"px";document.getElementById("body").style.lineHeight=Math.round((1.45+Math.min(1,Math.max(0,(n-55)/40))*0.3)*100)/100;'
    printf '%s' '</script></body></html>'
  } >"$work/site/reader-reference.html"
}
# The reader's screen against the reference render placed where the content
# area is, and against the page it covered: nearer the reference, and within
# a mean channel difference of 12.
compare_reader_with_reference() {
  command -v chromium >/dev/null || { echo "chromium is missing: no reference render"; return 0; }
  read_content_rect
  chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --user-data-dir="$work/chromium" \
    --window-size="$rw,$rh" --screenshot="$work/reference-content.png" \
    "http://127.0.0.1:$port/reader-reference.html" >/dev/null 2>&1 || fail "chromium did not render the reference"
  read -r sw sh < <(identify -format '%w %h' "$work/reader.png")
  convert -size "${sw}x${sh}" xc:black "$work/reference-content.png" -geometry "+$rx+$ry" -composite "$work/reference.png"
  local verdict
  verdict=$(python3 "$here/screen_check.py" nearer "$work/reader.png" "$work/reference.png" "$work/page.png" "$rx" "$ry" "$rw" "$rh")
  echo "reader against the reference: $verdict"
  [ -n "${OMBRIX_TEST_SCREENS:-}" ] && cp "$work/reference.png" "$OMBRIX_TEST_SCREENS/find_reader-reference.png"
  read -r nearer mean <<<"$verdict"
  [ "$nearer" = "A" ] || fail "the reader looks more like the page than the reference ($verdict)"
  awk -v m="$mean" 'BEGIN { exit !(m < 12) }' || fail "the reader differs from the reference by $mean on average"
}
serve_site
write_reference

start_browser
wait_for_log "INFO browser_lib: chrome-ready main" 60
wait_for_window_title "New Tab - Ombrix Browser" 30
type_address "127.0.0.1:$port/keepers.html"
wait_for_window_title "Keepers page - Ombrix Browser" 40
red_at() { python3 "$here/screen_check.py" box "$1" ff0000 >"$work/box.txt"; }
screenshot_until 60 red_at || fail "the page did not appear"
read -r bx by bw bh <"$work/box.txt"
xdotool mousemove $((bx + bw + 200)) $((by + 200)) click 1
sleep 1

# The bar's strip pushes the page down by 54 px; the current match is orange.
xdotool key ctrl+f
wait_for_log "menu-action main find" 10
sleep 0.5
xdotool type --delay 40 keeper
found() {
  red_at "$1" || return 1
  local x y w h
  read -r x y w h <"$work/box.txt"
  [ "$y" -eq $((by + 54)) ] && python3 "$here/screen_check.py" box "$1" ff9800 >/dev/null
}
screenshot_until 30 found || fail "no marked match below the find bar's strip ($(cat "$work/box.txt"))"
strip_y=$((by))
sleep 0.5
import -window root "$work/first.png"
# The counter and the buttons right of the input (whose caret blinks): the bar
# ends 14 px from the right edge, its input is the first 185 px of its 386.
strip_same() { python3 "$here/screen_check.py" same "$work/first.png" "$1" 1085 "$strip_y" 180 54 8; }
# Enter moves to the second match: the counter changes; two more wrap to the first again.
xdotool key Return
strip_changed() { ! strip_same "$1"; }
screenshot_until 20 strip_changed || fail "Enter did not step to the next match"
xdotool key Return
sleep 0.5
xdotool key Return
screenshot_until 20 strip_same || fail "three steps did not wrap back to the first match"

xdotool key Escape
closed() { red_at "$1" && [ "$(cut -d' ' -f2 "$work/box.txt")" -eq "$by" ] && ! python3 "$here/screen_check.py" box "$1" ff9800 >/dev/null; }
screenshot_until 20 closed || fail "Escape left the find bar or its marks"

# The reader hides the page's web view behind its own cover.
xdotool mousemove $((bx + bw + 200)) $((by + 200)) click 1
sleep 0.5
import -window root "$work/page.png"
xdotool key ctrl+shift+r
wait_for_log "menu-action main reader" 10
no_red() { ! red_at "$1"; }
screenshot_until 30 no_red || fail "the reader did not cover the page"
# Once the fade and the fonts have settled.
sleep 2
import -window root "$work/reader.png"
compare_reader_with_reference
xdotool key Escape
screenshot_until 30 red_at || fail "the page did not come back after the reader closed"
close_and_expect_exit_zero
echo "ok"
