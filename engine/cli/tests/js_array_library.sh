# Array.prototype's methods on any receiver and the iterator helpers from the
# outside: a new user's first look, and the test262 files they pass today keep
# passing.
. "$(dirname "$0")/lib.sh"
here=$(dirname "$0")
expect_out "a new user's first look" "$(printf '1,2,3,4\n10\n1,3\n2020-02-29T00:00:00.000Z NaN 1546300800000 2019-02-01T01:00:00.000Z')" \
  "$CLI" js -e 'console.log([1,[2,[3,[4]]]].flat(Infinity).join());
  console.log(String([5,1,2].values().map(x => x*2).filter(x => x > 2).take(1).toArray()));
  console.log(String(Object.groupBy([1,2,3], x => x % 2 ? "odd" : "even").odd));
  console.log(new Date(Date.UTC(2020, 1, 29)).toISOString(), Date.parse("2020-02-30"),
    Date.parse("Tue, 01 Jan 2019 00:00:00 GMT"), new Date(2019, 0, 31, 25).toISOString())'
expect_test262_list "$here/js_array_library_test262.list"
finish
