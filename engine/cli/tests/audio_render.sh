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
