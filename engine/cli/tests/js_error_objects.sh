# ombrix-cli js: error objects (toString, cause, captureStackTrace, the stack's
# first line) and JSON.stringify of BigInts as node gives them, on the cases
# of js_error_objects_cases.js (skipped when node is not installed).
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cases="$SOURCE_DIR/engine/cli/tests/js_error_objects_cases.js"
if command -v node >/dev/null 2>&1; then
  node "$cases" >"$tmp/node.txt"
  "$CLI" js "$cases" >"$tmp/ours.txt" 2>&1
  if ! diff "$tmp/node.txt" "$tmp/ours.txt" >"$tmp/diff.txt"; then
    echo "FAIL error objects differ from node's (< node, > ours):"; cat "$tmp/diff.txt"; fails=$((fails+1))
  fi
else
  echo "skipped: node is not installed"
fi
finish
