# Typed arrays, DataView, weak collections and registered symbols from the
# outside: typed_arrays.js prints what node prints (the cases where the
# engine's lenient dialect and the language agree), and the test262 files
# these natives pass today keep passing.
. "$(dirname "$0")/lib.sh"
here=$(dirname "$0")
want=$(cat "$here/typed_arrays.expected")
expect_out "typed arrays as node prints them" "$want" "$CLI" js "$here/typed_arrays.js"
if command -v node >/dev/null 2>&1; then
  expect_out "node agrees with the expected lines" "$want" node "$here/typed_arrays.js"
fi
expect_test262_list "$here/js_typed_arrays_test262.list"
finish
