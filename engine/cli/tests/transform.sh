. "$(dirname "$0")/lib.sh"
expect_out "translate percent" "1 0 0 1 100 10" "$CLI" transform --box 200,100 "translate(50%, 10px)"
expect_out "order" "2 0 0 2 10 0" "$CLI" transform "translate(10px) scale(2)"
expect_out "em" "1 0 0 1 20 0" "$CLI" transform --em 10 "translateX(2em)"
expect_out "rotate" "-0.00000004371139 1 -1 -0.00000004371139 0 0" "$CLI" transform "rotate(90deg)"
expect_out "2d origin" "2 0 0 2 -10 -20" "$CLI" transform --origin 10,20,0 "scale(2)"
expect_out "3d" "1 0 0 0 0 1 0 0 0 0 1 -0.01 0 0 5 0.95" "$CLI" transform --3d "perspective(100px) translateZ(5px)"
expect_out "3d origin" "2 0 0 0 0 2 0 0 0 0 1 0 -10 -20 0 1" "$CLI" transform --3d --origin 10,20,0 "scale(2)"
expect_fail "unclosed" "$CLI" transform "rotate(45deg"
expect_fail "unknown" "$CLI" transform "foo(1) bar(2)"
err=$("$CLI" transform "none" 2>&1 >/dev/null)
[ "$err" = "no matrix" ] || { echo "FAIL message: $err"; fails=$((fails+1)); }
expect_fail "bad box" "$CLI" transform --box 200 "scale(2)"
expect_out "alpha" "ab" "$CLI" marker alpha 28
expect_out "alpha upper" "AB" "$CLI" marker alpha --upper 28
expect_out "roman" "mcmxciv" "$CLI" marker roman 1994
expect_out "roman upper" "MMMCMXCIX" "$CLI" marker roman --upper 3999
expect_out "roman decimal" "4000" "$CLI" marker roman 4000
expect_out "zero" "" "$CLI" marker alpha 0
expect_out "largest" "18446744073709551615" "$CLI" marker roman 18446744073709551615
expect_fail "style" "$CLI" marker greek 3
expect_fail "number" "$CLI" marker roman -3
finish
