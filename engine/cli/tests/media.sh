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

G=$TESTDATA_DIR/gif
expect_out "gif frame count" "5" sh -c "\"$CLI\" image --frames \"$G/animated-red-blue.gif\" | wc -l | tr -d ' '"
expect_out "gif first frame is the still" "$("$CLI" image "$G/muybridge.gif" | cut -d' ' -f2)" \
  sh -c "\"$CLI\" image --frames \"$G/muybridge.gif\" | head -n 1 | cut -d' ' -f4"
expect_out "gif frame line" "0 30x20 100" sh -c "\"$CLI\" image --frames \"$G/muybridge.gif\" | head -n 1 | cut -d' ' -f1-3"
expect_out "loop line" "loop 2000" sh -c "\"$CLI\" image --frames \"$G/artificial-gif/metadata-empty.gif\" | tail -n 1"
expect_out "still as one frame" "loop 0" sh -c "\"$CLI\" image --frames \"$P/basn3p08.png\" | tail -n 1"
expect_fail "no frames" "$CLI" image --frames "$G/artificial-gif/no-frames.gif"
expect_fail "unsupported format" "$CLI" image "$D/romeo.txt"
finish
