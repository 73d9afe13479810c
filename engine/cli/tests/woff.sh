. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
/usr/bin/python3 "$SOURCE_DIR/engine/core-media/tests/make_test_fonts.py" "$dir" 2>/dev/null
for kind in woff woff2; do
  "$CLI" woff "$dir/sans-subset.$kind" "$dir/out-$kind.ttf"
  expect_out "$kind converts to sfnt" "00010000" sh -c "head -c 4 '$dir/out-$kind.ttf' | od -An -tx1 | tr -d ' \n'"
done
printf 'wOF2 not really a font' > "$dir/bad.woff2"
expect_fail "malformed woff2" "$CLI" woff "$dir/bad.woff2" "$dir/out.ttf"
expect_fail "not a font" "$CLI" woff "$SOURCE_DIR/README.md" "$dir/out.ttf"
expect_fail "missing output argument" "$CLI" woff "$dir/sans-subset.woff"
finish
