// The subtle object's methods (W3C Web Cryptography API §14) over raw secret
// keys. Each reads its arguments by fixed rules, calls one primitive and
// answers a promise that is already settled; none of them throws.
#include <algorithm>
#include <cmath>
#include <string>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "security/random.h"
#include "webapi/crypto_values.h"

namespace js {

namespace {

// The text form of a value, ASCII upper-cased, without spaces.
std::string normalised_text(const Value& v) {
  std::string text = v.to_string();
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == ' ') continue;
    out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

Value hidden_slot(const Value& key, std::string_view name) {
  std::optional<Value> v = get_own(key, name);
  return v ? std::move(*v) : Value();
}

CryptoInput key_bytes(const Value& key) { return crypto_input(hidden_slot(key, "__key_bytes__")); }

CryptoBytes copy_of(const CryptoInput& in) { return CryptoBytes(in.data, in.data + in.size); }

Value uint8_array_of(CryptoBytes bytes) {
  const uint64_t n = bytes.size();
  const uint64_t id = bytes_table_insert(std::move(bytes));
  return make_typed_array_over(TypedArrayKind::Uint8, bytes_table_get(id), 0, n);
}

// The key object in its fixed property order; the hidden slots come last.
// "__extractable__" is the flag exportKey trusts: "extractable" is an
// ordinary property a page may overwrite.
Value make_key_object(bool extractable, Value algorithm, const Value& usages, CryptoBytes bytes,
                      std::optional<std::string> hmac_hash) {
  std::vector<std::pair<std::string, Value>> props{
      {"type", Value::from_str("secret")},
      {"extractable", Value::boolean(extractable)},
      {"algorithm", std::move(algorithm)},
      {"usages", usages},
      {"__key_bytes__", uint8_array_of(std::move(bytes))},
  };
  if (hmac_hash) props.emplace_back("__hmac_hash__", Value::from_string(std::move(*hmac_hash)));
  props.emplace_back("__extractable__", Value::boolean(extractable));
  return Value::object_from_pairs(std::move(props));
}

// The digest a key's HMAC hash names, with the rejection for any other.
struct KeyHmac {
  std::optional<DigestFn> hash;
  std::string hash_text;
};
KeyHmac key_hmac(const Value& key) {
  KeyHmac k;
  k.hash_text = hidden_slot(key, "__hmac_hash__").to_string();
  k.hash = digest_for_name(k.hash_text);
  return k;
}

Completion hmac_unsupported(const KeyHmac& k) {
  return crypto_rejected("NotSupportedError", "HMAC hash " + k.hash_text + " unsupported");
}

// A GCM "tagLength" in bits: 128 when undefined; none outside the lengths
// NIST SP 800-38D §5.2.1.2 allows (shorter tags would let forgeries through).
std::optional<uint64_t> gcm_tag_bits(const Value& tag_length) {
  if (tag_length.is_undefined()) return 128;
  const double bits = tag_length.to_number();
  if (!(bits >= 0 && bits <= 128) || bits != std::trunc(bits)) return std::nullopt;
  const auto whole = static_cast<uint64_t>(bits);
  if (!security::gcm_tag_bits_allowed(whole)) return std::nullopt;
  return whole;
}

std::optional<CryptoBytes> aes_gcm_crypt(const Value& algorithm, CryptoBytesView key, CryptoBytesView data,
                                         bool encrypt) {
  const CryptoInput iv = crypto_input(get_member(algorithm, "iv"));
  const CryptoInput aad = crypto_input(get_member(algorithm, "additionalData"));
  const std::optional<uint64_t> tag_bits = gcm_tag_bits(get_member(algorithm, "tagLength"));
  if (iv.size == 0 || !tag_bits) return std::nullopt;
  const uint64_t tag_bytes = *tag_bits / 8;
  if (encrypt) {
    auto sealed = aes_gcm_encrypt(key, iv.view(), data, aad.view(), tag_bytes);
    if (!sealed) return std::nullopt;
    sealed->first.insert(sealed->first.end(), sealed->second.begin(), sealed->second.end());
    return std::move(sealed->first);
  }
  if (data.size() < tag_bytes) return std::nullopt;
  const size_t text_size = data.size() - tag_bytes;
  return aes_gcm_decrypt(key, iv.view(), data.substr(0, text_size), aad.view(), data.substr(text_size));
}

// W3C Web Cryptography API §30.4.2 and §28.4.2: a counter or IV of exactly one block.
std::optional<CryptoInput> block_parameter(const Value& algorithm, std::string_view name) {
  CryptoInput bytes = crypto_input(get_member(algorithm, name));
  if (!bytes.present || bytes.size != 16) return std::nullopt;
  return bytes;
}

// The CTR counter width: a positive finite "length" rounded toward zero
// (saturating), else 64 bits.
uint64_t ctr_counter_bits(const Value& algorithm) {
  const double length = get_member(algorithm, "length").to_number();
  return length > 0 && std::isfinite(length) ? number_to_size(length) : 64;
}

std::optional<CryptoBytes> aes_crypt(std::string_view name, const Value& algorithm, CryptoBytesView key,
                                     CryptoBytesView data, bool encrypt) {
  if (name == "AES-CBC") {
    std::optional<CryptoInput> iv = block_parameter(algorithm, "iv");
    if (!iv) return std::nullopt;
    return encrypt ? aes_cbc_encrypt(key, iv->view(), data) : aes_cbc_decrypt(key, iv->view(), data);
  }
  if (name == "AES-GCM") return aes_gcm_crypt(algorithm, key, data, encrypt);
  if (name == "AES-CTR") {
    std::optional<CryptoInput> counter = block_parameter(algorithm, "counter");
    if (!counter) return std::nullopt;
    return aes_ctr_apply(key, counter->view(), ctr_counter_bits(algorithm), data);
  }
  return std::nullopt;
}

Completion subtle_aes_crypt(const Value* args, size_t argc, bool encrypt) {
  const Value& algorithm = arg_at(args, argc, 0);
  const CryptoInput data = crypto_input(arg_at(args, argc, 2));
  const CryptoInput key = key_bytes(arg_at(args, argc, 1));
  const std::string name = crypto_algorithm_name(algorithm);
  // CBC padding or a GCM tag adds at most 16 bytes: refuse an output that
  // could not become an ArrayBuffer before computing it.
  const uint64_t most = uint64_t{data.size} + (encrypt && name != "AES-CTR" ? 16 : 0);
  if (!crypto_buffer_room(most)) return crypto_rejected_allocation();
  std::optional<CryptoBytes> out = aes_crypt(name, algorithm, key.view(), data.view(), encrypt);
  if (!out)
    return crypto_rejected("OperationError",
                           std::string("AES ") + (encrypt ? "encrypt" : "decrypt") + " failed for " + name);
  return crypto_fulfilled_with_bytes(std::move(*out));
}

}  // namespace

std::string crypto_algorithm_name(const Value& algorithm) {
  return normalised_text(algorithm.is_object() ? get_member(algorithm, "name") : algorithm);
}

Completion subtle_digest(const Value&, const Value* args, size_t argc) {
  const std::string name = crypto_algorithm_name(arg_at(args, argc, 0));
  const CryptoInput data = crypto_input(arg_at(args, argc, 1));
  if (!data.present) return crypto_rejected("OperationError", "digest: data must be a BufferSource");
  std::optional<DigestFn> hash = digest_for_name(name);
  if (!hash) return crypto_rejected("NotSupportedError", "Unrecognized algorithm name: " + name);
  return crypto_fulfilled_with_bytes(hash->digest(data.view()));
}

// importKey(format, keyData, algorithm, extractable, usages): raw bytes
// whatever the format, nothing validated.
Completion subtle_import_key(const Value&, const Value* args, size_t argc) {
  const Value& algorithm = arg_at(args, argc, 2);
  const CryptoInput key_data = crypto_input(arg_at(args, argc, 1));
  if (!crypto_buffer_room(key_data.size)) return crypto_rejected_allocation();
  Value hash = algorithm.is_object() ? get_member(algorithm, "hash") : algorithm;
  if (hash.is_object()) hash = get_member(hash, "name");
  std::string hash_name = normalised_text(hash);
  Value name = Value::from_string((algorithm.is_object() ? get_member(algorithm, "name") : algorithm).to_string());
  Value key_algorithm = Value::object_from_pairs({{"name", std::move(name)}, {"hash", Value::from_string(hash_name)}});
  return crypto_fulfilled(make_key_object(arg_at(args, argc, 3).to_boolean(), std::move(key_algorithm),
                                          arg_at(args, argc, 4), copy_of(key_data),
                                          std::move(hash_name)));
}

// exportKey(format, key): the raw bytes of a key made extractable.
Completion subtle_export_key(const Value&, const Value* args, size_t argc) {
  const Value& key = arg_at(args, argc, 1);
  if (!hidden_slot(key, "__extractable__").to_boolean())
    return crypto_rejected("InvalidAccessError", "exportKey: key is not extractable");
  return crypto_fulfilled_with_bytes(copy_of(key_bytes(key)));
}

// sign(algorithm, key, data): HMAC with the key's own hash.
Completion subtle_sign(const Value&, const Value* args, size_t argc) {
  const Value& key = arg_at(args, argc, 1);
  const KeyHmac k = key_hmac(key);
  if (!k.hash) return hmac_unsupported(k);
  return crypto_fulfilled_with_bytes(js::hmac(*k.hash, key_bytes(key).view(), crypto_input(arg_at(args, argc, 2)).view()));
}

// verify(algorithm, key, signature, data): the MAC compared in constant time.
Completion subtle_verify(const Value&, const Value* args, size_t argc) {
  const Value& key = arg_at(args, argc, 1);
  const KeyHmac k = key_hmac(key);
  if (!k.hash) return hmac_unsupported(k);
  const CryptoInput signature = crypto_input(arg_at(args, argc, 2));
  const CryptoBytes mac = js::hmac(*k.hash, key_bytes(key).view(), crypto_input(arg_at(args, argc, 3)).view());
  return crypto_fulfilled(Value::boolean(security::equal_in_constant_time(signature.view(), view_of(mac))));
}

// generateKey(algorithm, extractable, usages): random AES keys only.
Completion subtle_generate_key(const Value&, const Value* args, size_t argc) {
  const Value& algorithm = arg_at(args, argc, 0);
  const std::string name = crypto_algorithm_name(algorithm);
  if (name.size() <= 2 || !name.starts_with("AES"))
    return crypto_rejected("NotSupportedError", "generateKey " + name + " unsupported");
  const double length = get_member(algorithm, "length").to_number();
  const double bits = std::isnan(length) ? 0 : std::trunc(std::clamp(length, 0.0, 4294967295.0));
  if (bits != 128 && bits != 192 && bits != 256)
    return crypto_rejected("OperationError", "AES key length must be 128, 192 or 256");
  CryptoBytes bytes(static_cast<size_t>(bits) / 8);
  security::random_bytes(bytes);
  Value key_algorithm =
      Value::object_from_pairs({{"name", Value::from_string(name)}, {"length", Value::number(length)}});
  return crypto_fulfilled(make_key_object(arg_at(args, argc, 1).to_boolean(), std::move(key_algorithm),
                                          arg_at(args, argc, 2), std::move(bytes), std::nullopt));
}

Completion subtle_encrypt(const Value&, const Value* args, size_t argc) { return subtle_aes_crypt(args, argc, true); }
Completion subtle_decrypt(const Value&, const Value* args, size_t argc) { return subtle_aes_crypt(args, argc, false); }

}  // namespace js
