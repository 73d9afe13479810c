. "$(dirname "$0")/lib.sh"
page=$(mktemp)
trap 'rm -f "$page"' EXIT
printf '<p>hi</p>' >"$page"
root='{"node":null,"tag":"#document","kind":"block","x":0,"y":0,"width":640,"height":'
# expect_prefix NAME PREFIX TEXT: TEXT must start with PREFIX.
expect_prefix() {
  case "$3" in
    "$2"*) ;;
    *) echo "FAIL $1: got: $3"; fails=$((fails+1)) ;;
  esac
}
expect_prefix "layout root line" "$root" "$("$CLI" layout "$page" --width 640 --measure ahem | head -n 1)"
expect_prefix "layout from stdin" '{"node":null,"tag":"#document","kind":"block","x":0,"y":0,"width":12.5,"height":' \
  "$(printf '' | "$CLI" layout - --width 12.5 --font-size 10 | head -n 1)"
expect_fail "layout without width" "$CLI" layout "$page"
expect_fail "layout bad width" "$CLI" layout "$page" --width abc
expect_fail "layout negative width" "$CLI" layout "$page" --width -1
expect_fail "layout bad measure" "$CLI" layout "$page" --width 100 --measure exact
expect_fail "layout bad font size" "$CLI" layout "$page" --width 100 --font-size big
expect_fail "layout missing file" "$CLI" layout /no/such/file.html --width 100
expect_fail "layout missing css" "$CLI" layout "$page" --width 100 --css /no/such.css
finish
