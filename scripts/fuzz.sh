#!/usr/bin/env bash
# Builds every libFuzzer target with clang 16 into build-fuzz/ and runs them
# side by side (cores - 1 at a time, OMBRIX_FUZZ_JOBS to change), each for
# OMBRIX_FUZZ_SECONDS (default 30) seconds. Name targets to run only those:
#   ./scripts/fuzz.sh fuzz_media_inflate
# Each target starts from its checked-in seeds (fuzz/seeds/NAME/ beside its
# source) and the corpus it grew in earlier runs (build-fuzz/corpus/TARGET),
# which is kept. One line per target, then a summary; the exit status is 1
# when any target found a crash, leak, time-out or out-of-memory input, whose
# file is kept in build-fuzz/artifacts/TARGET/ (add it to the seeds once the
# fault is mended, so the replay tests keep it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=$root/build-fuzz
# Clang 16 implements what libstdc++'s std::expected needs (conditionally
# trivial special members) but still reports the older concepts level.
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DOMBRIX_FUZZERS=ON -DOMBRIX_TESTS=OFF -DOMBRIX_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-D__cpp_concepts=202002L -Wno-macro-redefined" >/dev/null
list=$build/fuzz_targets.tsv
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cut -f1 "$list" | sort -u)
fi
# Keep going past a target that does not build, and run the ones that do.
cmake --build "$build" --parallel "${OMBRIX_JOBS:-$(nproc)}" --target "${targets[@]}" -- -k 0 || true

seconds=${OMBRIX_FUZZ_SECONDS:-30}
jobs=${OMBRIX_FUZZ_JOBS:-$(( $(nproc) > 1 ? $(nproc) - 1 : 1 ))}
logs=$build/logs
mkdir -p "$logs"

# run_target TARGET: one libFuzzer run; its log is logs/TARGET.log.
run_target() {
  local t=$1 seeds dict corpus artifacts
  seeds=$(awk -F'\t' -v t="$t" '$1 == t { print $2 }' "$list")
  dict=$(awk -F'\t' -v t="$t" '$1 == t { print $3 }' "$list")
  corpus=$build/corpus/$t
  artifacts=$build/artifacts/$t
  mkdir -p "$corpus" "$artifacts"
  local args=(-artifact_prefix="$artifacts/" -max_total_time="$seconds" -print_final_stats=1
              -rss_limit_mb=2560 -timeout=25)
  [ -n "$dict" ] && args+=(-dict="$dict")
  local dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  local status=0
  "$build/fuzz/$t" "${args[@]}" "${dirs[@]}" >"$logs/$t.log" 2>&1 || status=$?
  echo "$status" >"$logs/$t.status"
}

# report_target TARGET: the target's line; returns 1 when it found a fault.
report_target() {
  local t=$1 log=$logs/$1.log status execs units rss verdict
  if [ ! -x "$build/fuzz/$t" ]; then
    printf '%-48s not built\n' "$t"; return 1
  fi
  status=$(cat "$logs/$t.status" 2>/dev/null || echo 1)
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  units=$(sed -n 's/^stat::new_units_added: *//p' "$log" | tail -1)
  rss=$(sed -n 's/^stat::peak_rss_mb: *//p' "$log" | tail -1)
  if [ "$status" = 0 ]; then verdict=clean
  elif grep -q 'ERROR: libFuzzer: timeout' "$log"; then verdict=timeout
  elif grep -q -e 'ERROR: libFuzzer: out-of-memory' -e 'malloc limit' "$log"; then verdict=out-of-memory
  elif grep -q 'ERROR: LeakSanitizer' "$log"; then verdict=leak
  else verdict=crash
  fi
  printf '%-48s execs %-10s new units %-6s peak rss %5s MB  %s\n' \
    "$t" "${execs:-?}" "${units:-?}" "${rss:-?}" "$verdict"
  [ "$verdict" = clean ]
}

running=0
for t in "${targets[@]}"; do
  [ -x "$build/fuzz/$t" ] || continue
  run_target "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait || true

found=0 clean=0
for t in "${targets[@]}"; do
  if report_target "$t"; then clean=$((clean + 1)); else found=$((found + 1)); fi
done
echo "fuzz summary: ${#targets[@]} targets, $clean clean, $found with findings or not built, ${seconds}s each, $jobs at a time (logs in $logs)"
[ "$found" -eq 0 ]
