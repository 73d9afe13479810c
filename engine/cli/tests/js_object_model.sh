# Property attributes, the Object statics, class tags, Proxy and Reflect from
# the outside: a frozen object stays frozen, and the test262 files these
# natives pass today keep passing.
. "$(dirname "$0")/lib.sh"
here=$(dirname "$0")
expect_out "a new user's first look" "$(printf 'TypeError\n1 true')" "$CLI" js -e 'const o = Object.freeze({a: 1});
  try { Object.defineProperty(o, "a", {value: 2}) } catch (e) { console.log(e.name) } console.log(o.a, Object.isFrozen(o))'
expect_out "names, tags and proxies" "Proxy 2 [object Function] [object Array] 3" "$CLI" js -e 'const p = new Proxy([1, 2, 3], {});
  console.log(Proxy.name, Proxy.length, Object.prototype.toString.call(Map), Object.prototype.toString.call(p), [...p].length)'
expect_test262_list "$here/js_object_model_test262.list"
finish
