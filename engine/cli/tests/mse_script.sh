# MediaSource scripts through `ombrix-cli js --bytes`: WebM clips made by
# Debian's ffmpeg, appended in 4 KiB pieces; the buffered range must span
# ffprobe's first packet time to the clip's end (the container's declared
# duration when it has one, else the last packet's time), shifted by the
# timestamp offset; then the MediaSource errors a script meets.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
script="$(dirname "$0")/mse_scripts/append_pieces.js"
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
# 3 s at 10 frames a second, clusters of at most 0.5 s; the live form has no
# declared duration.
ff -f lavfi -i testsrc=size=64x48:rate=10 -t 3 -c:v libvpx -g 5 -b:v 100k -cluster_time_limit 500 -f webm "$tmp/v.webm"
ff -f lavfi -i testsrc=size=64x48:rate=10 -t 2 -c:v libvpx -g 5 -b:v 100k -cluster_time_limit 300 -live 1 -f webm "$tmp/live.webm"
for f in v live; do
  [ -s "$tmp/$f.webm" ] || { echo "FAIL could not make $f.webm (ffmpeg: scripts/install-deps.sh)"; exit 1; }
done
first_pts() { ffprobe -v error -select_streams v -show_packets -show_entries packet=pts_time -of csv=p=0 "$1" | sort -g | head -1; }
last_pts() { ffprobe -v error -select_streams v -show_packets -show_entries packet=pts_time -of csv=p=0 "$1" | sort -g | tail -1; }
declared() { ffprobe -v error -show_entries format=duration -of csv=p=0 "$1"; }
num() { awk -v x="$1" -v d="${2:-0}" 'BEGIN { printf "%g", x + d }'; }

start=$(num "$(first_pts "$tmp/v.webm")"); end=$(num "$(declared "$tmp/v.webm")")
pieces=$(( ($(stat -c %s "$tmp/v.webm") + 4095) / 4096 ))
expect_out "buffered against ffprobe" "buffered $start-$end
duration $end
events updatestart+ update+ updateend- appends $pieces" "$CLI" js --bytes clip="$tmp/v.webm" "$script"
printf '\012' > "$tmp/ten"
expect_out "a timestamp offset of 10 s" "buffered $(num "$start" 10)-$(num "$end" 10)
duration $(num "$end" 10)
events updatestart+ update+ updateend- appends $pieces" \
  "$CLI" js --bytes clip="$tmp/v.webm" --bytes offset="$tmp/ten" "$script"
# Without a declared duration the range ends at the last block's time.
lstart=$(num "$(first_pts "$tmp/live.webm")"); lend=$(num "$(last_pts "$tmp/live.webm")")
lpieces=$(( ($(stat -c %s "$tmp/live.webm") + 4095) / 4096 ))
expect_out "a live clip's buffered range" "buffered $lstart-$lend
duration $lend
events updatestart+ update+ updateend- appends $lpieces" "$CLI" js --bytes clip="$tmp/live.webm" "$script"

expect_out "types and errors" "false true false NotSupportedError InvalidStateError blob:ombrix-mse-0 blob:ombrix-opaque-0" \
  "$CLI" js -e "const ms = new MediaSource(); const e = f => { try { f() } catch (x) { return x.name } };
    print(MediaSource.isTypeSupported('video/mp4; codecs=\"avc1.42E01E\"'), MediaSource.isTypeSupported('video/webm; codecs=vp8'),
      MediaSource.isTypeSupported('video/webm; codecs=vp9'), (ms.readyState = 'open', e(() => ms.addSourceBuffer('video/webm; codecs=av01'))),
      (ms.readyState = 'closed', e(() => ms.addSourceBuffer('video/webm'))), URL.createObjectURL(ms), URL.createObjectURL(new Blob([])))"
finish
