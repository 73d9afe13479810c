#!/bin/bash
# The two WebGL draw scenes (webgl_scenes.h) through this renderer
# (ombrix_js_bench) and through Mesa's softpipe (ombrix_js_softpipe_bench),
# with the time ratio of each scene: the renderer should stay within twice
# softpipe's time.
#   engine/core-js/bench/compare_webgl_draw.sh [build/bench]
set -eu
dir=${1:-build/bench}
ours=$("$dir/ombrix_js_bench" --benchmark_filter='BM_Draw(ProceduralFragment512|TexturedQuad1024x768)$' \
  --benchmark_format=csv 2>/dev/null)
peer=$(GALLIUM_DRIVER=softpipe "$dir/ombrix_js_softpipe_bench" --benchmark_format=csv 2>/dev/null)
echo "$ours" | grep '^"BM_'
echo "$peer" | grep '^"BM_'
# csv: name,iterations,real_time,cpu_time,time_unit,...
time_of() { echo "$1" | awk -F, -v n="\"$2\"" '$1 == n { print $4 }'; }
for scene in ProceduralFragment512 TexturedQuad1024x768; do
  a=$(time_of "$ours" "BM_Draw$scene") b=$(time_of "$peer" "BM_Softpipe$scene")
  awk -v s="$scene" -v a="$a" -v b="$b" \
    'BEGIN { printf "%s: %.1f ms against softpipe %.1f ms, ratio %.2f\n", s, a, b, a / b }'
done
