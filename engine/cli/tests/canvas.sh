. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
md5() { printf "$1" | md5sum | cut -d' ' -f1; }
red4="\xff\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00\xff\xff\x00\x00\xff"
cat > "$dir/red.json" <<'J'
{"width": 2, "height": 2, "commands": [["fillStyle", "red"], ["fillRect", 0, 0, 2, 2]]}
J
expect_out "filled canvas" "2x2 $(md5 "$red4")" "$CLI" canvas "$dir/red.json" --rgba "$dir/red.rgba" -o "$dir/red.png"
expect_out "rgba bytes" "$(md5 "$red4")" sh -c "md5sum < \"$dir/red.rgba\" | cut -d' ' -f1"
expect_out "png written" "$(printf '\x89PNG')" head -c 4 "$dir/red.png"
cat > "$dir/sizes.json" <<'J'
{"width": 0, "height": 9000, "commands": []}
J
expect_out "sizes clamp" "1x4096" sh -c "\"$CLI\" canvas \"$dir/sizes.json\" | cut -d' ' -f1"
P=$TESTDATA_DIR/png/pngsuite
cp "$P/basn3p08.png" "$dir/img.png"
cat > "$dir/image.json" <<'J'
{"width": 32, "height": 32, "commands": [["drawImage", "img.png", null, null, null, null, 0, 0, null, null]]}
J
expect_out "image drawn at its size" "$("$CLI" image "$P/basn3p08.png")" "$CLI" canvas "$dir/image.json"
cat > "$dir/all.json" <<'J'
{"width": 8, "height": 8, "commands": [["save"], ["translate", 1, 1], ["scale", 2, 2], ["rotate", 0.1],
 ["transform", 1, 0, 0, 1, 0, 0], ["setTransform", 1, 0, 0, 1, 0, 0], ["resetTransform"], ["restore"],
 ["strokeStyle", "#00f"], ["lineWidth", 2], ["globalAlpha", 0.5], ["font", "serif", 12], ["textAlign", "center"],
 ["beginPath"], ["moveTo", 1, 1], ["lineTo", 7, 1], ["quadraticCurveTo", 7, 7, 1, 7], ["bezierCurveTo", 0, 5, 0, 3, 1, 1],
 ["closePath"], ["rect", 2, 2, 3, 3], ["arc", 4, 4, 2, 0, 3, true], ["arc", 4, 4, 1, 0, 1], ["fill"], ["stroke"],
 ["strokeRect", 1, 1, 5, 5], ["clearRect", 0, 0, 1, 1], ["fillText", "a", 1, 7], ["strokeText", "b", 1, 7],
 ["lineTo", "NaN", "Infinity"], ["stroke"]]}
J
expect_out "every member reads" "8x8" sh -c "\"$CLI\" canvas \"$dir/all.json\" | cut -d' ' -f1"
printf '{"commands": [["fillRect", 0, 0]]}' > "$dir/arity.json"
expect_fail "wrong operand count" "$CLI" canvas "$dir/arity.json"
printf '{"commands": [["nope"]]}' > "$dir/unknown.json"
expect_fail "unknown member" "$CLI" canvas "$dir/unknown.json"
printf '{"commands": [["drawImage", "missing.png", 0, 0]]}' > "$dir/missing.json"
expect_fail "missing image" "$CLI" canvas "$dir/missing.json"
printf '{"width": 2' > "$dir/broken.json"
expect_fail "broken json" "$CLI" canvas "$dir/broken.json"
expect_out "default size" "300x150" sh -c "printf '{\"commands\": []}' > \"$dir/d.json\"; \"$CLI\" canvas \"$dir/d.json\" | cut -d' ' -f1"

expect_out "colour" "255 0 0 128" "$CLI" css-color "rgba(255, 0, 0, 50%)"
expect_out "hsl colour" "0 255 0 255" "$CLI" css-color "hsl(120, 100%, 50%)"
expect_fail "not a colour" "$CLI" css-color currentColor
expect_out "each line" "$(printf '0 255 136 255\nnone\n0 0 0 0')" sh -c "printf '#0F8\nfoo\ntransparent\n' | \"$CLI\" css-color --each"
rm -rf "$dir"
finish
