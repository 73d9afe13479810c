#!/usr/bin/env bash
# Writes small seed inputs for the container fuzz targets (fuzz_demux_webm,
# fuzz_demux_mp4, fuzz_js_mse_append) into BUILD/corpus/, made with Debian's
# ffmpeg and mkvmerge; run before ./scripts/fuzz.sh.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/../../.." && pwd)/build-fuzz}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
ff -f lavfi -i testsrc2=size=16x16:rate=10 -t 0.5 -c:v libvpx -g 2 -b:v 20k "$work/v.webm"
mkvmerge -q -o "$work/groups.webm" --engage no_simpleblocks "$work/v.webm"
ff -f lavfi -i sine=sample_rate=8000 -t 0.2 -c:a libopus "$work/a.webm"
mkvmerge -q -o "$work/ebml.mka" --engage lacing_ebml "$work/a.webm"
mkvmerge -q -o "$work/xiph.mka" --engage lacing_xiph "$work/a.webm"
ff -f lavfi -i testsrc2=size=16x16:rate=10 -t 0.5 -c:v mpeg4 -g 2 \
  -movflags frag_keyframe+empty_moov+default_base_moof "$work/f.mp4"
mkdir -p "$build/corpus/fuzz_demux_webm" "$build/corpus/fuzz_demux_mp4" "$build/corpus/fuzz_js_mse_append"
cp "$work"/*.webm "$work"/*.mka "$build/corpus/fuzz_demux_webm/"
cp "$work/f.mp4" "$build/corpus/fuzz_demux_mp4/"
for f in "$work/v.webm" "$work/f.mp4"; do
  { printf '\x07'; cat "$f"; } > "$build/corpus/fuzz_js_mse_append/$(basename "$f")"
done
