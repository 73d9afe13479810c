. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 "$SOURCE_DIR/engine/engine-shot/tests/make_var_fonts.py" "$dir"

expect_out "axes of a variable font" "wght 100 400 900" "$CLI" font-axes "$dir/wght.ttf"
expect_out "axes of a static font" "" "$CLI" font-axes "$dir/static.ttf"
expect_fail "axes of a non-font" "$CLI" font-axes "$SOURCE_DIR/README.md"

"$CLI" font-instance "$dir/wght.ttf" wght=700 -o "$dir/bold.ttf"
expect_out "instance is static" "" "$CLI" font-axes "$dir/bold.ttf"
expect_out "instance matches fontTools" "" /usr/bin/python3 "$SOURCE_DIR/engine/engine-shot/tests/compare_instance.py" \
  "$dir/wght.ttf" "$dir/bold.ttf" wght=700
"$CLI" font-instance "$dir/opsz-trak.ttf" -o "$dir/default.ttf" opsz=30
expect_out "options in any order" "" /usr/bin/python3 "$SOURCE_DIR/engine/engine-shot/tests/compare_instance.py" \
  "$dir/opsz-trak.ttf" "$dir/default.ttf" opsz=30
expect_out "static fonts have no instance" "no instance" sh -c \
  "'$CLI' font-instance '$dir/static.ttf' wght=700 -o '$dir/x.ttf' 2>&1; test \$? -eq 1"
expect_fail "bad axis value" "$CLI" font-instance "$dir/wght.ttf" wght=bold -o "$dir/x.ttf"
expect_fail "missing output" "$CLI" font-instance "$dir/wght.ttf" wght=700

expect_out "tracking curve" "upem 1000
9 30
12 5
24 -3" "$CLI" font-tracking "$dir/opsz-trak.ttf"
expect_fail "no normal track" "$CLI" font-tracking "$dir/trak-no-normal.ttf"
expect_fail "no trak table" "$CLI" font-tracking "$dir/wght.ttf"
if [ -f /usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf ]; then
  expect_out "Inter's axes" "wght 100 400 900" "$CLI" font-axes /usr/share/fonts/truetype/inter-vf/Inter-roman.var.ttf
fi
finish
