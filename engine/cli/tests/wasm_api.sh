# The WebAssembly script API end to end: each wasm_api/NAME.js runs in the
# fresh realm of `js` and prints what NAME.expected holds. Every fixture
# inlines the bytes of its NAME.wat (as inline_bytes.sh writes them), and
# prints under node what it prints here except where this realm differs on
# purpose: error texts (traps read "wasm: ..."; a non-BigInt for i64 is
# "wasm: i64 argument requires a BigInt", or a RuntimeError when an import
# returns it), the order in which compile and instantiate settle (their work
# is done when they are called), and all of deviations.js.
. "$(dirname "$0")/lib.sh"
command -v wat2wasm >/dev/null || { echo "wat2wasm missing: run scripts/install-deps.sh"; exit 1; }
dir="$(dirname "$0")/wasm_api"
for js in "$dir"/*.js; do
  name=$(basename "$js" .js)
  wat=$(head -n 1 "$js" | sed -n 's|.*// \(.*\)\.wat$|\1|p')
  if [ -z "$wat" ] || [ "$(head -n 1 "$js")" != "$(bash "$dir/inline_bytes.sh" "$wat")" ]; then
    echo "FAIL $name: its first line is not the bytes of $wat.wat"; fails=$((fails+1))
  fi
  expect_out "wasm_api $name" "$(cat "$dir/$name.expected")" "$CLI" js "$js"
done
finish
