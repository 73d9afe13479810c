. "$(dirname "$0")/lib.sh"
expect_out "hex" "170 187 204 255" "$CLI" paint-color "#abc"
expect_out "name with blanks" "255 0 0 255" "$CLI" paint-color "  RED "
expect_out "rgb alpha" "255 0 0 127" "$CLI" paint-color "rgb(255 0 0 / 50%)"
expect_out "hsl" "0 255 0 255" "$CLI" paint-color "hsl(120deg, 100%, 50%)"
expect_out "light side" "255 255 255 255" "$CLI" paint-color "light-dark(white, black)"
expect_out "dark side" "0 0 0 255" "$CLI" paint-color --dark "light-dark(white, black)"
expect_out "colour function" "128 0 128 255" "$CLI" paint-color "color-mix(in srgb, red, blue)"
expect_out "relative colour" "0 0 255 255" "$CLI" paint-color "rgb(from red b g r)"
expect_out "float of a function" "0.5 0 0.5 1" "$CLI" paint-color --float "color-mix(in srgb, red, blue)"
expect_out "float of bytes" "1 0 0 1" "$CLI" paint-color --float red
expect_out "a CSS Color 4 name" "102 51 153 255" "$CLI" paint-color rebeccapurple
expect_fail "not a colour" "$CLI" paint-color rebeccapurplish
expect_fail "nested too deeply" "$CLI" paint-color "$(printf 'light-dark(%.0s' $(seq 17))red$(printf ', blue)%.0s' $(seq 17))"
expect_fail "no value" "$CLI" paint-color
err=$("$CLI" paint-color "#12345" 2>&1 >/dev/null)
[ "$err" = "not a colour" ] || { echo "FAIL message: $err"; fails=$((fails+1)); }
expect_out "each" "$(printf '255 0 0 255\nnone\n0 0 0 0\nnone')" \
  sh -c "printf 'red\nnope\n#0000\n\n' | \"\$0\" paint-color --each" "$CLI"
expect_out "each float dark" "$(printf '0 0 1 1\nnone')" \
  sh -c "printf 'light-dark(red, blue)\nlab(1, 2, 3)\n' | \"\$0\" paint-color --dark --float --each -" "$CLI"
expect_out "filters" "$(printf 'Blur(4.0)\nGrayscale(0.5)\nDropShadow(2.0, 4.0, 0.0, Color { r: 0, g: 0, b: 0, a: 128 })')" \
  "$CLI" paint-filter "blur(4px) grayscale(50%) drop-shadow(2px 4px)"
expect_out "no filters" "" "$CLI" paint-filter none
expect_fail "filter without text" "$CLI" paint-filter
finish
