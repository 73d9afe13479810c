// Any bytes as AES-CBC or AES-GCM ciphertext (with any key size, IV, tag and
// additional data) are decrypted or refused without a crash, and whatever is
// accepted encrypts back to the same input.
#include <cstdint>
#include <cstdlib>

#include "security/aes.h"

namespace {

// Takes the first `n` bytes (fewer at the end of the input).
security::ByteView fuzz_take(security::ByteView& in, size_t n) {
  n = std::min(n, in.size());
  const security::ByteView head = in.substr(0, n);
  in.remove_prefix(n);
  return head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  security::ByteView in(data, size);
  if (in.size() < 3) return 0;
  const uint8_t mode = in[0], key_choice = in[1], lengths = in[2];
  in.remove_prefix(3);
  // Mostly valid key sizes, sometimes not.
  static constexpr size_t kKeySizes[] = {16, 24, 32, 16, 24, 32, 0, 20};
  const security::ByteView key = fuzz_take(in, kKeySizes[key_choice % 8]);
  if (mode % 2 == 0) {
    const security::ByteView iv = fuzz_take(in, (lengths & 1) ? 16 : lengths % 20);
    auto plain = security::aes_cbc_decrypt(key, iv, in);
    if (plain) {
      auto again = security::aes_cbc_encrypt(key, iv, security::ByteView(plain->data(), plain->size()));
      if (!again || security::ByteView(again->data(), again->size()) != in) abort();
    }
    return 0;
  }
  const security::ByteView iv = fuzz_take(in, lengths % 64);
  const security::ByteView aad = fuzz_take(in, (lengths >> 6) * 7);
  const security::ByteView tag = fuzz_take(in, key_choice >> 3);
  auto plain = security::aes_gcm_decrypt(key, iv, in, aad, tag);
  if (plain) {
    // Accepted: the tag is the first bytes of the full tag over the same input.
    auto sealed = security::aes_gcm_encrypt(key, iv, security::ByteView(plain->data(), plain->size()), aad, 128);
    if (!sealed || security::ByteView(sealed->ciphertext.data(), sealed->ciphertext.size()) != in) abort();
    if (security::ByteView(sealed->tag.data(), std::min<size_t>(tag.size(), 16)) != tag.substr(0, 16)) abort();
  }
  return 0;
}
