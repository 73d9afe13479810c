# WebCodecs through `ombrix-cli js`: a VP8 key chunk made by ffmpeg decodes
# to one 640x360 RGBA VideoFrame; then the outside check of
# engine/core-js/bench/compare_webcodecs.sh (G.711 against sox, VP8 against
# vpxdec, ImageDecoder against ImageMagick) when those tools are installed.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
root=$(cd "$(dirname "$0")/../../.." && pwd)

cat > "$tmp/key.js" <<'JS'
const bytes = new Uint8Array(clip);
const size = bytes[32] | (bytes[33] << 8) | (bytes[34] << 16);
const d = new VideoDecoder({output: f => print(f.format, f.codedWidth, f.codedHeight, f.allocationSize()),
                            error: e => print(e.message)});
d.configure({codec: 'vp8'});
d.decode(new EncodedVideoChunk({type: 'key', timestamp: 0, data: bytes.slice(44, 44 + size)}));
d.decode(new EncodedVideoChunk({type: 'key', timestamp: 0, data: new Uint8Array(0)}));
JS
expect_out "VP8 key chunk" "RGBA 640 360 921600
VideoDecoder: VP8 key chunk decode failed: not enough VP8 init data" \
  "$CLI" js "$tmp/key.js" --bytes clip="$root/engine/core-js/tests/data/webcodecs/clip-640x360.ivf"

if command -v sox >/dev/null && command -v ffmpeg >/dev/null && command -v vpxdec >/dev/null &&
   command -v convert >/dev/null; then
  out=$("$root/engine/core-js/bench/compare_webcodecs.sh" "$CLI" 2>&1) ||
    { echo "FAIL outside check:"; echo "$out"; fails=$((fails+1)); }
fi
finish
