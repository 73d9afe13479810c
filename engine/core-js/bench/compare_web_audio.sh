#!/bin/bash
# Sets the offline render of web_audio_bench.cpp (60 s of a 440 Hz oscillator
# through a gain with 1000 automation events, 48 kHz stereo) beside the same
# graph in node-web-audio-api's OfflineAudioContext (the npm package pinned
# in the root package.json), timed around startRendering() alone, median of
# five, and prints the ratio of the two medians (the aim is at most 2); the
# same for 60 s of oscillator -> biquad -> convolver (2 s impulse) ->
# compressor (aim at most 3); and FLAC decoding of two minutes of stereo
# made with sox and flac -8, against `flac -d -c` with its output discarded
# (speed ratio, aim at least 0.5).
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

ours=$("$bench" --benchmark_filter=BM_WebAudioDspChain60s --benchmark_format=csv 2>/dev/null |
  awk -F, '/DspChain/ { print $3 }')
echo "ours BM_WebAudioDspChain60s ${ours} ms"
theirs=$(cd "$root" && node --input-type=module - <<'JS'
import { OfflineAudioContext } from 'node-web-audio-api';
const seconds = 60, rate = 44100;
async function once() {
  const ctx = new OfflineAudioContext(2, seconds * rate, rate);
  const osc = ctx.createOscillator(), biquad = ctx.createBiquadFilter();
  biquad.frequency.value = 2000;
  const taps = 2 * rate, impulse = ctx.createBuffer(1, taps, rate), d = impulse.getChannelData(0);
  let noise = 12345;
  for (let i = 0; i < taps; i++) {
    noise = (Math.imul(noise, 1664525) + 1013904223) >>> 0;
    d[i] = ((noise >>> 8) / 8388608 - 1) * Math.exp(-i / (0.3 * rate)) * 0.05;
  }
  const convolver = ctx.createConvolver(); convolver.normalize = false; convolver.buffer = impulse;
  const compressor = ctx.createDynamicsCompressor();
  osc.connect(biquad).connect(convolver).connect(compressor).connect(ctx.destination);
  osc.start();
  const t = process.hrtime.bigint();
  await ctx.startRendering();
  return Number(process.hrtime.bigint() - t) / 1e6;
}
const times = [];
for (let k = 0; k < 3; k++) times.push(await once());
times.sort((a, b) => a - b);
console.log(times[1].toFixed(1));
JS
)
echo "node-web-audio-api filter chain median ${theirs} ms"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "ratio %.2f (aim <= 3)\n", a / b }'

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
sox -n -r 44100 -c 2 -b 16 "$tmp/long.wav" synth 120 sine 440 pinknoise vol 0.5
flac -s -f -8 "$tmp/long.wav" -o "$tmp/long.flac"
ours=$(OMBRIX_FLAC_BENCH="$tmp/long.flac" "$bench" --benchmark_filter=BM_FlacDecode --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null | awk -F, '/_median"/ { print $3 }')
start=$(date +%s%N)
for k in 1 2 3 4 5; do flac -s -d -c "$tmp/long.flac" > /dev/null; done
theirs=$(( ($(date +%s%N) - start) / 5000000 ))
echo "ours BM_FlacDecode median ${ours} ms, flac -d -c ${theirs} ms"
awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "speed ratio %.2f (aim >= 0.5)\n", b / a }'
