. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 "$SOURCE_DIR/engine/engine-shot/tests/make_shot_fonts.py" "$dir/made"

expect_out "faces of a plain font" "0 700 italic" "$CLI" font-faces "$dir/made/w700i.ttf"
expect_out "faces of a collection" "0 300 upright
1 400 italic
2 400 upright
3 700 upright
4 900 upright" "$CLI" font-faces "$dir/made/five.ttc"
expect_out "a collection lists at most 16 faces" "16" sh -c "'$CLI' font-faces '$dir/made/twenty.ttc' | wc -l"
expect_out "weight 0 reads as 1" "0 1 upright" "$CLI" font-faces "$dir/made/w0.ttf"
expect_fail "missing font file" "$CLI" font-faces "$dir/none.ttf"
expect_fail "font-faces without a file" "$CLI" font-faces

mkdir -p "$dir/root"
expect_out "set of built-in faces" "0 builtin-text
1 builtin-mono
2 builtin-text" "$CLI" font-set --root "$dir/root"
mkdir -p "$dir/root2/truetype/dejavu" "$dir/root2/truetype/liberation2"
cp "$dir/made/regular.ttf" "$dir/root2/truetype/dejavu/DejaVuSansMono.ttf"
cp "$dir/made/regular.ttf" "$dir/root2/truetype/liberation2/LiberationSerif-Regular.ttf"
cp "$dir/made/bold.ttf" "$dir/root2/truetype/liberation2/LiberationSerif-Bold.ttf"
cp "$dir/made/italic.ttf" "$dir/root2/truetype/liberation2/LiberationSerif-Italic.ttf"
expect_out "set with system files" "0 builtin-text
1 $dir/root2/truetype/dejavu/DejaVuSansMono.ttf
2 $dir/root2/truetype/liberation2/LiberationSerif-Regular.ttf" "$CLI" font-set --root "$dir/root2"
expect_fail "font-set takes no file" "$CLI" font-set extra

l=$dir/root2/truetype/liberation2
expect_out "family ranked best first" "$l/LiberationSerif-Regular.ttf 0 400 upright
$l/LiberationSerif-Bold.ttf 0 700 upright
$l/LiberationSerif-Italic.ttf 0 400 italic" "$CLI" font-family "Liberation Serif" --root "$dir/root2"
expect_out "unknown family" "" "$CLI" font-family "Comic Sans"
expect_out "family without files" "" "$CLI" font-family "Liberation Mono" --root "$dir/root"
expect_fail "font-family without a name" "$CLI" font-family
if [ -f /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf ]; then
  expect_out "installed Liberation Sans" "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf 0 400 upright
/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf 0 700 upright
/usr/share/fonts/truetype/liberation2/LiberationSans-Italic.ttf 0 400 italic
/usr/share/fonts/truetype/liberation2/LiberationSans-BoldItalic.ttf 0 700 italic" "$CLI" font-family "liberation sans"
fi
finish
