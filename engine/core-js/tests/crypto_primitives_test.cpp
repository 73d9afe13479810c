// The script engine's crypto primitive names: refusals come back as none,
// GCM takes only the allowed tag lengths in bytes (no huge length wraps into
// an allowed one), and results agree with core-security's functions.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "js/crypto.h"

namespace crypto_primitives_test {

using js::CryptoBytes;
using js::CryptoBytesView;

// The view is built from b's pointer and length, so b has to stay alive and unresized while the
// view is in use. In calls such as view(js::sha1(...)) the temporary lasts until the end of the
// full expression, which is long enough.
CryptoBytesView view(const CryptoBytes& b) { return {b.data(), b.size()}; }

TEST(CryptoPrimitives, GcmTagLengthsInBytes) {
  // The 21-byte text is one 16-byte block plus 5 bytes, so a partial last block goes through both
  // directions.
  const CryptoBytes key(16, 7), iv(12, 1), text(21, 9), aad(3, 2);
  struct Case {
    uint64_t tag_bytes;
    bool sealed;
  };
  const Case cases[] = {
      {0, false}, {1, false}, {3, false}, {4, true}, {8, true}, {10, false}, {12, true}, {13, true},
      {16, true}, {17, false}, {uint64_t{1} << 61, false},  // 2^61 * 8 wraps to 0 bits
      {(uint64_t{1} << 61) + 16, false},                     // ... and this one to 128
  };
  for (const Case& c : cases) {
    auto sealed = js::aes_gcm_encrypt(view(key), view(iv), view(text), view(aad), c.tag_bytes);
    ASSERT_EQ(sealed.has_value(), c.sealed) << c.tag_bytes;
    // Refused rows stop here; the lines below dereference sealed and need a value.
    if (!sealed) continue;
    EXPECT_EQ(sealed->first.size(), text.size());
    ASSERT_EQ(sealed->second.size(), c.tag_bytes);
    auto opened = js::aes_gcm_decrypt(view(key), view(iv), view(sealed->first), view(aad), view(sealed->second));
    ASSERT_TRUE(opened) << c.tag_bytes;
    EXPECT_EQ(*opened, text);
    CryptoBytes forged = sealed->second;
    // Flipping the lowest bit of the last tag byte must make the open fail. back() needs a
    // non-empty tag, which holds because the shortest accepted row has 4 bytes.
    forged.back() ^= 1;
    EXPECT_FALSE(js::aes_gcm_decrypt(view(key), view(iv), view(sealed->first), view(aad), view(forged)));
  }
  // A tag shorter than 4 bytes is refused even when it is a prefix of the right one.
  auto full = js::aes_gcm_encrypt(view(key), view(iv), view(text), view(aad), 16);
  ASSERT_TRUE(full);
  for (size_t n : {0, 1, 3})
    EXPECT_FALSE(js::aes_gcm_decrypt(view(key), view(iv), view(full->first), view(aad),
                                     CryptoBytesView(full->second.data(), n)))
        << n;
}

TEST(CryptoPrimitives, RefusalsAreNone) {
  // What matters here is the lengths: 20 bytes is no AES key size (16, 24 or 32), and 17 is one
  // byte past a block.
  const CryptoBytes key20(20), key32(32), iv(16), block(16), ragged(17);
  EXPECT_FALSE(js::aes_expand_key(view(key20)));
  ASSERT_TRUE(js::aes_expand_key(view(key32)));
  EXPECT_EQ(js::aes_expand_key(view(key32))->rounds, 14u);
  EXPECT_FALSE(js::aes_cbc_encrypt(view(key20), view(iv), view(block)));
  EXPECT_FALSE(js::aes_cbc_decrypt(view(key32), view(iv), view(ragged)));
  // Empty ciphertext is refused too: padded CBC output has at least one block.
  EXPECT_FALSE(js::aes_cbc_decrypt(view(key32), view(iv), CryptoBytesView()));
  EXPECT_FALSE(js::aes_ctr_apply(view(key20), view(iv), 64, view(block)));
  EXPECT_FALSE(js::aes_gcm_encrypt(view(key32), CryptoBytesView(), view(block), CryptoBytesView(), 16));
  // Names match by exact case: "sha-256" is refused here, while the next test accepts "SHA-256".
  EXPECT_FALSE(js::digest_for_name("sha-256"));
  EXPECT_FALSE(js::digest_for_name("SHA-224"));
}

TEST(CryptoPrimitives, DigestsAndHmac) {
  const CryptoBytes abc{'a', 'b', 'c'};
  EXPECT_EQ(security::hex_encode(view(js::sha1(view(abc)))), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(security::hex_encode(view(js::sha256(view(abc)))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(js::sha384(view(abc)).size(), 48u);
  EXPECT_EQ(js::sha512(view(abc)).size(), 64u);
  for (const char* name : {"SHA1", "SHA-1", "SHA256", "SHA-256", "SHA384", "SHA-384", "SHA512", "SHA-512"}) {
    auto hash = js::digest_for_name(name);
    ASSERT_TRUE(hash) << name;
    EXPECT_EQ(js::hmac(*hash, view(abc), view(abc)).size(), hash->output_size) << name;
  }
  // RFC 4231 test case 2.
  const CryptoBytes jefe{'J', 'e', 'f', 'e'};
  const char* text = "what do ya want for nothing?";
  // 28 is the length of the text without its terminating zero byte.
  const CryptoBytes data(text, text + 28);
  // The loop above has already asserted that "SHA-256" resolves, so the dereference has a value.
  EXPECT_EQ(security::hex_encode(view(js::hmac(*js::digest_for_name("SHA-256"), view(jefe), view(data)))),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

}  // namespace crypto_primitives_test
