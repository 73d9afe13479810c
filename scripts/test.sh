#!/usr/bin/env bash
# Installs, builds and runs every test; then the same tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer. The sanitizer pass doubles
# the build, so it is skipped on machines with fewer than 4 cores unless
# OMBRIX_SANITIZE_PASS=1; OMBRIX_NO_SANITIZE=1 always skips it.
# A test that runs past its limit (15 minutes, 30 under the sanitizers) fails
# under its own name rather than holding the whole run.
# The last line printed gives the wall time of each phase, also when one fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

phase_times=()
phase_name="" phase_start=0
begin_phase() { phase_name=$1 phase_start=$SECONDS; }
end_phase() { phase_times+=("$phase_name $((SECONDS - phase_start))s"); phase_name=""; }
print_phase_times() {
  [ -n "$phase_name" ] && phase_times+=("$phase_name $((SECONDS - phase_start))s (failed)")
  local line="" t
  for t in "${phase_times[@]}"; do line+="${line:+, }$t"; done
  echo "phase wall times: $line"
}
trap print_phase_times EXIT

begin_phase install
"$root/scripts/install-deps.sh"
end_phase

begin_phase build
OMBRIX_BUILD_DIR=$root/build "$root/scripts/build.sh" -DOMBRIX_TESTS=ON -DOMBRIX_BENCHMARKS=ON
end_phase
begin_phase tests
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs" --timeout 900
end_phase

sanitize=1
[ "$jobs" -lt 4 ] && sanitize=0
[ "${OMBRIX_SANITIZE_PASS:-}" = "1" ] && sanitize=1
[ "${OMBRIX_NO_SANITIZE:-}" = "1" ] && sanitize=0
if [ "$sanitize" = "1" ]; then
  begin_phase "sanitizer build"
  OMBRIX_BUILD_DIR=$root/build-asan "$root/scripts/build.sh" \
    -DOMBRIX_TESTS=ON -DOMBRIX_BENCHMARKS=OFF -DOMBRIX_SANITIZE=ON
  end_phase
  begin_phase "sanitizer tests"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure --parallel "$jobs" --timeout 1800
  end_phase
else
  phase_times+=("sanitizer build skipped" "sanitizer tests skipped")
fi
