#!/bin/bash
# Sets the streams pipeline of streams_bench.cpp (64 MiB of 16 KiB chunks
# through a TransformStream and a TextDecoderStream) beside the same script
# under node --jitless, timed inside node until its promise settles (best of
# five). The goal is within 3x of node --jitless.
#   engine/core-js/bench/compare_streams.sh [build/bench/ombrix_js_bench]
set -eu
bench=${1:-build/bench/ombrix_js_bench}
dir=$(dirname "$0")/streams
"$bench" --benchmark_filter='BM_StreamsTransformAndDecode64MiB'
command -v node >/dev/null || exit 0
node --jitless -e "
const src = require('fs').readFileSync('$dir/pipeline.js', 'utf8');
(async () => {
  let best = Infinity;
  for (let k = 0; k < 5; k++) {
    const t = process.hrtime.bigint();
    const n = await (0, eval)(src + '; pipelineDone');
    if (n !== 67108864) throw new Error('wrong count ' + n);
    best = Math.min(best, Number(process.hrtime.bigint() - t) / 1e6);
  }
  console.log('node --jitless pipeline', best.toFixed(1) + ' ms');
})();"
