. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat > "$dir/list.dl" <<'DL'
SolidRect { rect: Rect { x: 0, y: 2.5, width: 10, height: 5 },
            color: Color { r: 255, g: 0, b: 0, a: 128 } }
BoxShadow { rect: Rect { x: 10, y: 10, width: 20, height: 20 }, color: Color { r: 0, g: 0, b: 0, a: 255 },
  radius: Radii { c: [(0, 0), (0, 0), (0, 0), (0, 0)] }, blur: 2, inset: false, knockout: None }
DL
expect_out "canonical form" "SolidRect { rect: Rect { x: 0.0, y: 2.5, width: 10.0, height: 5.0 }, color: Color { r: 255, g: 0, b: 0, a: 128 } }
BoxShadow { rect: Rect { x: 10.0, y: 10.0, width: 20.0, height: 20.0 }, color: Color { r: 0, g: 0, b: 0, a: 255 }, radius: Radii { c: [(0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)] }, blur: 2.0, inset: false, knockout: None }" \
  "$CLI" dl "$dir/list.dl"
expect_out "bounds" "0 0.0 2.5 10.0 7.5 0.0 2.5 10.0 7.5
1 10.0 10.0 30.0 30.0 0.0 0.0 40.0 40.0" "$CLI" dl --bounds "$dir/list.dl"
expect_out "translate" "SolidRect { rect: Rect { x: 3.0, y: -1.5, width: 10.0, height: 5.0 }, color: Color { r: 255, g: 0, b: 0, a: 128 } }" \
  sh -c "head -2 '$dir/list.dl' | '$CLI' dl --translate 3 -4"
"$CLI" dl "$dir/list.dl" > "$dir/canonical.dl"
expect_out "canonical form reads back unchanged" "$(cat "$dir/canonical.dl")" "$CLI" dl "$dir/canonical.dl"
printf 'SolidRect {\n rect: Rect { x: 0, y: 0, width: 1, height: 1 },\n colour: 1 }' > "$dir/bad.dl"
expect_fail "misnamed field" "$CLI" dl "$dir/bad.dl"
expect_out "error names the line" "line 3: expected field color" sh -c "'$CLI' dl '$dir/bad.dl' 2>&1 >/dev/null; true"
expect_fail "bad offset" "$CLI" dl --translate x 1 "$dir/list.dl"
finish
