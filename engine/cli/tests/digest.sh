. "$(dirname "$0")/lib.sh"
expect_out "sha256 of abc" "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" \
  sh -c "printf abc | \"$CLI\" digest sha256"
expect_out "sha384 of nothing" \
  "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b" \
  sh -c "\"$CLI\" digest sha384 < /dev/null"
if command -v openssl >/dev/null; then
  f=$(mktemp); head -c 100003 "$CLI" > "$f"
  expect_out "sha512 like openssl" "$(openssl dgst -sha512 -r "$f" | cut -d' ' -f1)" "$CLI" digest sha512 "$f"
  # Longer than three of the 1 MiB pieces the file is read in.
  head -c 3145733 /dev/urandom > "$f"
  expect_out "sha256 over pieces like openssl" "$(openssl dgst -sha256 -r "$f" | cut -d' ' -f1)" "$CLI" digest sha256 "$f"
  expect_out "sha384 over pieces like openssl" "$(openssl dgst -sha384 -r "$f" | cut -d' ' -f1)" "$CLI" digest sha384 "$f"
  rm -f "$f"
fi
expect_fail "digest unknown algorithm" "$CLI" digest md5
expect_fail "digest missing file" "$CLI" digest sha256 /no/such/file
finish
