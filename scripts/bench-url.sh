#!/usr/bin/env bash
# Times url::parse over real URLs against node's URL (ada inside) over the
# same list, both in process after a warm-up, median of 7 passes each.
# The list: the URLs written in this machine's documentation and headers
# (/usr/share/doc, /usr/include), at most 100,000, shuffled with a fixed
# seed; or the file given as the first argument.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBRIX_BUILD_DIR:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
list=${1:-}
if [ -z "$list" ]; then
  list=$work/urls.txt
  grep -rhoaE "(https?|wss?|ftp)://[^][ \"'<>()\\\\{}|^\`]+" /usr/share/doc /usr/include 2>/dev/null |
    sort -u | shuf -n 100000 --random-source=<(yes) > "$list" || true
fi
echo "urls: $(wc -l < "$list")"
ours=$(OMBRIX_URL_LIST=$list "$build/bench/ombrix_url_bench" --benchmark_filter=BM_ParseUrlList \
  --benchmark_repetitions=7 --benchmark_format=csv 2>/dev/null |
  awk -F, '$1 ~ /_median"?$/ {print $3}')
node_ms=$(node -e '
const urls = require("fs").readFileSync(process.argv[1], "utf8").split("\n").filter(Boolean);
const pass = () => { const t = process.hrtime.bigint(); for (const u of urls) { try { new URL(u); } catch {} } return Number(process.hrtime.bigint() - t) / 1e6; };
for (let i = 0; i < 3; ++i) pass();
const t = Array.from({length: 7}, pass).sort((a, b) => a - b);
console.log(t[3].toFixed(2));' "$list")
echo "url::parse median ${ours} ms, node URL median ${node_ms} ms"
awk -v a="$ours" -v b="$node_ms" 'BEGIN { printf "ratio (ombrix / node): %.2f\n", a / b }'
