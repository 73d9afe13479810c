. "$(dirname "$0")/lib.sh"
tmp=$(mktemp); trap 'rm -f "$tmp"' EXIT
tree() { printf '%s' "$1" > "$tmp"; shift; "$CLI" html-tree "$@" "$tmp"; }
expect_out "document" '| <!DOCTYPE html>
| <html>
|   <head>
|   <body>
|     <p>
|       id="x"
|       "a"
|     <svg svg>
|       <svg foreignObject>
|         xlink href="#y"' tree '<!DOCTYPE html><p id=x>a</p><svg><foreignobject xlink:href="#y">'
expect_out "fragment in a table row" '| <td>
|   "x"' tree '<td>x' --fragment tr
expect_out "fragment in svg" '| "a"
| <!-- [CDATA[b]] -->' tree 'a<![CDATA[b]]>' --fragment "svg desc"
expect_out "demo prints the tree" '| <html>
|   <head>
|   <body>
|     "hi"' sh -c "printf hi | \"$CLI\" demo"
expect_fail "empty context" tree 'x' --fragment "svg "
finish
