# ombrix-cli audio-render: a script's last startRendering() as a float WAV or
# raw samples, its size line, the failures; and js --bytes handing a file to
# a script. A 440 Hz sine at half gain is compared with Debian's sox, and a
# few graphs with node-web-audio-api, where they are installed.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat > "$tmp/sine.js" <<'JS'
var ctx = new OfflineAudioContext(1, 44100, 44100);
var o = ctx.createOscillator(), g = ctx.createGain();
g.gain.value = 0.5;
o.connect(g).connect(ctx.destination);
ctx.startRendering();
JS
cat > "$tmp/two.js" <<'JS'
var a = new OfflineAudioContext(1, 10, 8000);
a.startRendering();
var b = new OfflineAudioContext(2, 3, 22050);
var s = b.createConstantSource(); s.offset.value = 0.25; s.connect(b.destination);
b.startRendering().then(function (r) { console.log('rendered ' + r.length); });
JS
expect_out "size line" "1x44100@44100" "$CLI" audio-render "$tmp/sine.js" -o "$tmp/sine.wav"
# 44 bytes of RIFF/fmt/data headers plus the 18-byte fmt and the fact chunk: 58, then 4 bytes a sample.
expect_out "wav size" "176458" stat -c %s "$tmp/sine.wav"
expect_out "wav format tag: IEEE float, 1 channel" "0300 0100" \
  bash -c "od -An -tx1 -j20 -N4 '$tmp/sine.wav' | awk '{print \$1\$2, \$3\$4}'"
expect_out "the last rendering wins, console lines kept" "$(printf 'rendered 3\n2x3@22050')" \
  "$CLI" audio-render "$tmp/two.js" --f32le -o "$tmp/two.raw"
expect_out "raw floats interleaved" "0.25 0.25 0.25 0.25 0.25 0.25" \
  bash -c "od -An -tf4 -v '$tmp/two.raw' | xargs | sed 's/0\.25\(0*\)/0.25/g'"
echo 'var x = 1;' > "$tmp/none.js"
expect_fail "no rendering" "$CLI" audio-render "$tmp/none.js" -o "$tmp/none.wav"
[ "$("$CLI" audio-render "$tmp/none.js" -o "$tmp/none.wav" 2>&1)" = "no rendering" ] ||
  { echo "FAIL no rendering message"; fails=$((fails+1)); }
echo 'throw new Error("boom")' > "$tmp/throw.js"
expect_fail "script error" "$CLI" audio-render "$tmp/throw.js" -o "$tmp/t.wav"
expect_fail "missing -o" "$CLI" audio-render "$tmp/sine.js"
expect_fail "bad --bytes" "$CLI" audio-render "$tmp/sine.js" --bytes nothing -o "$tmp/x.wav"

# --bytes: the file as a global ArrayBuffer, in both commands.
printf 'abc' > "$tmp/three.bin"
expect_out "js --bytes" "3 98" "$CLI" js --bytes data="$tmp/three.bin" -e 'print(data.byteLength, new Uint8Array(data)[1])'
cat > "$tmp/bytes.js" <<'JS'
var ctx = new OfflineAudioContext(1, 1, 44100);
var b = ctx.createBuffer(1, 1, 44100); b.getChannelData(0)[0] = new Uint8Array(data).length / 4;
var s = ctx.createBufferSource(); s.buffer = b; s.connect(ctx.destination);
ctx.startRendering();
JS
"$CLI" audio-render "$tmp/bytes.js" --bytes data="$tmp/three.bin" --f32le -o "$tmp/bytes.raw" >/dev/null
expect_out "audio-render --bytes" "0.75" bash -c "od -An -tf4 '$tmp/bytes.raw' | xargs"

# Against sox: the sine at half gain within 1e-4 per sample. sox's output
# opens and closes with short transients of its own (about 1e-3 at frame 0,
# gone within 32 frames); the frames between the first and last 64 are
# compared.
if command -v sox >/dev/null; then
  sox -n -r 44100 -b 32 -e floating-point "$tmp/ref.wav" synth 1 sine 440 vol 0.5 2>/dev/null
  sox "$tmp/ref.wav" -t f32 "$tmp/ref.raw"
  sox "$tmp/sine.wav" -t f32 "$tmp/ours.raw"
  worst=$(python3 - "$tmp/ref.raw" "$tmp/ours.raw" <<'PY'
import struct, sys
a = open(sys.argv[1], 'rb').read(); b = open(sys.argv[2], 'rb').read()
x = struct.unpack('<%df' % (len(a) // 4), a); y = struct.unpack('<%df' % (len(b) // 4), b)
print('length' if len(x) != len(y) else ('ok' if max(abs(p - q) for p, q in zip(x[64:-64], y[64:-64])) <= 1e-4 else 'off'))
PY
)
  [ "$worst" = ok ] || { echo "FAIL sine against sox: $worst"; fails=$((fails+1)); }
fi
# Biquad kernels against sox's direct-form filter: a lowpass and a peaking
# filter at fixed settings over our own 440 Hz sine at half gain, sox given the
# coefficients of the Web Audio API's formulas (printed by the same script),
# within 1e-4 per sample.
if command -v sox >/dev/null; then
  printf 'var ctx = new OfflineAudioContext(1, 22050, 44100); var o = ctx.createOscillator(); o.frequency.value = 440;\n%s\n' \
    'var g = ctx.createGain(); g.gain.value = 0.5; o.connect(g); g.connect(ctx.destination); o.start(); ctx.startRendering();' \
    > "$tmp/osc.js"
  "$CLI" audio-render "$tmp/osc.js" --f32le -o "$tmp/sine.raw" >/dev/null
  for setting in "lowpass 1000 0.7 0" "peaking 3000 2 -6"; do
    set -- $setting
    cat > "$tmp/bq.js" <<JS
var ctx = new OfflineAudioContext(1, 22050, 44100);
var o = ctx.createOscillator(); o.frequency.value = 440;
var f = ctx.createBiquadFilter(); f.type = '$1'; f.frequency.value = $2; f.Q.value = $3; f.gain.value = $4;
var g = ctx.createGain(); g.gain.value = 0.5; o.connect(g); g.connect(f); f.connect(ctx.destination); o.start();
var w = 2 * Math.PI * $2 / 44100, sn = Math.sin(w), cs = Math.cos(w), A = Math.pow(10, $4 / 40);
var al = '$1' == 'lowpass' ? sn / (2 * Math.pow(10, $3 / 20)) : sn / (2 * $3);
var k = '$1' == 'lowpass' ? [(1 - cs) / 2, 1 - cs, (1 - cs) / 2, 1 + al, -2 * cs, 1 - al]
                         : [1 + al * A, -2 * cs, 1 - al * A, 1 + al / A, -2 * cs, 1 - al / A];
console.log(k.join(' '));
ctx.startRendering();
JS
    coefs=$("$CLI" audio-render "$tmp/bq.js" --f32le -o "$tmp/bq.raw" | head -1)
    # shellcheck disable=SC2086
    sox -r 44100 -c 1 -t f32 "$tmp/sine.raw" -t f32 "$tmp/bq_ref.raw" biquad $coefs 2>/dev/null
    verdict=$(python3 - "$tmp/bq_ref.raw" "$tmp/bq.raw" <<'PY'
import struct, sys
a = open(sys.argv[1], 'rb').read(); b = open(sys.argv[2], 'rb').read()
x = struct.unpack('<%df' % (len(a) // 4), a); y = struct.unpack('<%df' % (len(b) // 4), b)
n = min(len(x), len(y))
print('ok' if n == 22050 and max(abs(p - q) for p, q in zip(x, y)) <= 1e-4 else 'off')
PY
)
    [ "$verdict" = ok ] || { echo "FAIL biquad $1 against sox: $verdict"; fails=$((fails+1)); }
  done
fi
# Analyser readings against numpy: its Blackman window over the last
# fftSize rendered frames, the transform, magnitudes over the size and the
# recursive average over successive reader calls, within 0.1 dB in every
# bin; the tone's own bin reads its level once the average has settled.
# (The python3 first on PATH may lack numpy where Debian's has it.)
py=
for p in python3 /usr/bin/python3; do "$p" -c 'import numpy' 2>/dev/null && { py=$p; break; }; done
if [ -n "$py" ]; then
  for setting in "1000 0.5 2048 0.8" "3150 0.25 512 0.5" "440 0.9 32768 0" "6000 0.1 32 0.95"; do
    set -- $setting
    cat > "$tmp/an.js" <<JS
var ctx = new OfflineAudioContext(1, 44100, 44100);
var o = ctx.createOscillator(); o.frequency.value = $1;
var g = ctx.createGain(); g.gain.value = $2;
var a = ctx.createAnalyser(); a.fftSize = $3; a.smoothingTimeConstant = $4;
o.connect(g); g.connect(a); a.connect(ctx.destination); o.start();
ctx.startRendering().then(function () {
  var f = new Float32Array(a.frequencyBinCount);
  for (var i = 0; i < 30; i++) { a.getFloatFrequencyData(f); if (i == 0 || i == 29) console.log(Array.prototype.join.call(f, ' ')); }
});
JS
    "$CLI" audio-render "$tmp/an.js" --f32le -o "$tmp/an.raw" > "$tmp/an.txt"
    verdict=$("$py" - "$tmp/an.raw" "$tmp/an.txt" "$3" "$4" "$1" "$2" <<'PY'
import sys, numpy as np
raw, txt, n, tau, freq, amp = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]), float(sys.argv[6])
x = np.fromfile(raw, dtype='<f4').astype(np.float64)[-n:]
mag = np.abs(np.fft.fft(x * np.blackman(n)))[: n // 2] / n
lines = open(txt).read().split('\n')
first = np.array([float(v) for v in lines[0].split()]); last = np.array([float(v) for v in lines[1].split()])
smooth = np.zeros(n // 2); refs = []
for k in range(30):
    smooth = tau * smooth + (1 - tau) * mag
    refs.append(20 * np.log10(np.maximum(smooth, 1e-300)))
bad = []
for got, ref, name in ((first, refs[0], 'first'), (last, refs[29], 'last')):
    if len(got) != n // 2: bad.append(name + ' length'); continue
    err = np.max(np.abs(got - ref))
    if err > 0.1: bad.append('%s off by %.3f dB' % (name, err))
# A steady tone near a bin centre: the peak of the settled reading is within
# 1.5 dB of amp * 0.42 / 2 (the Blackman window's coherent gain), whatever tau.
level = 20 * np.log10(amp * 0.42 / 2)
if tau < 0.9 and abs(np.max(last) - level) > 1.5: bad.append('peak %.2f dB, level %.2f dB' % (np.max(last), level))
print(' '.join(bad) if bad else 'ok')
PY
)
    [ "$verdict" = ok ] || { echo "FAIL analyser $setting against numpy: $verdict"; fails=$((fails+1)); }
  done
fi
# Against node-web-audio-api (pinned in package.json): the same scripts in its
# OfflineAudioContext, every sample within 1e-4. The graphs keep to what both
# define alike: sources started at 0, automation whose first event is at 0,
# buffers at their own rates, looping and the end of a buffer that does not
# loop.
if command -v node >/dev/null && [ -d "$SOURCE_DIR/node_modules/node-web-audio-api" ]; then
  mkdir -p "$tmp/graphs"
  cat > "$tmp/graphs/ramps.js" <<'JS'
var ctx = new OfflineAudioContext(2, 24000, 48000);
var o = ctx.createOscillator(), g = ctx.createGain();
o.frequency.setValueAtTime(300, 0); o.frequency.linearRampToValueAtTime(900, 0.4);
g.gain.setValueAtTime(0.2, 0); g.gain.linearRampToValueAtTime(0.8, 0.2); g.gain.exponentialRampToValueAtTime(0.1, 0.45);
o.connect(g); g.connect(ctx.destination); o.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/buffers.js" <<'JS'
var ctx = new OfflineAudioContext(2, 3000, 44100);
var b = ctx.createBuffer(2, 1000, 22050);
for (var c = 0; c < 2; c++) { var d = b.getChannelData(c); for (var i = 0; i < 1000; i++) d[i] = Math.sin(i / (7 + c)); }
var s = ctx.createBufferSource(); s.buffer = b; s.playbackRate.value = 0.75; s.connect(ctx.destination); s.start();
var l = ctx.createBuffer(1, 5, 44100); var e = l.getChannelData(0); for (var i = 0; i < 5; i++) e[i] = i / 4;
var t = ctx.createBufferSource(); t.buffer = l; t.loop = true; t.playbackRate.value = 0.5;
var g = ctx.createGain(); g.gain.value = 0.5; t.connect(g); g.connect(ctx.destination); t.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/targets.js" <<'JS'
var ctx = new OfflineAudioContext(1, 4410, 44100);
var c = ctx.createConstantSource(); c.offset.setValueAtTime(1, 0); c.offset.setTargetAtTime(0.2, 0, 0.005);
var o = ctx.createOscillator(); o.frequency.value = 1000; o.detune.value = -1200;
var g = ctx.createGain(); g.gain.setValueAtTime(0, 0); g.gain.linearRampToValueAtTime(1, 0.1);
c.connect(ctx.destination); o.connect(g); g.connect(ctx.destination); c.start(); o.start();
ctx.startRendering();
JS
  # The filtering nodes: every biquad type (Q and gain set; two sines in),
  # stereo panning and merging, the equal-power panner's three distance
  # models, a two-channel convolver longer than one transform block, a wave
  # shaper and a delay, and compressors with soft and hard knees (their
  # look-ahead and make-up gain) on signals that cross their thresholds, one
  # with automated parameters read once a render quantum (node-web-audio-api
  # applies a parameter's events from its second quantum on, so this graph
  # starts each at its default value).
  for type in lowpass highpass bandpass notch peaking lowshelf highshelf allpass; do
    cat > "$tmp/graphs/biquad_$type.js" <<JS
var ctx = new OfflineAudioContext(2, 8000, 44100);
var f = ctx.createBiquadFilter(); f.type = '$type'; f.frequency.value = 1200; f.Q.value = 3; f.gain.value = 6;
var a = ctx.createOscillator(); a.frequency.value = 220; var b = ctx.createOscillator(); b.frequency.value = 2500;
a.connect(f); b.connect(f); f.connect(ctx.destination); a.start(); b.start();
ctx.startRendering();
JS
  done
  cat > "$tmp/graphs/biquad_sweep.js" <<'JS'
var ctx = new OfflineAudioContext(1, 8000, 44100);
var f = ctx.createBiquadFilter(); f.frequency.setValueAtTime(200, 0); f.frequency.linearRampToValueAtTime(5000, 0.18);
f.Q.value = 8; f.detune.value = 100;
var a = ctx.createOscillator(); a.frequency.value = 700; a.connect(f); f.connect(ctx.destination); a.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/panning.js" <<'JS'
var ctx = new OfflineAudioContext(2, 4000, 44100);
var o = ctx.createOscillator(); o.frequency.value = 300;
var p = ctx.createStereoPanner(); p.pan.setValueAtTime(-0.6, 0); p.pan.linearRampToValueAtTime(0.8, 0.05);
var m = ctx.createChannelMerger(2); var c = ctx.createConstantSource(); c.offset.value = 0.3;
o.connect(m, 0, 0); c.connect(m, 0, 1);
var q = ctx.createStereoPanner(); q.pan.value = 0.4; m.connect(q);
o.connect(p); p.connect(ctx.destination); q.connect(ctx.destination); o.start(); c.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/panner.js" <<'JS'
var ctx = new OfflineAudioContext(2, 4000, 44100);
var o = ctx.createOscillator(); o.frequency.value = 500;
var p = ctx.createPanner(); p.panningModel = 'equalpower'; p.positionX.value = 2; p.positionZ.value = -1;
var q = ctx.createPanner(); q.panningModel = 'equalpower'; q.distanceModel = 'linear'; q.positionX.value = -3;
q.positionZ.value = -4; q.maxDistance = 20;
var r = ctx.createPanner(); r.panningModel = 'equalpower'; r.distanceModel = 'exponential'; r.positionX.value = -0.5;
r.positionZ.value = -6;
o.connect(p); o.connect(q); o.connect(r); p.connect(ctx.destination); q.connect(ctx.destination); r.connect(ctx.destination);
o.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/convolver.js" <<'JS'
var ctx = new OfflineAudioContext(2, 6000, 44100);
var o = ctx.createOscillator(); o.frequency.value = 330;
var b = ctx.createBuffer(2, 1000, 44100);
for (var c = 0; c < 2; c++) { var d = b.getChannelData(c); for (var i = 0; i < 1000; i++) d[i] = Math.exp(-i / (100 + 50 * c)) * Math.sin(i * (c + 1)) * 0.1; }
var v = ctx.createConvolver(); v.normalize = false; v.buffer = b;
o.connect(v); v.connect(ctx.destination); o.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/shaper_delay.js" <<'JS'
var ctx = new OfflineAudioContext(1, 3000, 44100);
var o = ctx.createOscillator(); o.frequency.value = 200;
var w = ctx.createWaveShaper(); w.curve = new Float32Array([-0.5, 0, 0.2, 0.9]);
var d = ctx.createDelay(); d.delayTime.value = 37 / 44100;
o.connect(w); w.connect(ctx.destination); o.connect(d); d.connect(ctx.destination); o.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/compressor.js" <<'JS'
var ctx = new OfflineAudioContext(2, 12000, 44100);
var o = ctx.createOscillator(); o.frequency.value = 220;
var g = ctx.createGain(); g.gain.setValueAtTime(0.05, 0); g.gain.setValueAtTime(1, 0.06); g.gain.setValueAtTime(0.2, 0.17);
var c = ctx.createDynamicsCompressor();
o.connect(g); g.connect(c); c.connect(ctx.destination); o.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/compressor_settings.js" <<'JS'
var ctx = new OfflineAudioContext(2, 12000, 48000);
var a = ctx.createOscillator(); a.frequency.value = 150; var b = ctx.createOscillator(); b.frequency.value = 1100;
var m = ctx.createChannelMerger(2); a.connect(m, 0, 0); b.connect(m, 0, 1);
var c = ctx.createDynamicsCompressor(); c.threshold.value = -40; c.knee.value = 6; c.ratio.value = 4;
c.attack.value = 0.01; c.release.value = 0.1;
m.connect(c); c.connect(ctx.destination); a.start(); b.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/compressor_automated.js" <<'JS'
var ctx = new OfflineAudioContext(1, 9000, 44100);
var o = ctx.createOscillator(); o.frequency.value = 330;
var c = ctx.createDynamicsCompressor(); c.threshold.setValueAtTime(-24, 0); c.threshold.linearRampToValueAtTime(-50, 0.1);
c.ratio.setValueAtTime(12, 0); c.ratio.setValueAtTime(3, 0.15); c.knee.setValueAtTime(30, 0); c.knee.setValueAtTime(5, 0.12);
c.release.value = 0.05;
o.connect(c); c.connect(ctx.destination); o.start();
ctx.startRendering();
JS
  cat > "$tmp/graphs/compressor_hard_knee.js" <<'JS'
var ctx = new OfflineAudioContext(1, 6000, 22050);
var o = ctx.createOscillator(); o.frequency.value = 90;
var g = ctx.createGain(); g.gain.setValueAtTime(0.9, 0); g.gain.linearRampToValueAtTime(0.05, 0.2);
var c = ctx.createDynamicsCompressor(); c.threshold.value = -12; c.knee.value = 0; c.ratio.value = 20;
c.attack.value = 0; c.release.value = 0.5;
o.connect(g); g.connect(c); c.connect(ctx.destination); o.start();
ctx.startRendering();
JS
  for js in "$tmp"/graphs/*.js; do
    "$CLI" audio-render "$js" --f32le -o "${js%.js}.raw" >/dev/null
    verdict=$(cd "$SOURCE_DIR" && node --input-type=module - "$js" "${js%.js}.raw" <<'NODE'
import { OfflineAudioContext } from 'node-web-audio-api';
import fs from 'fs';
const [script, rawPath] = process.argv.slice(2);
const make = new Function('OfflineAudioContext', fs.readFileSync(script, 'utf8').replace('ctx.startRendering();', 'return ctx;'));
const buffer = await make(OfflineAudioContext).startRendering();
const raw = fs.readFileSync(rawPath);
const ours = new Float32Array(raw.buffer.slice(raw.byteOffset, raw.byteOffset + raw.length));
let worst = ours.length === buffer.length * buffer.numberOfChannels ? 0 : Infinity;
for (let c = 0; c < buffer.numberOfChannels && worst !== Infinity; c++) {
  const theirs = buffer.getChannelData(c);
  for (let m = 0; m < buffer.length; m++) worst = Math.max(worst, Math.abs(theirs[m] - ours[m * buffer.numberOfChannels + c]));
}
console.log(worst <= 1e-4 ? 'ok' : 'off by ' + worst);
NODE
)
    [ "$verdict" = ok ] || { echo "FAIL $(basename "$js") against node-web-audio-api: $verdict"; fails=$((fails+1)); }
  done
fi
finish
