#!/usr/bin/env bash
# Times `ombrix-cli render` on the benchmark's article page at width 1280 and
# the page's own height, a cold process each run, against Debian's chromium
# taking a headless screenshot of the same page at the same window size.
# Prints both median times, their ratio (ombrix ÷ chromium) and the text
# measurer's width-cache hit ratio. RUNS (default 7) sets the runs per side;
# the page may be given as the first argument. Chromium is installed with apt
# when missing, for this benchmark only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBRIX_BUILD_DIR:-$root/build}
page=$(realpath "${1:-$root/engine/engine-shot/bench/pages/article.html}")
runs=${RUNS:-7}
width=1280
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/scripts/build.sh" --target ombrix-cli >/dev/null
cli=$build/bin/ombrix-cli

if ! command -v chromium >/dev/null; then
  echo "installing Debian's chromium for the comparison" >&2
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get install -y chromium >/dev/null
fi
chromium_flags=(--headless --hide-scrollbars --disable-gpu)
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" -eq 0 ] && chromium_flags+=(--no-sandbox)

size=$("$cli" render "$page" --width $width -o "$work/ombrix.png")
height=${size#*x}
stats=$("$cli" render "$page" --width $width --stats -o "$work/ombrix.png" 2>&1 >/dev/null | grep '^\[stats\]')

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ombrix_times=() chromium_times=()
for i in $(seq "$runs"); do
  t0=$(now_ms)
  "$cli" render "$page" --width $width -o "$work/ombrix.png" >/dev/null
  ombrix_times+=($(( $(now_ms) - t0 )))
  t0=$(now_ms)
  chromium "${chromium_flags[@]}" --user-data-dir="$work/profile-$i" --screenshot="$work/chromium.png" \
    --window-size=$width,"$height" "file://$page" >/dev/null 2>&1
  chromium_times+=($(( $(now_ms) - t0 )))
done
[ -s "$work/chromium.png" ] || { echo "bench-render: chromium wrote no screenshot" >&2; exit 1; }

ombrix_ms=$(printf '%s\n' "${ombrix_times[@]}" | median)
chromium_ms=$(printf '%s\n' "${chromium_times[@]}" | median)
measure=$(sed -E 's/.*measure=([0-9]+).*/\1/' <<<"$stats")
hits=$(sed -E 's/.*width-hits=([0-9]+).*/\1/' <<<"$stats")
echo "page: $page ($(wc -c <"$page") bytes) at ${width}x$height, $runs cold runs each"
echo "ombrix-cli render: median ${ombrix_ms} ms"
echo "chromium --headless --screenshot: median ${chromium_ms} ms"
awk -v o="$ombrix_ms" -v c="$chromium_ms" 'BEGIN { printf "ratio (ombrix / chromium): %.2f\n", o / c }'
awk -v h="$hits" -v m="$measure" 'BEGIN { printf "width-cache hits: %d of %d measures (%.1f%%)\n", h, m, m ? 100 * h / m : 0 }'
