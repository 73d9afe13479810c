# ombrix-cli js: Intl and toLocaleString give node's text (ICU, TZ=UTC) on
# the calls of js_intl_cases.js (skipped when node is not installed), and on a
# few calls whose results were recorded from node.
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
expect_run "locales resolve by lookup, en-US by default" "1.234,5|de-CH-u-nu-arab|en-US" "" 0 -e \
  'console.log([new Intl.NumberFormat("de-DE").format(1234.5), new Intl.NumberFormat("de-CH-u-nu-arab").resolvedOptions().locale,
     new Intl.NumberFormat("xx").resolvedOptions().locale].join("|"))'
expect_run "ties away from zero, bad digit options and currencies throw" "3|0.1|RangeError|RangeError|€1.00|1.3" "" 0 -e \
  'const f = (o, x) => { try { return new Intl.NumberFormat("en", o).format(x) } catch (e) { return e.name } };
   console.log([f({maximumFractionDigits: 0}, 2.5), f({maximumFractionDigits: 20}, 0.1), f({minimumFractionDigits: 3, maximumFractionDigits: 1}, 1.25),
     f({style: "currency", currency: "EURO"}, 1), f({style: "currency", currency: "eur"}, 1), f({maximumFractionDigits: 1.9}, 1.25)].join("|"))'
expect_run "Date's local time zone, UTC, is the default one" "12:00 AM|11:59 PM|UTC" "" 0 -e \
  'const d = new Intl.DateTimeFormat("en", {timeStyle: "short"}); console.log(d.format(0) + "|" + d.format(-1) + "|" + d.resolvedOptions().timeZone)'
finish
