# wpt_dom_tree: the node tree and event files of the web-platform tests in the
# test data (Node-appendChild and its kin, ChildNode-*, ParentNode-append,
# prepend and replaceChildren, EventTarget-*, the listener options, Event
# constructors and dispatch, dom/abort). Every subtest that fails must be in
# wpt_dom_tree.expected, which names the documented deviations; a listed one
# that passes is only reported.
. "$(dirname "$0")/lib.sh"
wpt="$TESTDATA_DIR/wpt"
if [ ! -f "$wpt/resources/testharness.js" ]; then echo "skipped: no web-platform tests in the test data"; exit 0; fi
expected="$SOURCE_DIR/engine/cli/tests/wpt_dom_tree.expected"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
grep -v '^#' "$expected" | grep -v '^$' | sort > "$tmp/expected"
files=$(cd "$wpt" && ls dom/nodes/* dom/events/* dom/abort/* 2>/dev/null |
  grep -E '^dom/nodes/(Node-(appendChild|insertBefore|replaceChild|removeChild|cloneNode|contains|compareDocumentPosition|normalize)|ChildNode-|ParentNode-(append|prepend|replaceChildren))|^dom/events/(EventTarget-|AddEventListenerOptions-(once|passive|signal)|Event-constructors|Event-dispatch-|Event-propagation)|^dom/abort/' |
  grep -E '\.html$|\.any\.js$|\.window\.js$')
: > "$tmp/failing"
for f in $files; do
  out=$(bounded "$CLI" wpt "$wpt/$f" 2>/dev/null)
  case "$out" in
    *"summary: "*) ;;
    *) echo "FAIL $f: no summary"; fails=$((fails+1)); continue ;;
  esac
  printf '%s\n' "$out" | grep -E '^(FAIL|TIMEOUT) ' | sed "s|^|$f	|" >> "$tmp/failing"
done
sort "$tmp/failing" -o "$tmp/failing"
while IFS= read -r line; do
  echo "FAIL unexpected: $line"; fails=$((fails+1))
done < <(comm -23 "$tmp/failing" "$tmp/expected")
while IFS= read -r line; do
  echo "note: now passes: $line"
done < <(comm -13 "$tmp/failing" "$tmp/expected")
echo "$(wc -l < "$tmp/failing") failing subtests"; finish
