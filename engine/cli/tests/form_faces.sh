# display-list: form-control faces, the file input, replaced images and
# image placeholders, from pages and from box trees.
. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
kinds() { "$CLI" display-list "$@" | cut -d' ' -f1 | uniq -c | tr -s ' ' | tr '\n' ';'; }

# A checked checkbox (accent square and check mark), a select with its
# 26-dot chevron after its background and four border sides, and its label,
# an image without pixels (a silver frame, then the missing-image icon and
# the alternative text cut to it), a file
# input (button with its border ring, label, status), a progress.
printf '<input type=checkbox checked><select><option>a</select><img alt=Logo width=60 height=20><input type=file><progress value=0.5></progress>' > "$dir/controls.html"
expect_out "control faces" " 1 RoundRect; 1 Polygon; 31 SolidRect; 1 Text; 1 Border; 1 Clipped; 3 RoundRect; 2 Text; 2 RoundRect;" \
  kinds "$dir/controls.html" --width 600
printf '<select style="-webkit-appearance: none"><option>a</select>' > "$dir/plain.html"
expect_out "no chevron (background and borders, then the label)" " 5 SolidRect; 1 Text;" kinds "$dir/plain.html" --width 600

# A decoded PNG fitted with object-fit cover: clipped to the content box,
# rounded on the image only; then its child in plain order.
cat > "$dir/image.json" <<JSON
{"node": 1, "tag": "img", "x": 0, "y": 0, "width": 100, "height": 50, "replaced": 1,
 "image": {"png": "$TESTDATA_DIR/png/pngsuite/basn3p08.png"},
 "children": [{"node": 2, "x": 0, "y": 0, "width": 10, "height": 10}],
 "styles": {"1": {"object-fit": "cover", "border-radius": "10px"}, "2": {"outline": "1px solid red"}}}
JSON
image_line() { "$CLI" display-list --boxes "$dir/image.json" --pixels md5 | head -1 | sed 's/rgba: md5:[0-9a-f]*/rgba: PIXELS/'; }
expect_out "cover" "Clipped { list: [Image { rect: Rect { x: 0.0, y: -25.0, width: 100.0, height: 100.0 }, width: 32, height: 32, rgba: PIXELS, radius: Radii { c: [(10.0, 10.0), (10.0, 10.0), (10.0, 10.0), (10.0, 10.0)] } }], rect: Rect { x: 0.0, y: 0.0, width: 100.0, height: 50.0 }, radius: Radii { c: [(0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)] }, contour: None }" image_line
expect_out "image then child" " 1 Clipped; 4 SolidRect;" kinds --boxes "$dir/image.json" --pixels md5
finish
