# render FILE.html: a <video> whose src a page script set to a MediaSource
# URL shows the first frame of the bytes appended to its SourceBuffer (a red
# VP8 clip made here with ffmpeg, handed to the page as base64); a
# MediaSource holding only audio-typed garbage shows nothing.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
probe() {
  local size w
  size=$("$CLI" image --rgba "$tmp/probe.rgba" "$1" | cut -d' ' -f1) || return 1
  w=${size%x*}
  od -An -tx1 -j $(( ($3 * w + $2) * 4 )) -N4 "$tmp/probe.rgba" | tr -d ' \n'
}
ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i color=c=red:size=64x48:rate=10 -t 0.5 \
  -c:v libvpx -g 5 "$tmp/red.webm"
[ -s "$tmp/red.webm" ] || { echo "FAIL could not make red.webm (ffmpeg: scripts/install-deps.sh)"; exit 1; }
clip=$(base64 -w0 "$tmp/red.webm")
cat > "$tmp/mse.html" <<H
<style>body{margin:0} video{display:block}</style>
<video id=a width=64 height=48></video><video id=b width=64 height=48></video>
<script>
function bytesOf(s) { const u = new Uint8Array(s.length); for (let i = 0; i < s.length; i++) u[i] = s.charCodeAt(i); return u; }
function feed(id, type, bytes) {
  const ms = new MediaSource();
  ms.addEventListener('sourceopen', () => ms.addSourceBuffer(type).appendBuffer(bytes));
  document.getElementById(id).src = URL.createObjectURL(ms);
}
feed('a', 'video/webm; codecs="vp8"', bytesOf(atob('$clip')));
feed('b', 'audio/webm', new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8, 9]));
</script>
H
expect_out "a page with MediaSource videos" "100x96" "$CLI" render "$tmp/mse.html" --width 100 --height 96 -o "$tmp/mse.png"
first=$(probe "$tmp/mse.png" 32 24) second=$(probe "$tmp/mse.png" 32 72)
expect_out "the MediaSource video's first frame" "fe0000ff" echo "$first"
expect_out "audio bytes show no frame" "differs" sh -c "[ '$first' != '$second' ] && echo differs"
"$CLI" render "$tmp/mse.html" --width 100 --height 96 --no-scripts -o "$tmp/plain.png" >/dev/null
expect_out "without scripts nothing is fed" "$second" probe "$tmp/plain.png" 32 24
finish
