#!/usr/bin/env bash
# Configures and builds into build/ (or $OMBRIX_BUILD_DIR). Arguments starting
# with -D go to CMake's configure step; `--target T` limits the build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${OMBRIX_BUILD_DIR:-$root/build}
# ccache keys on paths relative to the checkout, so clones share one cache.
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=1
configure=() build_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    -D*) configure+=("$1") ;;
    --target) build_args+=("$1" "$2"); shift ;;
    *) echo "build.sh: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${configure[@]}" >/dev/null
cmake --build "$build" --parallel "${OMBRIX_JOBS:-$(nproc)}" "${build_args[@]}"
