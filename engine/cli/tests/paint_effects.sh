# display-list: box shadows, backdrop filters and the filter, mask and clip
# stages around the box painter.
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Every effect on one box: Filtered ⊃ Masked, then the outer shadow outside
# the overflow clip (which clips content only), then Clipped with the inset
# shadow inside; the standard
# backdrop-filter's none wins over the prefixed one. The child's polygon
# clips it alone.
cat > "$dir/all.json" <<'JSON'
{"node": 1, "tag": "div", "x": 10, "y": 20, "width": 100, "height": 50,
 "children": [{"node": 2, "x": 10, "y": 20, "width": 10, "height": 10}],
 "styles": {
  "1": {"box-shadow": "inset 1px 1px red, 2px 2px blue", "backdrop-filter": "none",
        "-webkit-backdrop-filter": "blur(2px)", "filter": "opacity(0.5)",
        "mask-image": "linear-gradient(black, transparent)", "overflow": "hidden", "border-radius": "10px"},
  "2": {"clip-path": "polygon(0 0, 100% 0, 0 100%)", "outline": "1px solid red"}}}
JSON
nesting() { "$CLI" display-list --boxes "$dir/all.json" | grep -o '\(Filtered\|Masked\|Clipped\|BoxShadow\|SolidRect\|BackdropFilter\) {' | tr -d ' {' | tr '\n' ' '; }
expect_out "nesting" "Filtered Masked BoxShadow Clipped BoxShadow Clipped SolidRect SolidRect SolidRect SolidRect " nesting
contour() { "$CLI" display-list --boxes "$dir/all.json" | grep -o 'contour: Some([^]]*])'; }
expect_out "polygon contour" "contour: Some([(10.0, 20.0), (20.0, 20.0), (10.0, 30.0)])" contour

# Backdrop first, then the shadows; an inset of 15px on a 30 × 30 box paints
# nothing of it or its child.
cat > "$dir/backdrop.json" <<'JSON'
{"node": 1, "x": 0, "y": 0, "width": 30, "height": 30,
 "children": [{"node": 2, "x": 0, "y": 0, "width": 30, "height": 30,
   "children": [{"node": 3, "x": 0, "y": 0, "width": 5, "height": 5}]}],
 "styles": {"1": {"-webkit-backdrop-filter": "grayscale(1)", "box-shadow": "1px 1px"},
            "2": {"clip-path": "inset(15px)", "outline": "1px solid red"},
            "3": {"outline": "1px solid blue"}}}
JSON
first_words() { "$CLI" display-list --boxes "$dir/backdrop.json" | cut -d' ' -f1 | tr '\n' ' '; }
expect_out "backdrop, shadow, nothing clipped away" "BackdropFilter BoxShadow " first_words

# The shadow diagnostic: one line per outer shadow in emission order.
printf '<div style="box-shadow: 1px 2px 3px red, inset 0 0 4px, 0 0 0 2px blue; width: 50px; height: 20px"></div>' > "$dir/shadow.html"
shadow_lines() { OMBRIX_SHADOW_DEBUG= "$CLI" display-list "$dir/shadow.html" --width 200 2>&1 >/dev/null; }
expect_out "shadow diagnostic" '[shadow] tag=Some("div") off=(0,0) blur=0 spread=2 rect=[6.0, 6.0, 54.0, 24.0] bb=[8.0, 8.0, 50.0, 20.0] col=[0, 0, 255, 255]
[shadow] tag=Some("div") off=(1,2) blur=3 spread=0 rect=[9.0, 10.0, 50.0, 20.0] bb=[8.0, 8.0, 50.0, 20.0] col=[255, 0, 0, 255]' shadow_lines
quiet() { "$CLI" display-list "$dir/shadow.html" --width 200 2>&1 >/dev/null | wc -l | tr -d ' '; }
expect_out "no diagnostic without the switch" "0" env -u OMBRIX_SHADOW_DEBUG bash -c "$(declare -f quiet); CLI='$CLI' dir='$dir' quiet"
finish
