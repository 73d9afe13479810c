# session: a page kept open and driven by an action list, one JSON line per
# action, the band PNG of every action that changed the page.
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat > "$dir/page.html" <<'H'
<style>body{margin:0} a:hover{color:#f00} #box{background:#00f;height:40px}</style>
<a id=l href="next.html?q=1" style="display:block;height:20px">go</a><div id=box></div>
<p style=margin:0>some text here</p><input id=f><script>var n = 21;</script>
H
cat > "$dir/actions.json" <<'A'
[{"do":"band","top":-50,"height":100},{"do":"click","x":5,"y":5},{"do":"click","x":5,"y":40},
 {"do":"hover","x":5,"y":5},{"do":"hover","x":5,"y":6},{"do":"select","x0":0,"y0":65,"x1":199,"y1":70},
 {"do":"click","x":10,"y":90},{"do":"key","key":"a"},{"do":"input","x":10,"y":90,"value":"hi"},
 {"do":"scroll","y":10},{"do":"resize","width":300,"height":200},{"do":"tick","ms":10},{"do":"pump"},
 {"do":"eval","source":"n * 2"},{"do":"eval","source":"throw 1"},{"do":"nope"},{"do":"click"},5,
 {"do":"band","top":900,"height":0}]
A
out=$("$CLI" session "$dir/page.html" --width 200 --band-height 120 --actions "$dir/actions.json" --out-dir "$dir/out")
field() { printf '%s\n' "$out" | jq -c "select(.i == $1) | $2"; }
line_count() { printf '%s\n' "$out" | wc -l; }
expect_out "one line per action" "19" line_count
expect_out "a band is clamped to the page" '{"top":0,"height":100}' field 0 .result
expect_out "a band writes its PNG" "\"$dir/out/0.png\"" field 0 .png
expect_out "the PNG is the band" "200x100" sh -c "\"$CLI\" image \"$dir/out/0.png\" | cut -d' ' -f1"
expect_out "a link's target, resolved" "\"file://$dir/next.html?q=1\"" field 1 .navHref
expect_out "no link: no target" "null" field 2 .navHref
expect_out "into the hovered link: repaint" "true" field 3 .result
expect_out "the same chain: nothing" "false" field 4 .result
expect_out "the hover's PNG" "true" sh -c "[ -f '$dir/out/3.png' ] && echo true"
expect_out "an unchanged page writes no PNG" "null" field 4 .png
expect_out "the selected text" '"some text here"' field 5 .result.text
expect_out "a key into the focused field counts a change" "[1,true]" field 7 '[.stamp[0], .changed]'
expect_out "form text counts a change" "2" field 8 .stamp[0]
expect_out "scrolling changes nothing" "false" field 9 .changed
expect_out "resizing changes the width" "[300,true]" field 10 '[.stamp[2], .changed]'
expect_out "a tick without videos" "false" field 11 .result
expect_out "eval in the page realm" '"42"' field 13 .result
expect_out "a throwing eval is an error line" '"Uncaught 1"' field 14 .error
expect_out "an unknown action" '"unknown action \"nope\""' field 15 .error
expect_out "a missing member" '"click: \"x\" must be a number"' field 16 .error
expect_out "not an object" 'null' field 17 .do
expect_out "a band of height 0 past the end: the last row" "[true,1]" field 18 '[.result.top == .pageHeight - 1, .result.height]'
printf '[{"do":"band","top":0,"height":500}]' > "$dir/band.json"
expect_out "html from standard input" '{"top":0,"height":64}' sh -c \
  "printf '<body style=margin:0><div style=height:30px></div>' | \"$CLI\" session - --width 50 --actions \"$dir/band.json\" --out-dir \"$dir/in\" | jq -c .result"
expect_fail "a missing actions file" "$CLI" session "$dir/page.html" --width 200 --actions "$dir/none.json" --out-dir "$dir/o"
printf '{"do":"pump"}' > "$dir/object.json"
expect_fail "actions that are not an array" "$CLI" session "$dir/page.html" --width 200 --actions "$dir/object.json" --out-dir "$dir/o"
expect_fail "a bad width" "$CLI" session "$dir/page.html" --width 0 --actions "$dir/actions.json" --out-dir "$dir/o"
expect_fail "a page that does not load" "$CLI" session "$dir/missing.html" --width 200 --actions "$dir/actions.json" --out-dir "$dir/o"
finish
