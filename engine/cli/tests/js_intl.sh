# ombrix-cli js: Intl and toLocaleString give node's en-US text (ICU, TZ=UTC)
# on the calls of js_intl_cases.js (skipped when node is not installed), and
# the fixed locale where the engine keeps to its own rules.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cases="$SOURCE_DIR/engine/cli/tests/js_intl_cases.js"
if command -v node >/dev/null 2>&1; then
  TZ=UTC LC_ALL=en_US.UTF-8 node "$cases" >"$tmp/node.txt"
  "$CLI" js "$cases" >"$tmp/ours.txt" 2>&1
  if ! diff "$tmp/node.txt" "$tmp/ours.txt" >"$tmp/diff.txt"; then
    echo "FAIL Intl texts differ from node's (< node, > ours):"; cat "$tmp/diff.txt"; fails=$((fails+1))
  fi
else
  echo "skipped: node is not installed (the comparison)"
fi
expect_run "one locale whatever is asked" "en-US gregory latn UTC|1,234.5" "" 0 -e \
  'const o = new Intl.DateTimeFormat("ja-JP-u-ca-japanese", {timeZone: "Asia/Tokyo"}).resolvedOptions();
   console.log([o.locale, o.calendar, o.numberingSystem, o.timeZone].join(" ") + "|" + new Intl.NumberFormat("de-DE").format(1234.5))'
expect_run "ties away from zero, digit options clamped, never a throw" "3|0.10000000000000000555|1.3|EURO 1.00" "" 0 -e \
  'const f = (o, x) => new Intl.NumberFormat("en", o).format(x);
   console.log([f({maximumFractionDigits: 0}, 2.5), f({maximumFractionDigits: 50}, 0.1),
     f({minimumFractionDigits: 3, maximumFractionDigits: 1}, 1.25), f({style: "currency", currency: "EURO"}, 1)].join("|"))'
expect_run "the time of the fixed clock face, in the short style" "12:00 AM|11:59 PM" "" 0 -e \
  'const d = new Intl.DateTimeFormat("en", {timeStyle: "short"}); console.log(d.format(0) + "|" + d.format(-1))'
finish
