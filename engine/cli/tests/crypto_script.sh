# The page's crypto object through `ombrix-cli js`: its shape, the rejection
# names, messages and codes of the subtle methods, results over random
# inputs against OpenSSL, the key rules (hidden bytes, the extractable flag
# exportKey trusts, the GCM tag lengths), getRandomValues bounds and windows,
# and the randomUUID format.
. "$(dirname "$0")/lib.sh"
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
hex() { od -An -v -tx1 | tr -d ' \n'; }
rand() { head -c "$1" /dev/urandom | hex; }

# Shared by every script below: hex in and out, and settled outcomes in order.
cat > "$tmp/lib.js" <<'JS'
function fromHex(h) { var a = new Uint8Array(h.length / 2); for (var i = 0; i < a.length; i++) a[i] = parseInt(h.substr ? h.substr(2 * i, 2) : h.substring(2 * i, 2 * i + 2), 16); return a; }
function toHex(b) { var a = new Uint8Array(b), s = ""; for (var i = 0; i < a.length; i++) s += (a[i] < 16 ? "0" : "") + a[i].toString(16); return s; }
function outcome(p) {
  return p.then(function (v) { return "fulfilled " + (v instanceof ArrayBuffer || (v && v.byteLength !== undefined) ? toHex(v) : String(v)); },
                function (e) { return e.name + " " + e.code + " " + e.message; });
}
// One case after another, each started once the one before has settled.
function report(cases) {
  var chain = Promise.resolve();
  cases.forEach(function (c) {
    chain = chain.then(function () { return outcome(c[1]()); }).then(function (o) { print(c[0] + ": " + o); });
  });
}
var subtle = crypto.subtle;
function raw(bytes, alg, extractable) { return subtle.importKey("raw", bytes, alg, extractable, ["encrypt"]); }
JS
run_js() { cat "$tmp/lib.js" - > "$tmp/case.js"; "$CLI" js "$tmp/case.js"; }

expect_out "object shape" "subtle,getRandomValues,randomUUID
digest,importKey,sign,verify,generateKey,exportKey,encrypt,decrypt
function function" run_js <<'JS'
print(Object.keys(crypto).join(","));
print(Object.keys(subtle).join(","));
print(typeof crypto.getRandomValues, typeof subtle.decrypt);
JS

# Every rejection: its name, legacy code and message. Keys come from importKey
# (which accepts anything) or generateKey.
want_rejections="digest md5: NotSupportedError 9 Unrecognized algorithm name: MD5
digest object Sha 224: NotSupportedError 9 Unrecognized algorithm name: SHA224
digest of a string: OperationError 0 digest: data must be a BufferSource
digest of a string, unknown name: OperationError 0 digest: data must be a BufferSource
sign generated key: NotSupportedError 9 HMAC hash undefined unsupported
sign md5 key: NotSupportedError 9 HMAC hash MD5 unsupported
verify md5 key: NotSupportedError 9 HMAC hash MD5 unsupported
sign without a key: NotSupportedError 9 HMAC hash undefined unsupported
generateKey length 100: OperationError 0 AES key length must be 128, 192 or 256
generateKey string: OperationError 0 AES key length must be 128, 192 or 256
generateKey NaN length: OperationError 0 AES key length must be 128, 192 or 256
generateKey hmac: NotSupportedError 9 generateKey HMAC unsupported
generateKey AE: NotSupportedError 9 generateKey AE unsupported
cbc 8-byte iv: OperationError 0 AES encrypt failed for AES-CBC
cbc no iv: OperationError 0 AES encrypt failed for AES-CBC
cbc decrypt 5 bytes: OperationError 0 AES decrypt failed for AES-CBC
cbc decrypt bad padding: OperationError 0 AES decrypt failed for AES-CBC
cbc 20-byte key: OperationError 0 AES encrypt failed for AES-CBC
ctr 15-byte counter: OperationError 0 AES encrypt failed for AES-CTR
ctr no counter: OperationError 0 AES decrypt failed for AES-CTR
gcm empty iv: OperationError 0 AES encrypt failed for AES-GCM
gcm tagLength 0: OperationError 0 AES encrypt failed for AES-GCM
gcm tagLength 4: OperationError 0 AES encrypt failed for AES-GCM
gcm tagLength 100: OperationError 0 AES encrypt failed for AES-GCM
gcm tagLength 136: OperationError 0 AES encrypt failed for AES-GCM
gcm tagLength NaN: OperationError 0 AES encrypt failed for AES-GCM
gcm decrypt tagLength 0: OperationError 0 AES decrypt failed for AES-GCM
gcm decrypt tagLength 100: OperationError 0 AES decrypt failed for AES-GCM
gcm decrypt shorter than the tag: OperationError 0 AES decrypt failed for AES-GCM
unknown mode: OperationError 0 AES encrypt failed for AES-KW
exportKey not extractable: InvalidAccessError 15 exportKey: key is not extractable
exportKey flag flipped by the page: InvalidAccessError 15 exportKey: key is not extractable
exportKey forged key: InvalidAccessError 15 exportKey: key is not extractable"
expect_out "rejection names, codes and messages" "$want_rejections" run_js <<'JS'
var k16 = new Uint8Array(16), iv12 = new Uint8Array(12), iv16 = new Uint8Array(16);
function gcm(tag, dir, data) {
  return function () { return raw(k16, "AES-GCM").then(function (k) {
    return subtle[dir]({name: "AES-GCM", iv: iv12, tagLength: tag}, k, data || new Uint8Array(20)); }); };
}
function withKey(bytes, alg, f) { return function () { return raw(bytes, alg).then(f); }; }
report([
  ["digest md5", function () { return subtle.digest("md5", new Uint8Array(1)); }],
  ["digest object Sha 224", function () { return subtle.digest({name: "Sha 224"}, new Uint8Array(0)); }],
  ["digest of a string", function () { return subtle.digest("SHA-256", "abc"); }],
  ["digest of a string, unknown name", function () { return subtle.digest("md5", "abc"); }],
  ["sign generated key", function () { return subtle.generateKey({name: "AES-GCM", length: 128}, true, []).then(function (k) { return subtle.sign("HMAC", k, new Uint8Array(1)); }); }],
  ["sign md5 key", withKey(k16, {name: "HMAC", hash: "md5"}, function (k) { return subtle.sign("HMAC", k, new Uint8Array(1)); })],
  ["verify md5 key", withKey(k16, {name: "HMAC", hash: {name: "md5"}}, function (k) { return subtle.verify("HMAC", k, new Uint8Array(1), new Uint8Array(1)); })],
  ["sign without a key", function () { return subtle.sign("HMAC", undefined, new Uint8Array(1)); }],
  ["generateKey length 100", function () { return subtle.generateKey({name: "AES-GCM", length: 100}, true, []); }],
  ["generateKey string", function () { return subtle.generateKey("AES-GCM", true, []); }],
  ["generateKey NaN length", function () { return subtle.generateKey({name: "aes-cbc", length: "x"}, true, []); }],
  ["generateKey hmac", function () { return subtle.generateKey({name: "hmac", hash: "SHA-256"}, true, []); }],
  ["generateKey AE", function () { return subtle.generateKey({name: "AE", length: 128}, true, []); }],
  ["cbc 8-byte iv", withKey(k16, "AES-CBC", function (k) { return subtle.encrypt({name: "AES-CBC", iv: new Uint8Array(8)}, k, new Uint8Array(5)); })],
  ["cbc no iv", withKey(k16, "AES-CBC", function (k) { return subtle.encrypt({name: "AES-CBC"}, k, new Uint8Array(5)); })],
  ["cbc decrypt 5 bytes", withKey(k16, "AES-CBC", function (k) { return subtle.decrypt({name: "AES-CBC", iv: iv16}, k, new Uint8Array(5)); })],
  ["cbc decrypt bad padding", withKey(k16, "AES-CBC", function (k) {
    return subtle.encrypt({name: "AES-CBC", iv: iv16}, k, new Uint8Array(16)).then(function (c) {
      // The first block alone decrypts to sixteen zero bytes: a last byte of 0 is no padding.
      return subtle.decrypt({name: "AES-CBC", iv: iv16}, k, new Uint8Array(c).slice(0, 16)); }); })],
  ["cbc 20-byte key", withKey(new Uint8Array(20), "AES-CBC", function (k) { return subtle.encrypt({name: "AES-CBC", iv: iv16}, k, new Uint8Array(5)); })],
  ["ctr 15-byte counter", withKey(k16, "AES-CTR", function (k) { return subtle.encrypt({name: "AES-CTR", counter: new Uint8Array(15), length: 64}, k, new Uint8Array(5)); })],
  ["ctr no counter", withKey(k16, "AES-CTR", function (k) { return subtle.decrypt({name: "AES-CTR", length: 64}, k, new Uint8Array(5)); })],
  ["gcm empty iv", withKey(k16, "AES-GCM", function (k) { return subtle.encrypt({name: "AES-GCM", iv: new Uint8Array(0)}, k, new Uint8Array(5)); })],
  ["gcm tagLength 0", gcm(0, "encrypt")],
  ["gcm tagLength 4", gcm(4, "encrypt")],
  ["gcm tagLength 100", gcm(100, "encrypt")],
  ["gcm tagLength 136", gcm(136, "encrypt")],
  ["gcm tagLength NaN", gcm("x", "encrypt")],
  ["gcm decrypt tagLength 0", gcm(0, "decrypt")],
  ["gcm decrypt tagLength 100", gcm(100, "decrypt")],
  ["gcm decrypt shorter than the tag", gcm(128, "decrypt", new Uint8Array(15))],
  ["unknown mode", withKey(k16, "AES-KW", function (k) { return subtle.encrypt({name: "aes-kw", iv: iv16}, k, new Uint8Array(5)); })],
  ["exportKey not extractable", withKey(k16, "AES-GCM", function (k) { return subtle.exportKey("raw", k); })],
  ["exportKey flag flipped by the page", withKey(k16, "AES-GCM", function (k) { k.extractable = true; k.__extractable__ = true; return subtle.exportKey("raw", k); })],
  ["exportKey forged key", function () { return subtle.exportKey("raw", {type: "secret", extractable: true, __extractable__: true, __key_bytes__: k16}); }],
]);
JS

# Results over random inputs, read through typed-array windows, against OpenSSL.
msg=$(rand 77); key16=$(rand 16); key32=$(rand 32); iv=$(rand 16); mackey=$(rand 131)
printf '%s' "$msg" | xxd -r -p > "$tmp/msg"
dg() { openssl dgst "-$1" -r "$tmp/msg" | cut -d' ' -f1; }
hm() { openssl dgst "-$1" -mac HMAC -macopt "hexkey:$mackey" -r "$tmp/msg" | cut -d' ' -f1; }
cbc=$(openssl enc -aes-128-cbc -K "$key16" -iv "$iv" -in "$tmp/msg" | hex)
ctr=$(openssl enc -aes-256-ctr -K "$key32" -iv "$iv" -in "$tmp/msg" | hex)
want_results="sha1: fulfilled $(dg sha1)
SHA-256: fulfilled $(dg sha256)
sha384: fulfilled $(dg sha384)
Sha 512: fulfilled $(dg sha512)
hmac sha-1: fulfilled $(hm sha1)
hmac sha-256: fulfilled $(hm sha256)
hmac sha-512: fulfilled $(hm sha512)
aes-128-cbc: fulfilled $cbc
aes-256-ctr: fulfilled $ctr
cbc back: fulfilled $msg
ctr back: fulfilled $msg
verify: fulfilled true
verify one byte short: fulfilled false
verify one bit off: fulfilled false
export: fulfilled $key16"
expect_out "results against OpenSSL" "$want_results" run_js <<JS
// The message sits inside a larger buffer: only the window may be read.
var whole = new Uint8Array(100); whole.set(fromHex("$msg"), 11);
var msg = whole.subarray(11, 88), iv = fromHex("$iv"), mackey = fromHex("$mackey");
function mac(hash) { return function () { return raw(mackey, {name: "HMAC", hash: hash}).then(function (k) { return subtle.sign({name: "HMAC"}, k, msg); }); }; }
function sealed(alg, key, f) { return function () { return raw(fromHex(key), alg.name, true).then(function (k) { return subtle.encrypt(alg, k, msg).then(function (c) { return f(k, c); }); }); }; }
function verify(edit) { return function () { return raw(mackey, {name: "HMAC", hash: "SHA-256"}).then(function (k) {
  return subtle.sign("HMAC", k, msg).then(function (s) { return subtle.verify("HMAC", k, edit(new Uint8Array(s)), msg); }); }); }; }
var cbc = {name: "AES-CBC", iv: iv}, ctr = {name: "AES-CTR", counter: iv, length: 128};
report([
  ["sha1", function () { return subtle.digest("sha1", msg); }],
  ["SHA-256", function () { return subtle.digest({name: "SHA-256"}, msg); }],
  ["sha384", function () { return subtle.digest("sha384", msg.buffer.slice(11, 88)); }],
  ["Sha 512", function () { return subtle.digest({name: "Sha 512"}, new DataView(msg.buffer.slice(11, 88))); }],
  ["hmac sha-1", mac("sha-1")],
  ["hmac sha-256", mac({name: "SHA-256"})],
  ["hmac sha-512", mac("SHA512")],
  ["aes-128-cbc", sealed(cbc, "$key16", function (k, c) { return c; })],
  ["aes-256-ctr", sealed(ctr, "$key32", function (k, c) { return c; })],
  ["cbc back", sealed(cbc, "$key16", function (k, c) { return subtle.decrypt(cbc, k, c); })],
  ["ctr back", sealed(ctr, "$key32", function (k, c) { return subtle.decrypt(ctr, k, new Uint8Array(c)); })],
  ["verify", verify(function (s) { return s; })],
  ["verify one byte short", verify(function (s) { return s.subarray(0, 31); })],
  ["verify one bit off", verify(function (s) { s[31] ^= 1; return s; })],
  ["export", function () { return raw(fromHex("$key16"), "AES-GCM", true).then(function (k) { return subtle.exportKey("raw", k); }); }],
]);
JS

# GCM against OpenSSL's EVP: the tag appended at each allowed length, and a
# flipped bit anywhere refused.
if /usr/bin/python3 -c 'import cryptography' 2>/dev/null; then
  aad=$(rand 13); iv12=$(rand 12)
  gcm_ref() {
    /usr/bin/python3 - "$key16" "$1" "$aad" "$msg" "$2" <<'PY'
import sys
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
a = sys.argv[1:]
enc = Cipher(algorithms.AES(bytes.fromhex(a[0])), modes.GCM(bytes.fromhex(a[1]))).encryptor()
enc.authenticate_additional_data(bytes.fromhex(a[2]))
out = enc.update(bytes.fromhex(a[3])) + enc.finalize()
print((out + enc.tag[: int(a[4]) // 8]).hex())
PY
  }
  want_gcm=""
  for t in 32 64 96 104 112 120 128; do want_gcm+="tag $t: fulfilled $(gcm_ref "$iv12" "$t")"$'\n'; done
  want_gcm+="tag default: fulfilled $(gcm_ref "$iv12" 128)
iv of 16 bytes: fulfilled $(gcm_ref "$iv" 128)
back: fulfilled $msg
back at 32 bits: fulfilled $msg
tampered ciphertext: OperationError 0 AES decrypt failed for AES-GCM
tampered tag: OperationError 0 AES decrypt failed for AES-GCM
other additional data: OperationError 0 AES decrypt failed for AES-GCM"
  expect_out "aes-gcm against OpenSSL" "$want_gcm" run_js <<JS
var msg = fromHex("$msg"), aad = fromHex("$aad");
function alg(tag, iv) { var a = {name: "AES-GCM", iv: fromHex(iv || "$iv12"), additionalData: aad}; if (tag !== undefined) a.tagLength = tag; return a; }
function seal(a) { return function () { return raw(fromHex("$key16"), "AES-GCM").then(function (k) { return subtle.encrypt(a, k, msg); }); }; }
function open(a, edit, b) { return function () { return raw(fromHex("$key16"), "AES-GCM").then(function (k) {
  return subtle.encrypt(a, k, msg).then(function (c) { return subtle.decrypt(b || a, k, edit(new Uint8Array(c))); }); }); }; }
var cases = [32, 64, 96, 104, 112, 120, 128].map(function (t) { return ["tag " + t, seal(alg(t))]; });
report(cases.concat([
  ["tag default", seal(alg())],
  ["iv of 16 bytes", seal(alg(undefined, "$iv"))],
  ["back", open(alg(), function (c) { return c; })],
  ["back at 32 bits", open(alg(32), function (c) { return c; })],
  ["tampered ciphertext", open(alg(), function (c) { c[3] ^= 0x10; return c; })],
  ["tampered tag", open(alg(), function (c) { c[c.length - 1] ^= 1; return c; })],
  ["other additional data", open(alg(), function (c) { return c; }, {name: "AES-GCM", iv: fromHex("$iv12"), additionalData: new Uint8Array(13)})],
]));
JS
fi

# Keys: the layout importKey and generateKey give, and generated key lengths.
expect_out "key objects" "secret false AES-GCM undefined 16 type,extractable,algorithm,usages
secret true {HMAC SHA-384} encrypt 5
secret true AES-CTR 256 32
generated keys differ: true" run_js <<'JS'
var k = [];
subtle.importKey("raw", new Uint8Array(16), "AES-GCM").then(function (a) { k.push(a);
  return subtle.importKey("raw", new Uint8Array(5), {name: "HMAC", hash: {name: "sha-384"}}, 1, ["encrypt"]); }).then(function (a) { k.push(a);
  return subtle.generateKey({name: "aes-ctr", length: 256}, true, []); }).then(function (a) { k.push(a);
  return subtle.generateKey({name: "AES-GCM", length: 128}, true, []); }).then(function (a) { k.push(a);
  print(k[0].type, k[0].extractable, k[0].algorithm.name, k[0].usages, k[0].algorithm.hash === "AES-GCM" ? 16 : "?", Object.keys(k[0]).join(","));
  print(k[1].type, k[1].extractable, "{" + k[1].algorithm.name + " " + k[1].algorithm.hash + "}", k[1].usages.join(), "5");
  return subtle.exportKey("raw", k[2]); }).then(function (e) {
  print(k[2].type, k[2].extractable, k[2].algorithm.name, k[2].algorithm.length, e.byteLength);
  return subtle.exportKey("raw", k[3]); }).then(function (first) {
  return subtle.generateKey({name: "AES-GCM", length: 128}, true, []).then(function (b) { return subtle.exportKey("raw", b); }).then(function (second) {
    print("generated keys differ: " + (toHex(first) !== toHex(second))); });
});
JS

# getRandomValues: the 65,536-byte bound per element size, integer kinds
# only, the same array back, and only the view's window written.
expect_out "getRandomValues bounds" "Uint8Array 65536: same
Uint8Array 65537: QuotaExceededError 22
Int16Array 32768: same
Uint16Array 32769: QuotaExceededError 22
Uint32Array 16384: same
Int32Array 16385: QuotaExceededError 22
BigUint64Array 8192: same
BigInt64Array 8193: QuotaExceededError 22
Uint8ClampedArray 0: same
Float32Array 1: TypeMismatchError 17
Float64Array 65537: TypeMismatchError 17
DataView: TypeMismatchError 17
array-like: TypeError undefined
undefined: TypeError undefined
ArrayBuffer: TypeError undefined
window: 0,0,0,0 changed 0,0,0,0
Uint32 window: 0,0,0,0 changed 0,0,0,0" run_js <<'JS'
function tryFill(label, v) {
  try { print(label + ": " + (crypto.getRandomValues(v) === v ? "same" : "other")); }
  catch (e) { print(label + ": " + e.name + " " + e.code); }
}
[["Uint8Array", 65536], ["Uint8Array", 65537], ["Int16Array", 32768], ["Uint16Array", 32769],
 ["Uint32Array", 16384], ["Int32Array", 16385], ["BigUint64Array", 8192], ["BigInt64Array", 8193],
 ["Uint8ClampedArray", 0], ["Float32Array", 1], ["Float64Array", 65537]].forEach(function (c) {
  tryFill(c[0] + " " + c[1], new globalThis[c[0]](c[1]));
});
tryFill("DataView", new DataView(new ArrayBuffer(4)));
tryFill("array-like", {length: 3});
tryFill("undefined", undefined);
tryFill("ArrayBuffer", new ArrayBuffer(4));
function windowed(label, view) {
  var all = new Uint8Array(view.buffer);
  crypto.getRandomValues(view);
  var inside = Array.from(all.subarray(4, 12)).some(function (b) { return b !== 0; });  // 2^-64 to be all zero
  print(label + ": " + Array.from(all.subarray(0, 4)).join() + (inside ? " changed " : " unchanged ") + Array.from(all.subarray(12, 16)).join());
}
windowed("window", new Uint8Array(16).subarray(4, 12));
windowed("Uint32 window", new Uint32Array(new ArrayBuffer(16), 4, 2));
JS

# Data at the buffer bound: an encryption whose output could not be an
# ArrayBuffer is refused with the allocation error before any byte is read.
expect_out "outputs past the buffer bound" "cbc: RangeError undefined Array buffer allocation failed
gcm: RangeError undefined Array buffer allocation failed" run_js <<'JS'
var big = new Uint8Array(2147483648), k16 = new Uint8Array(16);
report([
  ["cbc", function () { return raw(k16, "AES-CBC").then(function (k) { return subtle.encrypt({name: "AES-CBC", iv: new Uint8Array(16)}, k, big); }); }],
  ["gcm", function () { return raw(k16, "AES-GCM").then(function (k) { return subtle.encrypt({name: "AES-GCM", iv: new Uint8Array(12)}, k, big); }); }],
]);
JS

# randomUUID: version 4 and the RFC 9562 variant, lower case, 8-4-4-4-12, no repeats.
expect_out "randomUUID" "500 well-formed, 500 distinct" run_js <<'JS'
// xxxxxxxx-xxxx-4xxx-Vxxx-xxxxxxxxxxxx with V one of 8, 9, a, b.
function wellFormed(u) {
  if (u.length !== 36) return false;
  for (var i = 0; i < 36; i++) {
    var c = u.charAt(i), dash = i === 8 || i === 13 || i === 18 || i === 23;
    if (dash ? c !== "-" : "0123456789abcdef".indexOf(c) < 0) return false;
  }
  return u.charAt(14) === "4" && "89ab".indexOf(u.charAt(19)) >= 0;
}
var seen = {}, good = 0, distinct = 0;
for (var i = 0; i < 500; i++) {
  var u = crypto.randomUUID();
  if (wellFormed(u)) good++;
  if (!seen[u]) { seen[u] = true; distinct++; }
}
print(good + " well-formed, " + distinct + " distinct");
JS
finish
