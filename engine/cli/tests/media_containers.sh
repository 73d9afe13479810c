# webm-dump, mp4-dump, video-frame and mse-append against Debian's ffmpeg,
# ffprobe, mkvmerge, mkvinfo and vpxdec on clips made here.
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -i testsrc2=size=176x144:rate=25 -t 2 -c:v libvpx -g 5 -b:v 300k -threads 1 "$dir/v.webm"
mkvmerge -q -o "$dir/groups.webm" --engage no_simpleblocks "$dir/v.webm"
ff -f lavfi -i sine=frequency=440:sample_rate=44100 -t 1 -c:a libvorbis "$dir/vorbis.webm"
ff -f lavfi -i sine=frequency=440:sample_rate=48000 -t 1 -c:a libopus "$dir/opus.webm"
ff -f lavfi -i sine=frequency=440:sample_rate=8000 -t 1 -c:a pcm_s16le "$dir/pcm.mka"
mkvmerge -q -o "$dir/xiph.mka" --engage lacing_xiph "$dir/vorbis.webm"
mkvmerge -q -o "$dir/ebml.mka" --engage lacing_ebml "$dir/opus.webm"
mkvmerge -q -o "$dir/fixed.mka" "$dir/pcm.mka"
ff -f lavfi -i testsrc2=size=160x120:rate=25 -t 3 -c:v mpeg4 -g 25 \
  -movflags frag_keyframe+empty_moov+default_base_moof "$dir/frag.mp4"
for f in v.webm groups.webm xiph.mka ebml.mka fixed.mka frag.mp4; do
  [ -s "$dir/$f" ] || { echo "FAIL could not make $f (ffmpeg, mkvtoolnix: scripts/install-deps.sh)"; exit 1; }
done

# Block lists: offsets and sizes as mkvinfo -v -v lists the frames; times,
# sizes and keyframe flags as ffprobe lists the packets.
check_blocks() {
  local name=$1 file=$2 lacing=$3
  "$CLI" webm-dump "$file" > "$dir/dump" || { echo "FAIL $name: webm-dump failed"; fails=$((fails+1)); return; }
  mkvinfo -v -v "$file" | sed -n 's/.*Frame with size \([0-9]*\) at \([0-9]*\).*/\2 \1/p' > "$dir/mkvinfo"
  ffprobe -v error -show_packets -show_entries packet=pts_time,size,flags -of csv=p=0 "$file" > "$dir/ffprobe"
  if ! python3 - "$dir/dump" "$dir/mkvinfo" "$dir/ffprobe" "$lacing" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
blocks = lines[1:]
mkv = [tuple(map(int, l.split())) for l in open(sys.argv[2])]
probe = [l.strip().split(',') for l in open(sys.argv[3]) if l.strip()]
ours = [(b['offset'], b['size']) for b in blocks]
assert ours == mkv, ('offsets and sizes differ from mkvinfo', ours[:5], mkv[:5])
if sys.argv[4] == 'none':
    # One frame per block: each packet is one block.
    assert len(probe) == len(blocks), (len(probe), len(blocks))
    for b, (t, size, flags) in zip(blocks, probe):
        assert abs(b['time_ms'] - float(t) * 1000) < 0.5, (b, t)
        assert b['size'] == int(size), (b, size)
        assert b['keyframe'] == flags.startswith('K'), (b, flags)
else:
    laced = {b['lacing'] for b in blocks} - {'none'}
    assert laced == {sys.argv[4]}, laced
    assert sum(b['size'] for b in blocks) == sum(int(p[1]) for p in probe)
PY
  then echo "FAIL $name"; fails=$((fails+1)); fi
}
check_blocks "webm-dump SimpleBlocks" "$dir/v.webm" none
check_blocks "webm-dump BlockGroups" "$dir/groups.webm" none
check_blocks "webm-dump Xiph lacing" "$dir/xiph.mka" xiph
check_blocks "webm-dump EBML lacing" "$dir/ebml.mka" ebml
check_blocks "webm-dump fixed lacing" "$dir/fixed.mka" fixed
expect_out "webm-dump header" \
  '{"timecode_scale":1000000,"tracks":[{"number":1,"kind":"video","codec_id":"V_VP8","width":176,"height":144}]}' \
  sh -c "'$CLI' webm-dump < '$dir/v.webm' | head -1 | python3 -c 'import json,sys; h=json.load(sys.stdin); del h[\"duration\"]; [[t.pop(k) for k in (\"channels\",\"sampling_frequency\")] for t in h[\"tracks\"]]; print(json.dumps(h, separators=(\",\",\":\")))'"
expect_fail "webm-dump refuses a file with no WebM in it" "$CLI" webm-dump "$dir/frag.mp4"

# Every frame's I420 digest equals vpxdec's; its RGBA is within 2 of the
# exact BT.601 studio-range conversion of vpxdec's picture.
(cd "$dir" && vpxdec --i420 --md5 -o 'f-%4.i420' v.webm) | awk '{print $1}' > "$dir/vpxdec.md5"
ffprobe -v error -select_streams v -show_entries packet=pts_time -of csv=p=0 "$dir/v.webm" |
  awk '{printf "%.3f\n", $1 * 1000 + 1}' > "$dir/times"
while read -r ms; do "$CLI" video-frame "$dir/v.webm" --at "$ms" --md5; done < "$dir/times" > "$dir/frames.json"
expect_out "video-frame --md5 equals vpxdec for every frame" "$(cat "$dir/vpxdec.md5")" \
  sed 's/.*"i420_md5":"\([0-9a-f]*\)".*/\1/' "$dir/frames.json"
expect_out "video-frame chooses by time" '"frame":17,"timestamp_ms":680,"keyframe":false' \
  sh -c "'$CLI' video-frame '$dir/v.webm' --at 719.9 | cut -d, -f1-3 | tr -d '{'"
vpxdec --i420 --limit=13 -o "$dir/first13.i420" "$dir/v.webm"
"$CLI" video-frame "$dir/v.webm" --at 481 -o "$dir/frame12.png" > /dev/null
ff -i "$dir/frame12.png" -f rawvideo -pix_fmt rgba "$dir/ours.rgba"
expect_out "video-frame RGBA within 2 of the BT.601 conversion" "ok" \
  python3 - "$dir/first13.i420" "$dir/ours.rgba" <<'PY'
import sys
W, H = 176, 144
cw, ch = (W + 1) // 2, (H + 1) // 2
size = W * H + 2 * cw * ch
raw = open(sys.argv[1], 'rb').read()
ours = open(sys.argv[2], 'rb').read()
assert len(raw) == 13 * size and len(ours) == W * H * 4, (len(raw), len(ours))
raw = raw[12 * size:]
Y, U, V = raw[:W * H], raw[W * H:W * H + cw * ch], raw[W * H + cw * ch:]
def taps(p, n):
    # A VP8 chroma sample sits midway between two luma samples: luma position
    # p is chroma position (p - 0.5) / 2, clamped at the picture's edges.
    c = min(max((p - 0.5) / 2, 0), n - 1)
    k = min(int(c), n - 2)
    return k, c - k
def chroma(plane, x, y):
    kx, fx = taps(x, cw)
    ky, fy = taps(y, ch)
    at = lambda i, j: plane[j * cw + i]
    top = at(kx, ky) * (1 - fx) + at(kx + 1, ky) * fx
    bottom = at(kx, ky + 1) * (1 - fx) + at(kx + 1, ky + 1) * fx
    return top * (1 - fy) + bottom * fy
worst = 0
for y in range(H):
    for x in range(W):
        l = 255 / 219 * (Y[y * W + x] - 16)
        u, v = (chroma(U, x, y) - 128) * 255 / 224, (chroma(V, x, y) - 128) * 255 / 224
        rgb = (l + 1.402 * v, l - 0.344136 * u - 0.714136 * v, l + 1.772 * u)
        for c in range(3):
            worst = max(worst, abs(ours[4 * (y * W + x) + c] - min(max(rgb[c], 0), 255)))
print('ok' if worst <= 2 else 'worst difference %.2f' % worst)
PY
expect_fail "video-frame needs --at" "$CLI" video-frame "$dir/v.webm"
expect_fail "video-frame refuses a file without VP8 video" "$CLI" video-frame "$dir/xiph.mka" --at 0

# mp4-dump's moof ranges equal the frames ffprobe reads in each fragment
# (each fragment starts at a keyframe).
ffprobe -v error -show_frames -show_entries frame=key_frame,best_effort_timestamp_time,pkt_duration_time \
  -of csv=p=0 "$dir/frag.mp4" > "$dir/frames"
expect_out "mp4-dump ranges equal ffprobe's fragments" "ok" python3 -c "
import json, subprocess
lines = [json.loads(l) for l in subprocess.run(['$CLI', 'mp4-dump', '$dir/frag.mp4'], capture_output=True, check=True).stdout.splitlines()]
init, moofs = lines[0], lines[1:]
assert [t['codec'] for t in init['tracks']] == ['mp4v'] and init['tracks'][0]['width'] == 160, init
groups = []
for l in open('$dir/frames'):
    key, t, d = l.strip().split(',')
    if key == '1' or not groups: groups.append([float(t), float(t)])
    groups[-1][1] = float(t) + float(d)
want = [[round(s * 1000, 3), round(e * 1000, 3)] for s, e in groups]
got = [[round(m['start_ms'], 3), round(m['end_ms'], 3)] for m in moofs]
print('ok' if got == want else 'got %s want %s' % (got, want))"
expect_fail "mp4-dump refuses a WebM file" "$CLI" mp4-dump "$dir/v.webm"

# mse-append: one append and byte-sized pieces end with the same index;
# window, offset and removal as asked.
last_state() { python3 -c "
import json, sys
l = [json.loads(x) for x in open(sys.argv[1])][-1]
print(json.dumps([[s['start_ms'], s['end_ms']] for s in l['segments']]), json.dumps(l['buffered']), l['reordered'])" "$1"; }
"$CLI" mse-append "$dir/frag.mp4" > "$dir/mse-whole"
expect_out "mse-append fMP4 index" '[[0, 1000], [1000, 2000], [2000, 3000]] [[0, 3]] False' last_state "$dir/mse-whole"
"$CLI" mse-append --chunk 1 < "$dir/frag.mp4" > "$dir/mse-bytes"
expect_out "mse-append in 1-byte pieces" "$(last_state "$dir/mse-whole")" last_state "$dir/mse-bytes"
"$CLI" mse-append "$dir/frag.mp4" --chunk 5000 --offset 10 --window 10.5,12 > "$dir/mse-window"
expect_out "mse-append --offset and --window" '[[10000, 11000], [11000, 12000]] [[10, 12]] False' last_state "$dir/mse-window"
"$CLI" mse-append "$dir/frag.mp4" --remove 0,2 > "$dir/mse-remove"
expect_out "mse-append --remove" '[[2000, 3000]] [[2, 3]] True' last_state "$dir/mse-remove"
webm_lines=$("$CLI" mse-append "$dir/v.webm" --chunk 4096 | wc -l)
expect_out "mse-append prints a line per append" "$(( ($(stat -c %s "$dir/v.webm") + 4095) / 4096 ))" echo "$webm_lines"
expect_fail "mse-append refuses a bad window" "$CLI" mse-append "$dir/v.webm" --window 1
finish
