# display-list: the display list of a page or of a box tree given as JSON.
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Three children, the second behind the others (z-index -1), an anonymous
# block, opacity on the first; outlines name the boxes (the third one's
# border in its colour comes first).
cat > "$dir/stack.json" <<'JSON'
{"tag": "#document", "width": 100, "height": 60, "children": [
  {"node": 1, "x": 0, "y": 0, "width": 10, "height": 10},
  {"node": 2, "x": 20, "y": 0, "width": 10, "height": 10},
  {"node": null, "x": 0, "y": 20, "width": 100, "height": 10,
   "children": [{"node": 3, "x": 40, "y": 20, "width": 10, "height": 10, "border": [1, 1, 1, 1]}]}],
 "styles": {
  "1": {"outline": "1px solid rgb(1,0,0)", "opacity": "0.5"},
  "2": {"outline": "solid 2px rgb(2,0,0)", "position": "relative", "z-index": "-1"},
  "3": {"outline-style": "solid", "outline-width": "1px", "color": "rgb(3,0,0)"}}}
JSON
first_items() { "$CLI" display-list --boxes "$dir/stack.json" | awk 'NR % 4 == 1'; }
expect_out "stacking order and opacity" "SolidRect { rect: Rect { x: 18.0, y: -2.0, width: 14.0, height: 2.0 }, color: Color { r: 2, g: 0, b: 0, a: 255 } }
SolidRect { rect: Rect { x: -1.0, y: -1.0, width: 12.0, height: 1.0 }, color: Color { r: 1, g: 0, b: 0, a: 127 } }
SolidRect { rect: Rect { x: 39.0, y: 19.0, width: 12.0, height: 1.0 }, color: Color { r: 3, g: 0, b: 0, a: 255 } }
SolidRect { rect: Rect { x: 38.0, y: 18.0, width: 14.0, height: 1.0 }, color: Color { r: 3, g: 0, b: 0, a: 255 } }" first_items
expect_out "the list reads back" "$("$CLI" display-list --boxes "$dir/stack.json")" \
  sh -c "\"$CLI\" display-list --boxes \"$dir/stack.json\" | \"$CLI\" dl"

# A page: the paragraph fades once with everything in it (its text runs
# carry its node and are not faded again, also under an anonymous block);
# the link's runs get their own ring.
cat > "$dir/page.html" <<'HTML'
<p style="opacity:.5; outline: 2px solid red; margin: 0">text <a href=x style="outline:1px solid blue">link</a></p>
<div style="opacity:.5">text<div>block</div></div>
HTML
alphas() { "$CLI" display-list "$dir/page.html" --width 400 "$@" | sed -n 's/^\([A-Za-z]*\) .*color: Color { r: [0-9]*, g: [0-9]*, b: \([0-9]*\), a: \([0-9]*\) }.*/\1 \2 \3/p' | sort | uniq -c | tr -s ' ' | tr '\n' ';'; }
expect_out "page alphas" " 4 SolidRect 0 127; 4 SolidRect 255 127; 3 Text 0 127; 1 Text 238 127;" alphas
expect_out "page alphas with ahem" "$(alphas)" alphas --measure ahem

# A list item with a text run: the marker, then the run with its shadow.
cat > "$dir/li.json" <<'JSON'
{"node": 1, "tag": "li", "x": 40, "y": 100, "width": 200, "height": 20, "list_ordinal": 4,
 "children": [{"node": 1, "text": "Item", "x": 40, "y": 100, "width": 30, "height": 18}],
 "styles": {"1": {"list-style-type": "upper-roman", "text-shadow": "1px 1px blue", "color": "green"}}}
JSON
expect_out "list item" 'Text { rect: Rect { x: 12.16, y: 100.0, width: 23.52, height: 19.2 }, text: "IV.", color: Color { r: 0, g: 128, b: 0, a: 255 }, size: 16.0, underline: false, family: Sans, letter_spacing: 0.0, strike: false, bold: false, italic: false, deco_color: None, fill: None, overline: false, deco_thickness: None, deco_offset: 0.0, deco_style: 0 }
Text { rect: Rect { x: 41.0, y: 101.0, width: 30.0, height: 18.0 }, text: "Item", color: Color { r: 0, g: 0, b: 255, a: 255 }, size: 16.0, underline: false, family: Sans, letter_spacing: 0.0, strike: false, bold: false, italic: false, deco_color: None, fill: None, overline: false, deco_thickness: None, deco_offset: 0.0, deco_style: 0 }
Text { rect: Rect { x: 40.0, y: 100.0, width: 30.0, height: 18.0 }, text: "Item", color: Color { r: 0, g: 128, b: 0, a: 255 }, size: 16.0, underline: false, family: Sans, letter_spacing: 0.0, strike: false, bold: false, italic: false, deco_color: None, fill: None, overline: false, deco_thickness: None, deco_offset: 0.0, deco_style: 0 }' \
  "$CLI" display-list --boxes "$dir/li.json"

# Bitmaps print as their digest with --pixels md5.
cat > "$dir/image.json" <<'JSON'
{"node": 1, "width": 4, "height": 4, "image": {"width": 2, "height": 1, "rgba": [1, 2, 3, 4]},
 "styles": {"1": {"outline": "1px solid red"}}}
JSON
expect_out "a fixture bitmap" "4" sh -c "\"$CLI\" display-list --boxes \"$dir/image.json\" --pixels md5 | wc -l | tr -d ' '"

expect_fail "no width" "$CLI" display-list "$dir/page.html"
expect_fail "bad measure" "$CLI" display-list "$dir/page.html" --width 10 --measure exact
expect_fail "bad pixels" "$CLI" display-list --boxes "$dir/stack.json" --pixels sha
expect_fail "css with boxes" "$CLI" display-list --boxes "$dir/stack.json" --css "$dir/page.html"
printf '{"node": 1, "colour": 3}' > "$dir/unknown.json"
expect_fail "unknown field" "$CLI" display-list --boxes "$dir/unknown.json"
printf '{"node": 1, "children": [' > "$dir/broken.json"
expect_fail "broken json" "$CLI" display-list --boxes "$dir/broken.json"
printf '{"node": "1::after-all"}' > "$dir/node.json"
expect_fail "bad node" "$CLI" display-list --boxes "$dir/node.json"
printf '{"image": {"width": 100000, "height": 100000, "rgba": [0, 0, 0, 0]}}' > "$dir/huge.json"
expect_fail "huge bitmap" "$CLI" display-list --boxes "$dir/huge.json"
printf '{"image": {"png": "%s"}}' "$dir/missing.png" > "$dir/png.json"
expect_fail "missing png" "$CLI" display-list --boxes "$dir/png.json"
python3 -c "print('{\"children\": [' * 1200 + '{}' + ']}' * 1200)" > "$dir/deep.json"
expect_fail "too deep" "$CLI" display-list --boxes "$dir/deep.json"
python3 -c "print('{\"children\": [' * 900 + '{}' + ']}' * 900)" > "$dir/ok-deep.json"
expect_out "deep but allowed" "" "$CLI" display-list --boxes "$dir/ok-deep.json"
# Opacity on an inline element fades the inline elements inside it, whose
# fragments line layout lays beside its own: text, a nested element's text,
# a nested opacity multiplied in, an image, and the nested element's
# background behind text further in (the image is its placeholder here,
# sized to hold its frame); the text after it stays opaque.
cat > "$dir/fade.html" <<'H'
<body style="margin:0;font:16px sans-serif"><p><a style="opacity:0.5;color:#000">a <b>b <i style="opacity:0.5">i</i></b>
<span style="background:#00f">s <em>e</em></span><img width=20 height=20 src="data:image/gif;base64,R0lGODlhAQABAIAAAP8AAAAAACH5BAAAAAAALAAAAAABAAEAAAICRAEAOw=="></a> z</p>
H
fade_alphas() {
  "$CLI" display-list "$dir/fade.html" --width 400 | sed -n 's/.*text: "\([^"]*\)".* a: \([0-9]*\) }.*/\1=\2/p; s/^\(SolidRect\|Image\|Border\).* a: \([0-9]*\) }.*/\1=\2/p' | tr '\n' ' '
}
expect_out "inline opacity reaches nested inline elements" "a=127 b=127 i=63 SolidRect=127 s=127 SolidRect=127 e=127 Border=127 z=255 " fade_alphas
finish
