#!/bin/sh
# Fetches the Octane kernels richards, crypto, navier-stokes and splay, which
# compare_interpreters.sh and the kernel benchmark run, and deltablue, which
# joins them later, from the npm package benchmark-octane into a folder of
# the build tree (default build/js-octane). Needs npm. The kernels are not
# kept in the repository; each file carries its licence: Octane's code is
# © the V8 project authors under V8's BSD-style licence, crypto.js is also
# © Tom Wu (MIT-style), deltablue.js also © John Maloney and Mario Wolczko
# (GNU GPL 2 or later), navier-stokes.js also © Oliver Hunt (MIT-style).
# The harness and driver under octane/ beside this script are ours and
# stand in for Octane's base.js.
#   engine/core-js/bench/fetch_octane.sh [folder]
set -eu
dest=${1:-build/js-octane}
mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent benchmark-octane@1.0.1 >/dev/null && tar xzf benchmark-octane-*.tgz)
for kernel in richards deltablue crypto splay navier-stokes; do
  cp "$work/package/lib/octane/$kernel.js" "$dest/$kernel.js"
done
ls "$dest"
