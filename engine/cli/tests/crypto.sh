. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
hex() { od -An -v -tx1 | tr -d ' \n'; }
rand_hex() { head -c "$1" /dev/urandom | hex; }

expect_out "sha1 of abc" "a9993e364706816aba3e25717850c26c9cd0d89d" sh -c "printf abc | \"$CLI\" crypto digest sha1"
expect_out "sha256 of nothing" "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" \
  sh -c "\"$CLI\" crypto digest sha256 < /dev/null"
expect_out "hmac-sha1 of rfc 2202 case 2" "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79" \
  sh -c "printf 'what do ya want for nothing?' | \"$CLI\" crypto hmac sha1 --key 4a656665"
# Test case 1 of the published GCM vectors (McGrew and Viega), with its empty plaintext.
expect_out "aes-gcm test case 1" "58e2fccefa7e3061367f1d57a4e7455a" \
  sh -c "\"$CLI\" crypto aes-gcm encrypt --key 00000000000000000000000000000000 --iv 000000000000000000000000 < /dev/null"

# Random keys, IVs and messages of many lengths against OpenSSL.
for n in 0 1 15 16 17 100 1000 4097; do
  f="$tmp/m$n"; head -c "$n" /dev/urandom > "$f"
  for d in sha1 sha256 sha384 sha512; do
    expect_out "$d of $n bytes" "$(openssl dgst -"$d" -r "$f" | cut -d' ' -f1)" "$CLI" crypto digest "$d" "$f"
  done
  key=$(rand_hex $((n % 200 + 1)))
  for d in sha1 sha256 sha384 sha512; do
    want=$(openssl mac -digest "$d" -macopt hexkey:"$key" -in "$f" HMAC | tr A-F a-f)
    expect_out "hmac $d of $n bytes" "$want" "$CLI" crypto hmac "$d" --key "$key" "$f"
  done
  for bits in 128 192 256; do
    key=$(rand_hex $((bits / 8))); iv=$(rand_hex 16)
    want=$(openssl enc -aes-"$bits"-cbc -K "$key" -iv "$iv" -in "$f" | hex)
    expect_out "aes-$bits-cbc encrypt $n bytes" "$want" "$CLI" crypto aes-cbc encrypt --key "$key" --iv "$iv" "$f"
    openssl enc -aes-"$bits"-cbc -K "$key" -iv "$iv" -in "$f" -out "$tmp/c"
    expect_out "aes-$bits-cbc decrypt $n bytes" "$(hex < "$f")" "$CLI" crypto aes-cbc decrypt --key "$key" --iv "$iv" "$tmp/c"
    want=$(openssl enc -aes-"$bits"-ctr -K "$key" -iv "$iv" -in "$f" | hex)
    expect_out "aes-$bits-ctr $n bytes" "$want" "$CLI" crypto aes-ctr encrypt --key "$key" --iv "$iv" --length 128 "$f"
  done
done

# GCM through OpenSSL's EVP (python3-cryptography), and back.
gcm_ref() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
key, iv, aad, path, tag_bits = sys.argv[1:6]
data = open(path, 'rb').read()
enc = Cipher(algorithms.AES(bytes.fromhex(key)), modes.GCM(bytes.fromhex(iv))).encryptor()
enc.authenticate_additional_data(bytes.fromhex(aad))
out = enc.update(data) + enc.finalize()
print((out + enc.tag[: int(tag_bits) // 8]).hex())
PY
}
if /usr/bin/python3 -c 'import cryptography' 2>/dev/null; then
  for n in 0 1 16 17 65 1000 4097; do
    f="$tmp/m$n"; head -c "$n" /dev/urandom > "$f"
    for bits in 128 256; do
      for tag in 96 128; do
        key=$(rand_hex $((bits / 8))); iv=$(rand_hex $((n % 20 + 8))); aad=$(rand_hex $((n % 33)))
        want=$(gcm_ref "$key" "$iv" "$aad" "$f" "$tag")
        expect_out "aes-$bits-gcm/$tag encrypt $n bytes" "$want" \
          "$CLI" crypto aes-gcm encrypt --key "$key" --iv "$iv" --aad "$aad" --tag-bits "$tag" "$f"
        printf '%s' "$want" | xxd -r -p > "$tmp/sealed"
        expect_out "aes-$bits-gcm/$tag decrypt $n bytes" "$(hex < "$f")" \
          "$CLI" crypto aes-gcm decrypt --key "$key" --iv "$iv" --aad "$aad" --tag-bits "$tag" "$tmp/sealed"
      done
    done
  done
fi

# Refusals name the primitive's reason on standard error and exit 1.
k=000102030405060708090a0b0c0d0e0f iv=000102030405060708090a0b0c0d0e0f
expect_err() {
  local name=$1 want=$2; shift 2
  local err; err=$("$@" 2>&1 >/dev/null); local rc=$?
  if [ $rc -ne 1 ] || [ "$err" != "$want" ]; then
    echo "FAIL $name: status $rc, stderr: $err"; echo "  expected: $want"; fails=$((fails+1))
  fi
}
printf '0123456789abcdef' > "$tmp/block"
printf '0123456789abcde' > "$tmp/short"
expect_err "cbc short ciphertext" "aes-cbc ciphertext must be a non-empty multiple of 16 bytes" \
  "$CLI" crypto aes-cbc decrypt --key $k --iv $iv "$tmp/short"
expect_err "cbc bad padding" "aes-cbc padding is invalid" "$CLI" crypto aes-cbc decrypt --key $k --iv $iv "$tmp/block"
expect_err "key of 20 bytes" "aes key must be 16, 24 or 32 bytes" \
  "$CLI" crypto aes-ctr encrypt --key 0001020304050607080900010203040506070809 --iv $iv "$tmp/block"
expect_err "gcm tag length 100" "aes-gcm tag length must be 32, 64, 96, 104, 112, 120 or 128 bits" \
  "$CLI" crypto aes-gcm encrypt --key $k --iv 000102030405060708090a0b --tag-bits 100 "$tmp/block"
expect_err "gcm forged tag" "aes-gcm tag does not match" \
  "$CLI" crypto aes-gcm decrypt --key $k --iv 000102030405060708090a0b "$tmp/block"
expect_err "gcm data shorter than its tag" "aes-gcm data is shorter than its tag" \
  "$CLI" crypto aes-gcm decrypt --key $k --iv 000102030405060708090a0b "$tmp/short"
expect_fail "key not hex" "$CLI" crypto aes-cbc encrypt --key 0g --iv $iv "$tmp/block"
expect_fail "missing iv" "$CLI" crypto aes-cbc encrypt --key $k "$tmp/block"
expect_fail "unknown hash" "$CLI" crypto digest md5 "$tmp/block"
expect_fail "unknown mode" "$CLI" crypto aes-ecb encrypt --key $k --iv $iv "$tmp/block"
expect_fail "hmac without key" "$CLI" crypto hmac sha256 "$tmp/block"
expect_fail "missing file" "$CLI" crypto digest sha1 /no/such/file
finish
