#!/bin/bash
# Sets the offline render of web_audio_bench.cpp (60 s of a 440 Hz oscillator
# through a gain with 1000 automation events, 48 kHz stereo) beside the same
# graph in node-web-audio-api's OfflineAudioContext (the npm package pinned
# in the root package.json), timed around startRendering() alone, median of
# five, and prints the ratio of the two medians (the aim is at most 2).
#   engine/core-js/bench/compare_web_audio.sh [build/bench/ombrix_js_bench]
set -eu
root=$(cd "$(dirname "$0")/../../.." && pwd)
bench=${1:-build/bench/ombrix_js_bench}
ours=$("$bench" --benchmark_filter=BM_WebAudioOscillatorGain60s --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median"/ { print $3 }')
echo "ours BM_WebAudioOscillatorGain60s median ${ours} ms"
theirs=$(cd "$root" && node --input-type=module - <<'JS'
import { OfflineAudioContext } from 'node-web-audio-api';
const seconds = 60, rate = 48000, events = 1000;
async function once() {
  const ctx = new OfflineAudioContext(2, seconds * rate, rate);
  const osc = ctx.createOscillator(), gain = ctx.createGain();
  const step = seconds / events;
  for (let i = 0; i < events; i++) {
    const v = i % 2 ? 0.8 : 0.2;
    if (i % 4 === 3) gain.gain.exponentialRampToValueAtTime(v, (i + 1) * step);
    else gain.gain.linearRampToValueAtTime(v, (i + 1) * step);
  }
  osc.connect(gain).connect(ctx.destination);
  osc.start();
  const t = process.hrtime.bigint();
  await ctx.startRendering();
  return Number(process.hrtime.bigint() - t) / 1e6;
}
const times = [];
for (let k = 0; k < 5; k++) times.push(await once());
times.sort((a, b) => a - b);
console.log(times[2].toFixed(1));
JS
)
echo "node-web-audio-api startRendering median ${theirs} ms"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio %.2f (aim <= 2)\n", a / b }'
