#!/usr/bin/env bash
# Header fuzzing against libvpx: for each IVF stream, rewrites the frame
# headers with random settings that keep the macroblock data parseable
# (mutate.py) and compares every shown frame of ours with vpxdec's.
# Not run by CTest; needs vpx-tools and g++.
#
#   header_fuzz.sh CLI WORKDIR SEEDS STREAM.ivf...
#
# CLI is ombrix-cli. VRATE (default 0.2) is the chance that a frame's version
# number changes. Streams that differ stay in WORKDIR with a line on stdout.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
module=$(cd "$here/../.." && pwd)
cli=$1 work=$2 seeds=$3
shift 3
mkdir -p "$work/tool/s"
# A copy of the decoder whose boolean decoder records the first partition's reads.
rm -rf "$work/tool/s/vp8"
cp -r "$module/src/vp8" "$work/tool/s/vp8"
tables=$(find "$module/../../build" -path '*core-media/gen/vp8/vp8_tables.h' | head -1)
[ -n "$tables" ] || { echo "build the media module first (vp8_tables.h)" >&2; exit 1; }
cp "$tables" "$work/tool/s/vp8/"
python3 - "$work/tool/s/vp8" <<'PY'
import sys
d = sys.argv[1]
p = d + "/bool_decoder.h"; s = open(p).read()
s = s.replace("#include <cstdint>\n", "#include <cstdint>\n#include <vector>\n", 1)
s = s.replace("  int read_bool(int probability) {\n",
              "  std::vector<std::uint16_t>* log = nullptr;\n"
              "  int read_bool(int probability) {\n"
              "    const int b = read_bool_unlogged(probability);\n"
              "    if (log) log->push_back(static_cast<std::uint16_t>(probability << 1 | b));\n"
              "    return b;\n  }\n  int read_bool_unlogged(int probability) {\n", 1)
open(p, "w").write(s)
p = d + "/frame_header.cpp"; s = open(p).read()
s = s.replace("  header.init(data.data() + pos, first_size);\n",
              "  header.init(data.data() + pos, first_size);\n  header.log = g_header_log;\n", 1)
s = s.replace("namespace media::vp8 {\n", "std::vector<std::uint16_t>* g_header_log = nullptr;\nnamespace media::vp8 {\n", 1)
open(p, "w").write(s)
PY
if [ ! -x "$work/tool/boollog" ] || [ "$here/boollog.cpp" -nt "$work/tool/boollog" ]; then
  g++ -O2 -std=c++23 -I"$module/include" -I"$work/tool/s" "$here/boollog.cpp" \
    $(ls "$work/tool/s/vp8/"*.cpp | grep -v '/ivf.cpp$') -o "$work/tool/boollog"
fi
count=0 bad=0
for f in "$@"; do
  b=$(basename "$f" .ivf)
  "$work/tool/boollog" "$f" "$work/$b.log" || { echo "$b: ours failed on the original"; continue; }
  for s in $(seq 1 "$seeds"); do
    for rate in 0.15 0.5; do
      m=$work/$b-$s-$rate.ivf
      python3 "$here/mutate.py" "$f" "$work/$b.log" "$m" "$s" "$rate" "${VRATE:-0.2}"
      count=$((count + 1))
      if cmp -s <("$cli" vp8 "$m" 2>&1) <(vpxdec --md5 --i420 -o frame-%4 "$m" | cut -d' ' -f1); then
        rm "$m"
      else
        bad=$((bad + 1)); echo "$b seed $s rate $rate: differs (kept $m)"
      fi
    done
  done
done
echo "variants $count, differing $bad"
