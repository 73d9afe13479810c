#!/usr/bin/env bash
# The main job: install, build, then run the engine's tool on the default input.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target ombrix-cli
build=${OMBRIX_BUILD_DIR:-$root/build}
"$build/bin/ombrix-cli" demo "${1:-$root/samples/default.html}"
