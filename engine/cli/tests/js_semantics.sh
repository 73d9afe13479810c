# ombrix-cli js: small programs with the console output node gives for them,
# kept in js_semantics.cases (scripts/record-js-semantics.sh writes the outputs).
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cases="$(dirname "$0")/js_semantics.cases"
# Splits the table into NAME.js and NAME.out pairs, numbered in table order.
awk -v dir="$tmp" '
  /^### / { n++; name = sprintf("%s/%03d", dir, n); print substr($0, 5) > (name ".name"); file = name ".js"; next }
  /^--- output$/ { file = name ".out"; printf "" > file; next }
  { print >> file }
' "$cases"
for js in "$tmp"/*.js; do
  base=${js%.js}
  want=$(cat "$base.out")
  expect_run "$(cat "$base.name")" "$want" "" 0 --step-limit 0 "$js"
done
finish
