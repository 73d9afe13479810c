# ombrix-cli js: the async and generator function constructors, their
# prototypes and functions' source text as node gives them, on the cases of
# js_function_kinds_cases.js (skipped when node is not installed).
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cases="$SOURCE_DIR/engine/cli/tests/js_function_kinds_cases.js"
if command -v node >/dev/null 2>&1; then
  node "$cases" >"$tmp/node.txt"
  "$CLI" js "$cases" >"$tmp/ours.txt" 2>&1
  if ! diff "$tmp/node.txt" "$tmp/ours.txt" >"$tmp/diff.txt"; then
    echo "FAIL function kinds differ from node's (< node, > ours):"; cat "$tmp/diff.txt"; fails=$((fails+1))
  fi
else
  echo "skipped: node is not installed"
fi
finish
