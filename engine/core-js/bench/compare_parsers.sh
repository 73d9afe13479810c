#!/bin/sh
# Times script parsing of each bench source, warm and in-process, by meriyah
# under node (best of 10 after 5 warm-up parses) and by this engine's parser
# benchmark (BM_Parse over that one file, best of 5 repetitions, in ms), then
# prints both and their ratio (ours divided by meriyah's).
# Needs node and npm; meriyah is fetched into a temporary folder.
#   engine/core-js/bench/compare_parsers.sh [sources-dir] [build/bench/ombrix_js_bench]
set -eu
dir=${1:-build/js-bench-sources}
bench=${2:-build/bench/ombrix_js_bench}
meriyah=meriyah@4.5.0
dir=$(cd "$dir" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "$meriyah" >/dev/null && mkdir -p node_modules/meriyah &&
  tar xzf meriyah-*.tgz -C node_modules/meriyah --strip-components=1)
cat > "$work/time.js" <<'JS'
const { parseScript, parseModule } = require('meriyah');
const fs = require('fs');
const file = process.argv[2];
const src = fs.readFileSync(file, 'utf8');
const parse = file.includes('module') ? parseModule : parseScript;
for (let i = 0; i < 5; i++) parse(src, { next: true });
let best = Infinity;
for (let r = 0; r < 10; r++) {
  const t = process.hrtime.bigint();
  parse(src, { next: true });
  best = Math.min(best, Number(process.hrtime.bigint() - t) / 1e6);
}
console.log(best.toFixed(3));
JS
printf '%-30s %9s %12s %12s %7s\n' file MB meriyah_ms ombrix_ms ratio
tm=0 to=0 tb=0
for f in "$dir"/*.js; do
  name=$(basename "$f")
  one="$work/one"
  rm -rf "$one" && mkdir "$one" && ln -s "$f" "$one/$name"
  m=$(node "$work/time.js" "$f")
  o=$(OMBRIX_JS_BENCH_DIR="$one" "$bench" --benchmark_filter='BM_Parse$' --benchmark_repetitions=5 \
        --benchmark_format=csv 2>/dev/null | awk -F, '$1 == "\"BM_Parse\"" {
          if (best == "" || $3 + 0 < best) best = $3 + 0 } END { print best }')
  bytes=$(wc -c < "$f")
  printf '%-30s %9.2f %12.2f %12.2f %7.2f\n' "$name" "$(echo "$bytes / 1000000" | bc -l)" "$m" "$o" \
    "$(echo "$o / $m" | bc -l)"
  tm=$(echo "$tm + $m" | bc -l) to=$(echo "$to + $o" | bc -l) tb=$((tb + bytes))
done
printf '%-30s %9.2f %12.2f %12.2f %7.2f\n' total "$(echo "$tb / 1000000" | bc -l)" "$tm" "$to" "$(echo "$to / $tm" | bc -l)"
