#!/usr/bin/env bash
# The main job: install, build, then render the sample page (or the HTML file
# given) to build/default.png at width 1280 and say where it is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" --target ombrix-cli
build=${OMBRIX_BUILD_DIR:-$root/build}
page=${1:-$root/samples/default.html}
out=$build/default.png
size=$("$build/bin/ombrix-cli" render "$page" --width 1280 -o "$out")
echo "rendered $page ($size) to $out"
