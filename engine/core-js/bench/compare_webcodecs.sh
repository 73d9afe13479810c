#!/bin/bash
# Checks the WebCodecs objects from outside, through `ombrix-cli js`:
# - G.711: one second of 8 kHz PCM (a chirp with noise) encoded by Debian's
#   sox with -e a-law and -e u-law; AudioDecoder "alaw"/"ulaw" output equals
#   sox's own decoding of the same bytes sample for sample;
# - VP8: a clip made by ffmpeg (libvpx) in WebM, its frames cut into chunks
#   by the script; `vpxdec --i420` per-frame MD5s equal the landed decoder's
#   (`ombrix-cli vp8`), and each VideoFrame the VideoDecoder delivers holds
#   exactly the RGBA bytes of `ombrix-cli vp8 --rgba` (SHA-256 per frame);
# - ImageDecoder: GIF, PNG, WebP and JPEG fixtures made by ImageMagick
#   against `convert FILE rgba:-`, within 1 (JPEG 3) per channel.
#   engine/core-js/bench/compare_webcodecs.sh [build/ombrix-cli]
set -eu
cli=$(realpath "${1:-build/ombrix-cli}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# ---- G.711 ----
sox -n -r 8000 -c 1 -b 16 -e signed pcm.raw synth 1 sine 100-3000 synth 1 whitenoise mix 2>/dev/null ||
  sox -n -r 8000 -c 1 -b 16 -e signed pcm.raw synth 1 sine 100-3000
g711_failed=0
for law in a-law u-law; do
  sox -t raw -r 8000 -e signed -b 16 -c 1 pcm.raw -t raw -r 8000 -e $law -b 8 -c 1 coded.raw
  sox -t raw -r 8000 -e $law -b 8 -c 1 coded.raw -t raw -r 8000 -e signed -b 16 -c 1 sox.raw
  codec=$([ $law = a-law ] && echo alaw || echo ulaw)
  cat > g711.js <<JS
const d = new AudioDecoder({output: a => {
  const out = new Int16Array(a.numberOfFrames);
  a.copyTo(out, {});
  print(Array.from(out).join('\n'));
}, error: e => print('error ' + e.message)});
d.configure({codec: '$codec', sampleRate: 8000, numberOfChannels: 1});
d.decode(new EncodedAudioChunk({type: 'key', timestamp: 0, data: coded}));
JS
  "$cli" js g711.js --bytes coded=coded.raw > ours.txt
  python3 - "$law" <<'PY' || g711_failed=1
import struct, sys
sox = struct.unpack('<%dh' % (len(open('sox.raw', 'rb').read()) // 2), open('sox.raw', 'rb').read())
ours = [int(l) for l in open('ours.txt') if l.strip()]
diff = sum(1 for a, b in zip(sox, ours) if a != b) + abs(len(sox) - len(ours))
print('G.711 %s: %d samples, %d differ from sox' % (sys.argv[1], len(sox), diff))
sys.exit(1 if diff else 0)
PY
done

# ---- VP8 ----
ffmpeg -v error -y -f lavfi -i testsrc2=size=640x360:rate=30 -frames:v 60 -c:v libvpx -b:v 600k clip.webm
ffmpeg -v error -y -i clip.webm -c copy clip.ivf
mkdir -p vpx rgba
vpxdec --i420 -o vpx/frame-%4.i420 clip.ivf
(cd vpx && md5sum frame-*.i420 | awk '{ print $1 }') > vpxdec.md5
"$cli" vp8 --rgba rgba clip.ivf > ombrix.md5
if cmp -s vpxdec.md5 ombrix.md5; then vp8_md5=ok; else vp8_md5=differ; fi
echo "VP8 I420: $(wc -l < vpxdec.md5) frames, vpxdec --i420 MD5s vs ombrix-cli vp8: $vp8_md5"
(cd rgba && for f in frame-*.rgba; do sha256sum "$f" | awk '{ print $1 }'; done) > rgba.sha
cat > vp8.js <<'JS'
// IVF (32-byte header, then 12-byte frame headers) cut into chunks here.
const bytes = new Uint8Array(clip);
const le32 = at => bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] * 16777216);
const hex = b => Array.from(new Uint8Array(b), x => x.toString(16).padStart(2, '0')).join('');
const frames = [];
const d = new VideoDecoder({output: f => frames.push(f), error: e => print('error ' + e.message)});
d.configure({codec: 'vp8'});
for (let at = 32, i = 0; at + 12 <= bytes.length; ++i) {
  const size = le32(at);
  const data = bytes.slice(at + 12, at + 12 + size);
  d.decode(new EncodedVideoChunk({type: (data[0] & 1) ? 'delta' : 'key', timestamp: i * 33333, data}));
  at += 12 + size;
}
d.flush().then(async () => {
  for (const f of frames) {
    const out = new Uint8Array(f.allocationSize());
    await f.copyTo(out);
    print(hex(await crypto.subtle.digest('SHA-256', out)));
  }
});
JS
"$cli" js vp8.js --bytes clip=clip.ivf > ours.sha
if cmp -s rgba.sha ours.sha; then vp8_rgba=ok; else vp8_rgba=differ; fi
echo "VP8 RGBA: $(wc -l < ours.sha) VideoFrames vs ombrix-cli vp8 --rgba: $vp8_rgba"

# ---- ImageDecoder ----
convert -size 48x32 gradient:'#ff0000-#0000ff' -swirl 90 -depth 8 base.png
convert base.png -depth 8 still.png
convert base.png -quality 92 still.jpg
convert base.png -define webp:lossless=true still.webp
convert -delay 10 base.png -delay 5 \( base.png -negate \) -delay 0 \( base.png -rotate 180 \) -loop 0 anim.gif
image_failed=0
for fixture in still.png:image/png:0:1 still.jpg:image/jpeg:0:3 still.webp:image/webp:0:1 anim.gif:image/gif:0:1 \
            anim.gif:image/gif:1:1 anim.gif:image/gif:2:1; do
  IFS=: read -r file type index slack <<< "$fixture"
  cat > image.js <<JS
const dec = new ImageDecoder({type: '$type', data: img});
dec.decode({frameIndex: $index}).then(async r => {
  const out = new Uint8Array(r.image.allocationSize());
  await r.image.copyTo(out);
  print(r.image.codedWidth + ' ' + r.image.codedHeight + ' ' + r.image.timestamp + ' ' + r.image.duration);
  print(Array.from(out).join(','));
}, e => print('error ' + e.message));
JS
  "$cli" js image.js --bytes img="$file" > ours.txt
  convert "$file[$index]" -coalesce rgba:- > magick.rgba 2>/dev/null || convert "$file" -coalesce rgba:- > magick.rgba
  if [ "$file" = anim.gif ]; then convert "$file" -coalesce "coalesced-%d.rgba"; cp "coalesced-$index.rgba" magick.rgba; fi
  python3 - "$file" "$index" "$slack" <<'PY' || image_failed=1
import sys
lines = open('ours.txt').read().split('\n')
head, ours = lines[0], bytes(int(v) for v in lines[1].split(',')) if len(lines) > 1 and lines[1] else b''
theirs = open('magick.rgba', 'rb').read()
worst = max((abs(a - b) for a, b in zip(ours, theirs)), default=999) if len(ours) == len(theirs) else 999
ok = worst <= int(sys.argv[3])
print('ImageDecoder %s frame %s: %s, %d bytes, largest channel difference %d (aim <= %s)' %
      (sys.argv[1], sys.argv[2], head, len(ours), worst, sys.argv[3]))
sys.exit(0 if ok else 1)
PY
done

[ "$g711_failed$image_failed" = 00 ] && [ $vp8_md5 = ok ] && [ $vp8_rgba = ok ] && echo "all match" || { echo "MISMATCH"; exit 1; }
