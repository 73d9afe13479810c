#!/usr/bin/env bash
# Times `ombrix-cli render` on the benchmark's article page at width 1280 and
# the page's own height, a cold process each run, against Debian's chromium
# taking a headless screenshot of the same page at the same window size.
# Prints both median times, their ratio (ombrix ÷ chromium) and the text
# measurer's width-cache hit ratio. RUNS (default 7) sets the runs per side;
# the page may be given as the first argument. With --url first, the page's
# folder is served by a loopback nginx (a free 127.0.0.1 port, stopped at the
# end) and both load it over HTTP: the page loader's road with its sheets and
# images. Chromium is installed with apt when missing, for this benchmark only.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBRIX_BUILD_DIR:-$root/build}
over_url=""
if [ "${1:-}" = "--url" ]; then over_url=1; shift; fi
page=$(realpath "${1:-$root/engine/engine-shot/bench/pages/article.html}")
runs=${RUNS:-7}
width=1280
work=$(mktemp -d)
nginx_pid=""
trap '[ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null; rm -rf "$work"' EXIT
target=$page chromium_target="file://$page"
if [ -n "$over_url" ]; then
  while :; do
    port=$((20000 + RANDOM % 12000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  done
  cat >"$work/nginx.conf" <<EOF_NGINX
daemon off; master_process off; worker_processes 1; pid $work/nginx.pid; error_log $work/error.log;
events { worker_connections 64; }
http { access_log off; include /etc/nginx/mime.types;
  client_body_temp_path $work; proxy_temp_path $work; fastcgi_temp_path $work; uwsgi_temp_path $work; scgi_temp_path $work;
  server { listen 127.0.0.1:$port; root $(dirname "$page"); } }
EOF_NGINX
  /usr/sbin/nginx -p "$work" -c "$work/nginx.conf" -e "$work/error.log" &
  nginx_pid=$!
  for _ in $(seq 250); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.02; done
  target="http://127.0.0.1:$port/$(basename "$page")" chromium_target=$target
fi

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

size=$("$cli" render "$target" --width $width -o "$work/ombrix.png")
height=${size#*x}
stats=$("$cli" render "$target" --width $width --stats -o "$work/ombrix.png" 2>&1 >/dev/null | grep '^\[stats\]')

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

ombrix_times=() chromium_times=()
for i in $(seq "$runs"); do
  t0=$(now_ms)
  "$cli" render "$target" --width $width -o "$work/ombrix.png" >/dev/null
  ombrix_times+=($(( $(now_ms) - t0 )))
  t0=$(now_ms)
  chromium "${chromium_flags[@]}" --user-data-dir="$work/profile-$i" --screenshot="$work/chromium.png" \
    --window-size=$width,"$height" "$chromium_target" >/dev/null 2>&1
  chromium_times+=($(( $(now_ms) - t0 )))
done
[ -s "$work/chromium.png" ] || { echo "bench-render: chromium wrote no screenshot" >&2; exit 1; }

ombrix_ms=$(printf '%s\n' "${ombrix_times[@]}" | median)
chromium_ms=$(printf '%s\n' "${chromium_times[@]}" | median)
measure=$(sed -E 's/.*measure=([0-9]+).*/\1/' <<<"$stats")
hits=$(sed -E 's/.*width-hits=([0-9]+).*/\1/' <<<"$stats")
echo "page: $target ($(wc -c <"$page") bytes) at ${width}x$height, $runs cold runs each"
echo "ombrix-cli render: median ${ombrix_ms} ms"
echo "chromium --headless --screenshot: median ${chromium_ms} ms"
awk -v o="$ombrix_ms" -v c="$chromium_ms" 'BEGIN { printf "ratio (ombrix / chromium): %.2f\n", o / c }'
awk -v h="$hits" -v m="$measure" 'BEGIN { printf "width-cache hits: %d of %d measures (%.1f%%)\n", h, m, m ? 100 * h / m : 0 }'
