. "$(dirname "$0")/lib.sh"
data="$TESTDATA_DIR/brotli"
expect_out "decodes a stream" "$(cat "$data/quickfox")" "$CLI" brotli "$data/quickfox.compressed"
expect_out "reads standard input" "$(cat "$data/quickfox")" sh -c "\"$CLI\" brotli < \"$data/quickfox.compressed\""
size=$(wc -c < "$data/quickfox")
expect_out "limit equal to the size" "$(cat "$data/quickfox")" "$CLI" brotli --limit "$size" "$data/quickfox.compressed"
expect_fail "limit below the size" "$CLI" brotli --limit $((size - 1)) "$data/quickfox.compressed"
expect_fail "bad limit" "$CLI" brotli --limit ten "$data/quickfox.compressed"
expect_out "error text" "brotli: trailing garbage after final block" \
  sh -c "printf '\006\000' | \"$CLI\" brotli 2>&1 >/dev/null; true"
expect_fail "empty input" sh -c "\"$CLI\" brotli < /dev/null"
finish
