. "$(dirname "$0")/lib.sh"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '\x10\x20\x30\x00' > "$dir/one.rgba"
"$CLI" png-encode --width 1 --height 1 "$dir/one.rgba" > "$dir/one.png"
# The file a user keeps: its pixel back from the zlib stream, whose first block
# is compressed (type 01 or 10), not stored (00).
png_stream() {
  python3 -c '
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
at, idat = 8, b""
while at < len(data):
    n, kind = struct.unpack(">I4s", data[at:at + 8])
    if kind == b"IDAT":
        idat += data[at + 8:at + 8 + n]
    at += 12 + n
raw = zlib.decompress(idat)
print(raw.hex(), "stored" if (idat[2] >> 1) & 3 == 0 else "deflated")' "$1"
}
# One colour is a one-entry palette of 1-bit indices: the scanline is its
# filter byte and one byte of index 0.
expect_out "1x1 file decodes back, deflated" "0000 deflated" png_stream "$dir/one.png"
expect_out "1x1 pixel" "10203000" sh -c "\"$CLI\" image --rgba '$dir/one.out' '$dir/one.png' >/dev/null && od -An -tx1 '$dir/one.out' | tr -d ' \n'"
# An 800 x 600 page of one colour is a few kilobytes, not 1.9 MB.
head -c $(( 800 * 600 * 4 )) /dev/zero | tr '\0' '\377' > "$dir/white.rgba"
"$CLI" png-encode --width 800 --height 600 "$dir/white.rgba" > "$dir/white.png"
expect_out "a flat page is small" "small" sh -c "[ \$(wc -c < '$dir/white.png') -lt 20000 ] && echo small || wc -c < '$dir/white.png'"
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
