// The minisign formats: a public key is base64("Ed" || key id (8) || key (32));
// a signature file holds base64(alg (2) || key id (8) || signature (64)), a
// "trusted comment: " line and base64 of the global signature over the
// signature followed by the trusted comment's text.
#include "updates/minisign.h"

#include <sodium.h>

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace updates {

namespace {

// Four characters carry three bytes, and the extra 3 leaves room for a partial group: a
// 56-character key line gets 45 bytes of room for its 42. Whitespace is skipped. With no end
// pointer passed, libsodium reports trailing characters it can't decode as an error, so the result
// is nothing rather than a decoded prefix.
std::optional<std::vector<unsigned char>> base64_bytes(std::string_view text) {
  std::vector<unsigned char> out(text.size() / 4 * 3 + 3);
  size_t len = 0;
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \r\n\t", &len, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  out.resize(len);
  return out;
}

// The views point into `text`, so the caller must keep that string alive while using them. Blank
// lines are dropped, which lets callers count lines without caring about a final newline.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) out.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

// A file given as its base64 form is unwrapped first.
std::string unwrapped(std::string_view text) {
  // A bare key line is valid base64 too, but its decoded bytes don't begin with the comment, so it
  // falls through and is returned unchanged.
  if (text.find("untrusted comment:") != std::string_view::npos) return std::string(text);
  if (auto bytes = base64_bytes(text)) {
    std::string inner(bytes->begin(), bytes->end());
    if (inner.starts_with("untrusted comment:")) return inner;
  }
  return std::string(text);
}

}  // namespace

base::Result<void> verify_minisign(std::string_view public_key, std::string_view signature, std::string_view data) {
  static std::once_flag once;
  static bool ready = false;
  // sodium_init gives 0 on first success, 1 when already initialised and -1 on failure. The result
  // is kept, so a failure holds for later calls too.
  std::call_once(once, [] { ready = sodium_init() >= 0; });
  if (!ready) return base::fail("signature check unavailable");

  // Needs a name of its own because key_lines holds views into it.
  const std::string key_text = unwrapped(public_key);
  auto key_lines = lines_of(key_text);
  if (!key_lines.empty() && key_lines.front().starts_with("untrusted comment:")) key_lines.erase(key_lines.begin());
  if (key_lines.size() != 1) return base::fail("malformed public key");
  auto key = base64_bytes(key_lines.front());
  // 2 algorithm bytes + 8 key id bytes + 32 key bytes = 42.
  if (!key || key->size() != 42 || (*key)[0] != 'E' || (*key)[1] != 'd') return base::fail("malformed public key");

  const std::string sig_text = unwrapped(signature);
  auto sig_lines = lines_of(sig_text);
  if (sig_lines.size() != 4 || !sig_lines[0].starts_with("untrusted comment:") ||
      !sig_lines[2].starts_with("trusted comment: "))
    return base::fail("malformed signature");
  auto sig = base64_bytes(sig_lines[1]);
  auto global = base64_bytes(sig_lines[3]);
  // 2 algorithm bytes + 8 key id bytes + 64 signature bytes = 74; the global signature is a bare
  // 64 bytes.
  if (!sig || sig->size() != 74 || !global || global->size() != crypto_sign_BYTES)
    return base::fail("malformed signature");
  const bool prehashed = (*sig)[0] == 'E' && (*sig)[1] == 'D';
  const bool legacy = (*sig)[0] == 'E' && (*sig)[1] == 'd';
  if (!prehashed && !legacy) return base::fail("unsupported signature algorithm");
  // Compares the key ids, bytes 2 to 9 of both. This only gives a clearer error early; the proof
  // is the Ed25519 check below.
  if (!std::equal(sig->begin() + 2, sig->begin() + 10, key->begin() + 2))
    return base::fail("signature made by another key");
  const unsigned char* pk = key->data() + 10;
  const unsigned char* signature_bytes = sig->data() + 10;

  bool ok = false;
  if (prehashed) {
    std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
    // Unkeyed BLAKE2b at its full 64 bytes. The signature covers this hash, so another output
    // length would make good signatures fail.
    crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                       nullptr, 0);
    ok = crypto_sign_verify_detached(signature_bytes, hash.data(), hash.size(), pk) == 0;
  } else {
    ok = crypto_sign_verify_detached(signature_bytes, reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                                     pk) == 0;
  }
  if (!ok) return base::fail("signature does not match");

  // 17 is the length of "trusted comment: ", whose presence was checked above; the prefix itself
  // is not signed.
  const std::string_view trusted = sig_lines[2].substr(17);
  // The order matters: the 64 signature bytes first, then the comment. This ties the comment to
  // this one signature, so it can't be moved to another file's.
  std::vector<unsigned char> signed_comment(signature_bytes, signature_bytes + crypto_sign_BYTES);
  signed_comment.insert(signed_comment.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global->data(), signed_comment.data(), signed_comment.size(), pk) != 0)
    return base::fail("trusted comment signature does not match");
  return {};
}

}  // namespace updates
