. "$(dirname "$0")/lib.sh"
# The command exists once the HTML parser is built into the tool.
if ! "$CLI" help | grep -q '^  styles '; then echo "styles not built; skipped"; finish; exit 0; fi
page=$(mktemp); sheet=$(mktemp); trap 'rm -f "$page" "$sheet"' EXIT
printf '%s' '<!DOCTYPE html><html><head><style>p { color: red } p::before { content: "x" }</style></head><body><p class="a">t</p></body></html>' >"$page"
printf '%s' '.a { margin: 2px } @media (max-width: 100px) { .a { color: blue } }' >"$sheet"
expect_out "styles props" "$(printf '3 body color: #000000\n3 body margin-top: 8px\n4 p color: red\n4 p margin-top: 2px\n4::before color: red\n4::before content: "x"')" \
  "$CLI" styles "$page" --css "$sheet" --width 800 --props color,margin-top,content
expect_out "styles narrow" "$(printf '3 body color: #000000\n4 p color: blue\n4::before color: blue')" "$CLI" styles "$page" --css "$sheet" --width 50 --props color
# Every pseudo-element kind prints after its element, in one fixed order.
printf '%s' '<!DOCTYPE html><html><head><style>li::marker { color: green } input::placeholder { color: blue } p::first-letter { color: red } p::after { content: "y" } p::before { content: "x" }</style></head><body><ul><li>a</li></ul><input placeholder="h"><p>t</p></body></html>' >"$page"
expect_out "styles pseudo-elements" "$(printf '3 body color: #000000\n4 ul color: #000000\n5 li color: #000000\n5::marker color: green\n6 input color: #000000\n6::placeholder color: blue\n7 p color: #000000\n7::before color: #000000\n7::before content: "x"\n7::after color: #000000\n7::after content: "y"\n7::first-letter color: red')" \
  "$CLI" styles "$page" --props color,content
expect_fail "styles missing css" "$CLI" styles "$page" --css /no/such.css
finish
