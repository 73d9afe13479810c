# Map, Set and their iterators, the Array and String statics, URI coding and
# JSON.parse from the outside: the test262 files these natives pass today keep
# passing.
. "$(dirname "$0")/lib.sh"
here=$(dirname "$0")
expect_out "a new user's first look" "1 2 2 1 😀" "$CLI" js -e 'const m = new Map([[NaN, 1], [0, 2]]);
  console.log(m.get(NaN), m.get(-0), [...new Set("a😀a")].length, JSON.parse("\"\\ud83d\\ude00\"").length,
  decodeURIComponent("%F0%9F%98%80"))'
expect_test262_list "$here/js_collections_test262.list"
finish
