# ombrix-cli audio-render: a script's last startRendering() as a float WAV or
# raw samples, its size line, the failures; and js --bytes handing a file to
# a script. Where Debian's sox is installed, a 440 Hz sine at half gain is
# compared with sox's own rendering of it.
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
finish
