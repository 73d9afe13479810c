. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 300 150"><rect width="300" height="150" fill="#00f"/></svg>' > "$dir/a.svg"
expect_out "svg-image as a CSS image" "300x150" "$CLI" svg-image "$dir/a.svg" -o "$dir/a.png"
expect_out "svg-image written as PNG" "300x150" sh -c "\"$CLI\" image \"$dir/a.png\" | cut -d\" \" -f1"
expect_out "svg-image as an img" "40x30" "$CLI" svg-image "$dir/a.svg" --img-width 40 --img-height 30 -o "$dir/b.png"
printf '<p>no drawing</p>' > "$dir/none.svg"
expect_fail "svg-image without an svg element" "$CLI" svg-image "$dir/none.svg" -o "$dir/c.png"
expect_fail "svg-image without -o" "$CLI" svg-image "$dir/a.svg"
finish
