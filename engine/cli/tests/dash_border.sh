# dash-border: the items of a dashed or dotted border, one per line.
. "$(dirname "$0")/lib.sh"
expect_out "first dash" "SolidRect { rect: Rect { x: 11.0, y: 20.0, width: 6.04138, height: 2.0 }, color: Color { r: 0, g: 0, b: 0, a: 255 } }" \
  sh -c "\"$CLI\" dash-border 10 20 100 50 --width 2 | head -1"
expect_out "dash count" "29" sh -c "\"$CLI\" dash-border 10 20 100 50 --width 2 | wc -l | tr -d ' '"
expect_out "first dot" "RoundRect { rect: Rect { x: 0.0, y: 0.0, width: 4.0, height: 4.0 }, color: Color { r: 255, g: 0, b: 0, a: 128 }, radius: Radii { c: [(2.0, 2.0), (2.0, 2.0), (2.0, 2.0), (2.0, 2.0)] } }
36" sh -c "\"$CLI\" dash-border 0 0 100 50 --width 4 --dotted --color 255,0,0,128 | sed -n '1p;\$='"
expect_out "bent dashes on rounded corners" "8" \
  sh -c "\"$CLI\" dash-border 0 0 100 50 --width 2 --radii 10 10 10 10 10 10 10 10 | grep -c '^Polygon'"
expect_out "hairline cap" "10000" sh -c "\"$CLI\" dash-border 0 0 100 50 --width 0.0001 | wc -l | tr -d ' '"
expect_out "nothing to draw" "" "$CLI" dash-border 0 0 100 50 --width 50
out=$("$CLI" dash-border 0 0 100 50 --width 3 --radii 20 10 0 0 5 5 0 0)
back=$(printf '%s\n' "$out" | "$CLI" dl)
[ "$back" = "$out" ] || { echo "FAIL read back"; fails=$((fails+1)); }
expect_fail "no width" "$CLI" dash-border 0 0 100 50
expect_fail "three numbers" "$CLI" dash-border 0 0 100 --width 2
expect_fail "short radii" "$CLI" dash-border 0 0 100 50 --width 2 --radii 1 2 3
expect_fail "bad colour" "$CLI" dash-border 0 0 100 50 --width 2 --color 1,2,3
expect_fail "colour out of range" "$CLI" dash-border 0 0 100 50 --width 2 --color 1,2,3,256
expect_fail "stray word" "$CLI" dash-border 0 0 100 50 --width 2 thick
finish
