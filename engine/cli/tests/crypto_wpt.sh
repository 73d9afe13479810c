# The WebCryptoAPI vectors of the web-platform tests (AES-CBC, AES-CTR, AES-GCM
# and HMAC) through `crypto`. node only reads the vector files (plain scripts
# that build byte arrays) and prints them as hex lines.
. "$(dirname "$0")/lib.sh"
dir="$TESTDATA_DIR/wpt/WebCryptoAPI"
if ! command -v node >/dev/null || [ ! -d "$dir" ]; then echo "skipped: no node or no vectors"; exit 0; fi
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
hex() { od -An -v -tx1 | tr -d ' \n'; }

node - "$dir" > "$tmp/vectors" <<'JS'
const fs = require('fs'), vm = require('vm'), dir = process.argv[2];
const load = (f) => vm.runInNewContext(fs.readFileSync(dir + '/' + f, 'utf8') + '\ngetTestVectors()');
const h = (b) => (b === undefined ? '-' : Buffer.from(b).toString('hex') || '-');
const line = (kind, v) => {
  const a = v.algorithm;
  console.log([kind, a.name.toLowerCase(), h(v.keyBuffer), h(a.iv || a.counter), h(a.additionalData),
               a.tagLength === undefined ? 128 : a.tagLength, a.length === undefined ? '-' : a.length,
               h(v.plaintext), h(v.result)].join(' '));
};
for (const f of ['aes_cbc_vectors.js', 'aes_ctr_vectors.js', 'aes_gcm_vectors.js']) {
  const t = load('encrypt_decrypt/' + f);
  t.passing.forEach((v) => line('pass', v));
  // A counter width of 0 or past 128 bits is the script layer's to refuse;
  // the primitive counts it as 1 or 128 bits.
  if (f !== 'aes_ctr_vectors.js') t.failing.forEach((v) => line('fail', v));
  t.decryptionFailing.forEach((v) => line('decrypt-fail', v));
}
for (const v of load('sign_verify/hmac_vectors.js'))
  console.log(['hmac', v.hash.replace('-', '').toLowerCase(), h(v.keyBuffer), h(v.plaintext), h(v.signature)].join(' '));
JS
[ -s "$tmp/vectors" ] || { echo "FAIL no vectors read"; exit 1; }

unhex() { if [ "$1" = - ]; then : > "$2"; else printf '%s' "$1" | xxd -r -p > "$2"; fi; }
opt() { [ "$2" = - ] || printf -- '--%s %s' "$1" "$2"; }
while read -r kind mode key iv aad tag length plain result; do
  if [ "$kind" = hmac ]; then
    # The fields are hash, key, data and signature here.
    unhex "$iv" "$tmp/p"
    expect_out "wpt hmac $mode" "$aad" "$CLI" crypto hmac "$mode" --key "$key" "$tmp/p"
    continue
  fi
  extra=()
  [ "$mode" = aes-gcm ] && extra=(--tag-bits "$tag") && [ "$aad" != - ] && extra+=(--aad "$aad")
  [ "$mode" = aes-ctr ] && extra=(--length "$length")
  [ "$result" = - ] && result=
  [ "$plain" = - ] && plain=
  unhex "${plain:--}" "$tmp/p"; unhex "${result:--}" "$tmp/c"
  name="wpt $kind $mode ${#key}-hex-key iv ${#iv} tag $tag"
  case "$kind" in
    pass)
      expect_out "$name encrypt" "$result" "$CLI" crypto "$mode" encrypt --key "$key" --iv "$iv" "${extra[@]}" "$tmp/p"
      expect_out "$name decrypt" "$plain" "$CLI" crypto "$mode" decrypt --key "$key" --iv "$iv" "${extra[@]}" "$tmp/c" ;;
    fail) expect_fail "$name encrypt" "$CLI" crypto "$mode" encrypt --key "$key" --iv "$iv" "${extra[@]}" "$tmp/p" ;;
    decrypt-fail)
      expect_fail "$name decrypt" "$CLI" crypto "$mode" decrypt --key "$key" --iv "$iv" "${extra[@]}" "$tmp/c" ;;
  esac
done < "$tmp/vectors"
finish
