# The WebCryptoAPI tests of the web-platform tests that run without a
# document, through `ombrix-cli js` with the suite's own testharness.js
# (wpt_script.py assembles each test), scored per subtest. Every subtest must
# pass except those the patterns below name, each for its stated reason, and
# each pattern must still name a failing subtest (a fixed one leaves the list).
. "$(dirname "$0")/lib.sh"
wpt="$TESTDATA_DIR/wpt"
if [ ! -f "$wpt/resources/testharness.js" ] || [ ! -d "$wpt/WebCryptoAPI" ]; then echo "skipped: no WPT files"; exit 0; fi
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
c=WebCryptoAPI/encrypt_decrypt
entries=(
  WebCryptoAPI/getRandomValues.any.js
  $c/aes_cbc.https.worker.js
  $c/aes_gcm.https.worker.js
  $c/aes_ctr_vectors.js+$c/aes.js
  WebCryptoAPI/sign_verify/hmac_vectors.js+WebCryptoAPI/sign_verify/hmac.js
)
known=(
  # Key usages are kept on the key as given and never checked.
  ' without (en|de)crypt usage$'
  ' no verify usage$'
  # A key carries no algorithm of its own: any AES mode takes any raw key.
  ' with mismatched key and algorithm$'
  # sign and verify use HMAC whatever the algorithm says, and generateKey
  # makes AES keys only.
  'with wrong algorithm name$'
  # A CTR length of 0 counts as 64 bits and one past 128 as 128, not a refusal.
  ', (0|129)-bit counter( decryption)?$'
)
python3 "$SOURCE_DIR/engine/cli/tests/wpt_script.py" --cli "$CLI" --wpt "$wpt" "${entries[@]}" > "$tmp/results"
grep -q '^PASS ' "$tmp/results" || { echo "FAIL no subtest passed"; fails=$((fails+1)); }
while read -r line; do
  case "$line" in
    PASS*) ;;
    *)
      matched=
      for p in "${known[@]}"; do printf '%s\n' "$line" | grep -Eq -- "$p" && matched=1 && break; done
      [ -n "$matched" ] || { echo "FAIL unexpected: $line"; fails=$((fails+1)); } ;;
  esac
done < "$tmp/results"
for p in "${known[@]}"; do
  grep -v '^PASS ' "$tmp/results" | grep -Eq -- "$p" || { echo "FAIL now passing, drop the pattern: $p"; fails=$((fails+1)); }
done
for e in "${entries[@]}"; do
  pass=$(grep -c "^PASS $e " "$tmp/results"); all=$(grep -c " $e " "$tmp/results")
  echo "$e: $pass/$all"
done
finish
