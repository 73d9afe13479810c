. "$(dirname "$0")/lib.sh"
expect_out "linear" "LinearGradient { rect: Rect { x: 0.0, y: 0.0, width: 100.0, height: 50.0 }, angle: 45.0, stops: [(0.0, Color { r: 255, g: 0, b: 0, a: 255 }), (1.0, Color { r: 0, g: 0, b: 255, a: 255 })], radius: Radii { c: [(0.0, 0.0), (0.0, 0.0), (0.0, 0.0), (0.0, 0.0)] } }" \
  "$CLI" css-gradient "linear-gradient(to top right, red, blue)" --rect 0 0 100 50
expect_out "radial radius" "RadialGradient { rect: Rect { x: 0.0, y: 0.0, width: 200.0, height: 100.0 }, stops: [(0.0, Color { r: 255, g: 0, b: 0, a: 255 }), (1.0, Color { r: 0, g: 0, b: 255, a: 255 })], radius: Radii { c: [(4.0, 4.0), (4.0, 4.0), (4.0, 4.0), (4.0, 4.0)] }, center: (0.25, 0.75), extent: (0.8385255, 1.677051) }" \
  "$CLI" css-gradient "radial-gradient(circle at 25% 75%, red, blue)" --rect 0 0 200 100 --radius 4
# The item reads back as a display list.
out=$("$CLI" css-gradient "conic-gradient(from 90deg, red, blue)" --rect 0 0 10 10)
back=$(printf '%s\n' "$out" | "$CLI" dl)
[ "$back" = "$out" ] || { echo "FAIL read back: $back"; fails=$((fails+1)); }
expect_fail "turn refused" "$CLI" css-gradient "linear-gradient(0.25turn, red, blue)" --rect 0 0 10 10
err=$("$CLI" css-gradient "red" --rect 0 0 10 10 2>&1 >/dev/null)
[ "$err" = "no gradient" ] || { echo "FAIL message: $err"; fails=$((fails+1)); }
expect_fail "no rect" "$CLI" css-gradient "linear-gradient(red, blue)"
expect_out "radii" "$(printf '10 20\n10 30\n10 20\n10 30')" "$CLI" border-radius "10px / 20px 30px" --box 200 100
expect_out "percent" "$(printf '100 50\n100 50\n100 50\n100 50')" "$CLI" border-radius "50%" --box 200 100
expect_out "em" "$(printf '20 20\n2 2\n20 20\n2 2')" "$CLI" border-radius "1em 2px" --box 10 10 --em 20
expect_fail "no box" "$CLI" border-radius "5px"
finish
