#!/usr/bin/env bash
# Rewrites the outputs in js_semantics.cases with what node prints for each
# program (run by hand after adding a case; the test itself needs no node, and
# this script is kept out of the tests folder so that no test run rewrites it).
set -euo pipefail
cases="$(dirname "$0")/../engine/cli/tests/js_semantics.cases"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out="$tmp/cases"
program=""
flush() {
  if [ -n "$name" ]; then
    printf '%s' "$program" > "$tmp/p.js"
    # Run as a classic script (not a CommonJS module): top-level `this` is the global object.
    { printf '### %s\n%s--- output\n' "$name" "$program"
      node -e 'require("vm").runInThisContext(require("fs").readFileSync(process.argv[1], "utf8"))' "$tmp/p.js"; } >> "$out"
  fi
}
name="" in_output=0
while IFS= read -r line || [ -n "$line" ]; do
  case "$line" in
    '### '*) flush; name=${line#'### '}; program=""; in_output=0 ;;
    '--- output') in_output=1 ;;
    *) [ $in_output = 1 ] || program+="$line"$'\n' ;;
  esac
done < "$cases"
flush
mv "$out" "$cases"
