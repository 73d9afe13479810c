#!/usr/bin/env bash
# Writes the small seed inputs of the container fuzz targets (fuzz/seeds/webm,
# fuzz/seeds/mp4 here and engine/core-js/fuzz/seeds/mse_append), made with
# Debian's ffmpeg and mkvmerge. The seeds are checked in; run this again only
# to remake them.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
js_seeds=$here/../../core-js/fuzz/seeds/mse_append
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
mkdir -p "$here/seeds/webm" "$here/seeds/mp4" "$js_seeds"
cp "$work"/*.webm "$work"/*.mka "$here/seeds/webm/"
cp "$work/f.mp4" "$here/seeds/mp4/"
for f in "$work/v.webm" "$work/f.mp4"; do
  { printf '\x07'; cat "$f"; } > "$js_seeds/$(basename "$f")"
done
