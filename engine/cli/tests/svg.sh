. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
md5() { printf "$1" | md5sum | cut -d' ' -f1; }
cat > "$dir/red.svg" <<'S'
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 20 10"><rect width="20" height="10" fill="red"/></svg>
S
red8=""; for i in 1 2 3 4 5 6 7 8; do red8="$red8\xff\x00\x00\xff"; done
expect_out "height from the viewBox" "4x2 $(md5 "$red8")" "$CLI" svg "$dir/red.svg" --width 4 --rgba "$dir/red.rgba" -o "$dir/red.png"
expect_out "rgba bytes" "$(md5 "$red8")" sh -c "md5sum < \"$dir/red.rgba\" | cut -d' ' -f1"
expect_out "png written" "$(printf '\x89PNG')" head -c 4 "$dir/red.png"
expect_out "default width" "512x256" sh -c "\"$CLI\" svg \"$dir/red.svg\" | cut -d' ' -f1"
expect_out "given height" "4x4" sh -c "\"$CLI\" svg \"$dir/red.svg\" --width 4 --height 4 | cut -d' ' -f1"
expect_out "side cap" "4096x4096" sh -c "\"$CLI\" svg \"$dir/red.svg\" --width 9000 | cut -d' ' -f1"
# The markup goes through foreign content: viewBox and linearGradient keep their case.
cat > "$dir/grad.svg" <<'S'
<svg viewBox="0 0 2 1"><defs><linearGradient id="g" gradientUnits="userSpaceOnUse" x2="2">
<stop offset="0" stop-color="#000"/><stop offset="1" stop-color="#fff"/></linearGradient></defs>
<rect width="2" height="1" fill="url(#g)"/></svg>
S
expect_out "gradient" "2x1" sh -c "\"$CLI\" svg \"$dir/grad.svg\" --width 2 | cut -d' ' -f1"
cat > "$dir/cur.svg" <<'S'
<svg viewBox="0 0 1 1"><rect width="1" height="1" fill="currentColor"/></svg>
S
expect_out "current colour" "1x1 $(md5 '\x00\x00\xff\xff')" "$CLI" svg "$dir/cur.svg" --width 1 --color blue
expect_out "default current colour" "1x1 $(md5 '\x00\x00\x00\xff')" "$CLI" svg "$dir/cur.svg" --width 1
expect_fail "bad colour" "$CLI" svg "$dir/cur.svg" --color nope
expect_fail "bad width" "$CLI" svg "$dir/cur.svg" --width wide
printf '<p>no drawing</p>' > "$dir/none.html"
expect_fail "no svg element" "$CLI" svg "$dir/none.html"
expect_fail "missing file" "$CLI" svg "$dir/missing.svg"
rm -rf "$dir"
finish
