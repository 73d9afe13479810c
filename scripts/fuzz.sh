#!/usr/bin/env bash
# Builds every libFuzzer target with clang 16 into build-fuzz/ and runs
# each for OMBRIX_FUZZ_SECONDS (default 30) seconds. Name targets to run only those:
#   ./scripts/fuzz.sh fuzz_media_inflate
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
build=$root/build-fuzz
# Clang 16 implements what libstdc++'s std::expected needs (conditionally
# trivial special members) but still reports the older concepts level.
CC=clang-16 CXX=clang++-16 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DOMBRIX_FUZZERS=ON -DOMBRIX_TESTS=OFF -DOMBRIX_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="-D__cpp_concepts=202002L -Wno-macro-redefined" >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(ninja -C "$build" -t targets all | sed -n 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' | sort -u)
fi
# Keep going past a target that does not build, and run the ones that do.
cmake --build "$build" --parallel "${OMBRIX_JOBS:-$(nproc)}" --target "${targets[@]}" -- -k 0 || true
for t in "${targets[@]}"; do
  if [ ! -x "$build/fuzz/$t" ]; then echo "== $t: not built"; continue; fi
  echo "== $t"
  corpus="$build/corpus/$t"
  # Crashing, leaking and slow inputs go beside the corpus, not into the tree.
  artifacts="$build/artifacts/$t"
  mkdir -p "$corpus" "$artifacts"
  # fuzz_MODULE_NAME may keep a dictionary beside its source as NAME.dict.
  module=${t#fuzz_}; module=${module%%_*}
  dict_args=()
  for dict in "$root"/engine/*-"$module"/fuzz/"${t#fuzz_${module}_}".dict; do
    [ -f "$dict" ] && dict_args=(-dict="$dict")
  done
  "$build/fuzz/$t" "${dict_args[@]}" -artifact_prefix="$artifacts/" \
    -max_total_time="${OMBRIX_FUZZ_SECONDS:-30}" -print_final_stats=1 "$corpus" 2>&1 | tail -3
done
