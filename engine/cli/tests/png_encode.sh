. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '\x10\x20\x30\x00' > "$dir/one.rgba"
"$CLI" png-encode --width 1 --height 1 "$dir/one.rgba" > "$dir/one.png"
expect_out "1x1 file is 73 bytes" "73" sh -c "wc -c < '$dir/one.png' | tr -d ' '"
# Widths around a 65,535-byte row (one stored block), one row and many.
for size in "16383 1" "16384 1" "16383 3" "16384 2" "37 11"; do
  set -- $size
  head -c $(( $1 * 4 * $2 )) /dev/urandom > "$dir/img.rgba"
  "$CLI" png-encode --width "$1" --height "$2" < "$dir/img.rgba" > "$dir/img.png"
  if ! pngcheck -v "$dir/img.png" > "$dir/check.txt" 2>&1; then
    echo "FAIL pngcheck ${1}x$2:"; cat "$dir/check.txt"; fails=$((fails+1))
  fi
done
expect_fail "wrong byte count" "$CLI" png-encode --width 2 --height 1 "$dir/one.rgba"
expect_fail "zero width" sh -c "printf '' | '$CLI' png-encode --width 0 --height 3"
expect_fail "missing height" "$CLI" png-encode --width 1 "$dir/one.rgba"
finish
