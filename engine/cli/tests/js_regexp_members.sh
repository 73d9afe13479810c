# ombrix-cli js: RegExp.prototype's flag accessors, source, flags and symbol
# methods as node gives them, on the cases of js_regexp_members_cases.js
# (skipped when node is not installed).
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cases="$SOURCE_DIR/engine/cli/tests/js_regexp_members_cases.js"
if command -v node >/dev/null 2>&1; then
  node "$cases" >"$tmp/node.txt"
  "$CLI" js "$cases" >"$tmp/ours.txt" 2>&1
  if ! diff "$tmp/node.txt" "$tmp/ours.txt" >"$tmp/diff.txt"; then
    echo "FAIL RegExp members differ from node's (< node, > ours):"; cat "$tmp/diff.txt"; fails=$((fails+1))
  fi
else
  echo "skipped: node is not installed"
fi
finish
