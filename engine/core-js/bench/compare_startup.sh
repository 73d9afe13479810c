#!/bin/bash
# Whole-process start-up of the js command against duk: `ombrix-cli js -e ''`
# and `duk -e ''` run in turn (A B A B ...) for PAIRS pairs after three
# warm-up pairs; prints each one's median wall time, the median of the
# pair-by-pair ratios, and each one's page faults (perf stat, when present).
# The realm's own set-up alone is BM_InstallGlobals and
# BM_EmptyScriptWithPreludes in realm_bench.cpp.
#   engine/core-js/bench/compare_startup.sh [build/bin/ombrix-cli] [PAIRS]
set -eu
cli=${1:-build/bin/ombrix-cli}
pairs=${2:-30}
command -v duk >/dev/null || { echo "duk is not installed" >&2; exit 1; }
python3 - "$cli" "$pairs" <<'PY'
import os, shutil, statistics, sys, time

cli, pairs = sys.argv[1], int(sys.argv[2])
a = [cli, "js", "-e", ""]
b = [shutil.which("duk"), "-e", ""]
quiet = [(os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]

def wall(cmd):
    start = time.perf_counter()
    pid = os.posix_spawn(cmd[0], cmd, os.environ, file_actions=quiet)
    os.waitpid(pid, 0)
    return time.perf_counter() - start

for _ in range(3):
    wall(a), wall(b)
ta, tb = [], []
for _ in range(pairs):
    ta.append(wall(a))
    tb.append(wall(b))
ratios = [x / y for x, y in zip(ta, tb)]
print(f"ombrix-cli js -e '': median wall {statistics.median(ta) * 1e3:.2f} ms")
print(f"duk -e '':           median wall {statistics.median(tb) * 1e3:.2f} ms")
print(f"ratio (median of {pairs} pairs): {statistics.median(ratios):.2f}")
PY
if command -v perf >/dev/null; then
  for cmd in "$cli js -e ''" "duk -e ''"; do
    faults=$(eval "perf stat -x, -e page-faults -r 10 $cmd" 2>&1 >/dev/null | awk -F, '/page-faults/ {print $1}')
    [ -n "$faults" ] && echo "$cmd: $faults page faults"
  done
fi
exit 0
