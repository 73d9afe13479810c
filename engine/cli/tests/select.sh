. "$(dirname "$0")/lib.sh"
# The command exists once the HTML parser is built into the tool.
if ! "$CLI" help | grep -q '^  select '; then echo "select not built; skipped"; finish; exit 0; fi
page=$(mktemp); trap 'rm -f "$page"' EXIT
printf '%s' '<!DOCTYPE html><html><head><title>t</title></head><body><div class="a"><p id="x">1</p><p>2</p></div><template><p>in template</p></template><span class="a b"></span></body></html>' >"$page"
expect_out "select classes" "$(printf '4 div\n8 span')" "$CLI" select "$page" ".a"
expect_out "select list in document order" "$(printf '5 p\n6 p\n8 span')" "$CLI" select "$page" "span, div > p"
expect_out "select nth" "6 p" "$CLI" select "$page" "p:nth-child(2)"
expect_out "select none" "" "$CLI" select "$page" "q"
expect_fail "select missing file" "$CLI" select /no/such/file.html p
finish
