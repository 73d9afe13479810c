#!/usr/bin/env bash
# Fetches the large real style sheets the parser benchmark reads (Bootstrap's
# CSS from its npm package) into the given folder. Quick when they are there;
# without the registry it warns and leaves the folder empty.
set -uo pipefail
dest=$1
version=5.3.3
[ -s "$dest/bootstrap.css" ] && [ -s "$dest/bootstrap.min.css" ] && exit 0
mkdir -p "$dest"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! (cd "$tmp" && timeout 180 npm pack "bootstrap@$version" --silent >/dev/null 2>&1); then
  echo "warning: could not fetch bootstrap@$version; the style-sheet benchmarks will be skipped" >&2
  exit 0
fi
tar -xzf "$tmp/bootstrap-$version.tgz" -C "$tmp" package/dist/css/bootstrap.css package/dist/css/bootstrap.min.css &&
  cp "$tmp/package/dist/css/bootstrap.css" "$tmp/package/dist/css/bootstrap.min.css" "$dest/"
exit 0
