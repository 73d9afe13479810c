. "$(dirname "$0")/lib.sh"
D=$TESTDATA_DIR/deflate
expect_out "zlib" "$(md5sum < "$D/romeo.txt")" sh -c "\"$CLI\" zlib \"$D/romeo.txt.zlib\" | md5sum"
expect_out "inflate from stdin" "$(md5sum < "$D/romeo.txt")" sh -c "\"$CLI\" inflate < \"$D/romeo.txt.deflate\" | md5sum"
expect_out "gunzip" "$(md5sum < "$D/midsummer.txt")" sh -c "\"$CLI\" gunzip \"$D/midsummer.txt.gz\" | md5sum"
expect_fail "gunzip over its limit" "$CLI" gunzip --limit 100 "$D/midsummer.txt.gz"
expect_fail "corrupt deflate" "$CLI" inflate "$D/artificial-deflate/distance-code-31.deflate"
expect_fail "bad limit" "$CLI" zlib --limit x "$D/romeo.txt.zlib"

P=$TESTDATA_DIR/png/pngsuite
tmp=$(mktemp)
expect_out "image" "32x32 $(printf '%s' "$("$CLI" image --rgba "$tmp" "$P/basn3p08.png" >/dev/null; md5sum < "$tmp" | cut -d' ' -f1)")" \
  "$CLI" image "$P/basn3p08.png"
expect_out "rgba size" "4096" sh -c "wc -c < \"$tmp\" | tr -d ' '"
rm -f "$tmp"
expect_fail "damaged png" "$CLI" image "$P/xs2n0g01.png"
expect_fail "unsupported png" "$CLI" image "$P/basn0g16.png"
finish
