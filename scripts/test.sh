#!/usr/bin/env bash
# Installs, builds and runs every test; then the same tests once more under
# AddressSanitizer and UndefinedBehaviorSanitizer. The sanitizer pass doubles
# the build, so it is skipped on machines with fewer than 4 cores unless
# OMBRIX_SANITIZE_PASS=1; OMBRIX_NO_SANITIZE=1 always skips it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
jobs=$(nproc)

OMBRIX_BUILD_DIR=$root/build "$root/scripts/build.sh" -DOMBRIX_TESTS=ON -DOMBRIX_BENCHMARKS=ON
ctest --test-dir "$root/build" --output-on-failure --parallel "$jobs"

sanitize=1
[ "$jobs" -lt 4 ] && sanitize=0
[ "${OMBRIX_SANITIZE_PASS:-}" = "1" ] && sanitize=1
[ "${OMBRIX_NO_SANITIZE:-}" = "1" ] && sanitize=0
if [ "$sanitize" = "1" ]; then
  OMBRIX_BUILD_DIR=$root/build-asan "$root/scripts/build.sh" \
    -DOMBRIX_TESTS=ON -DOMBRIX_BENCHMARKS=OFF -DOMBRIX_SANITIZE=ON
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$root/build-asan" --output-on-failure --parallel "$jobs"
fi
