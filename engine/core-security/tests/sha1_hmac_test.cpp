// SHA-1 and HMAC against the FIPS 180 examples, RFC 2202 and RFC 4231, and
// against OpenSSL on random keys and messages of many lengths.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <random>
#include <string>

#include "crypto_test_bytes.h"
#include "security/hmac.h"

namespace {

using namespace crypto_test;

// Checks SHA-1, HMAC, the lookup of digests by name and the constant-time comparison. Published
// vectors pin known answers first, then random input is compared with OpenSSL to reach the lengths
// that the vectors leave out. The HMAC tests get their digest from digest_for_name and stop if it
// is absent, because the result is dereferenced straight after. The random generators have
// constant seeds, so a length that fails will fail again on the next run.
TEST(Sha1, PublishedExamples) {
  struct Case {
    std::string message;
    const char* digest;
  };
  // The third message is 56 bytes long: with the 0x80 byte and the 8-byte length it needs 65
  // bytes, one more than a block, so the padding spills into a second block. The last one runs
  // through many blocks.
  const Case cases[] = {
      {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
      {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
      {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
  };
  // A failure prints the size and not the message, which may be a million bytes long.
  for (const Case& c : cases) EXPECT_EQ(hex_of(security::sha1(view(c.message))), c.digest) << c.message.size();
}

// Lengths around the one- and two-block edges of the padding, and beyond.
TEST(Sha1, MatchesOpenSslOverManyLengths) {
  std::mt19937 rng(3);
  std::string message;
  // The message grows by one byte at the end of each pass, so its size equals length when it is
  // hashed and the first pass covers the empty message. Padding changes its block count between 55
  // and 56 bytes (55 + 1 + 8 = 64) and again between 119 and 120.
  for (size_t length = 0; length <= 1100; ++length) {
    unsigned char out[20];
    // The digest size is not asked for, since SHA-1 always yields the 20 bytes that out holds.
    EVP_Digest(message.data(), message.size(), out, nullptr, EVP_sha1(), nullptr);
    ASSERT_EQ(security::sha1(view(message)), Bytes(out, out + 20)) << "length " << length;
    message.push_back(static_cast<char>(rng()));
  }
}

// One known answer: hash is a name for digest_for_name, and mac is in lower-case hex because it is
// compared with the text from hex_of.
struct HmacCase {
  const char* hash;
  Bytes key;
  std::string data;
  const char* mac;
};

TEST(Hmac, Rfc2202AndRfc4231) {
  // The lengths are chosen against the block sizes. 20 bytes fit in any block, 80 exceed the 64 of
  // SHA-1, and 131 exceed even the 128 of SHA-512; HMAC hashes a key longer than the block before
  // using it.
  const Bytes k0b(20, 0x0b), kaa20(20, 0xaa), kaa80(80, 0xaa), kaa131(131, 0xaa);
  const Bytes jefe = {'J', 'e', 'f', 'e'};
  const std::string dd50(50, '\xdd');
  const std::string big_key = "Test Using Larger Than Block-Size Key - Hash Key First";
  const HmacCase cases[] = {
      // RFC 2202 §3.
      {"SHA-1", k0b, "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
      {"SHA-1", jefe, "what do ya want for nothing?", "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
      {"SHA-1", kaa20, dd50, "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
      {"SHA-1", kaa80, big_key, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
      {"SHA-1", kaa80, "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
       "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
      // RFC 4231 §4.2, §4.3 and §4.7.
      {"SHA-256", k0b, "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
      {"SHA-384", k0b, "Hi There",
       "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
      {"SHA-512", k0b, "Hi There",
       "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
      {"SHA-256", jefe, "what do ya want for nothing?",
       "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
      {"SHA-384", jefe, "what do ya want for nothing?",
       "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
      {"SHA-512", jefe, "what do ya want for nothing?",
       "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
      {"SHA-256", kaa131, big_key, "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
      {"SHA-512", kaa131, big_key,
       "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e5295e64f73f63f0aec8b915a985d786598"},
  };
  for (const HmacCase& c : cases) {
    const auto hash = security::digest_for_name(c.hash);
    ASSERT_TRUE(hash) << c.hash;
    EXPECT_EQ(hex_of(security::hmac(*hash, view(c.key), view(c.data))), c.mac) << c.hash << " " << c.data;
  }
}

// Keys of every length up to past both block sizes (empty, exactly a block,
// a block and one) and messages of many lengths, for each digest.
TEST(Hmac, MatchesOpenSslOnRandomKeysAndMessages) {
  std::mt19937 rng(9);
  const std::pair<const char*, const EVP_MD*> digests[] = {
      {"SHA-1", EVP_sha1()}, {"SHA-256", EVP_sha256()}, {"SHA-384", EVP_sha384()}, {"SHA-512", EVP_sha512()}};
  for (const auto& [name, md] : digests) {
    const auto hash = security::digest_for_name(name);
    ASSERT_TRUE(hash);
    for (size_t key_size = 0; key_size <= 260; ++key_size) {
      // The message length follows from the key length: key 0 goes with an empty message, key 18
      // with 666 bytes, key 19 with 703 % 700 = 3. As 37 and 700 share no factor, the 261 lengths
      // all differ.
      Bytes key(key_size), message((key_size * 37) % 700);
      for (auto& b : key) b = static_cast<uint8_t>(rng());
      for (auto& b : message) b = static_cast<uint8_t>(rng());
      // Large enough for any OpenSSL digest; HMAC writes the real length to size, and only that
      // many bytes are compared.
      unsigned char out[EVP_MAX_MD_SIZE];
      unsigned int size = 0;
      static const uint8_t kNoKey = 0;  // OpenSSL refuses a null key even when it is empty
      HMAC(md, key.empty() ? &kNoKey : key.data(), static_cast<int>(key.size()), message.data(), message.size(), out, &size);
      const Bytes mac = security::hmac(*hash, view(key), view(message));
      // Checks the length against the digest's own output_size, apart from the comparison with
      // OpenSSL that follows.
      ASSERT_EQ(mac.size(), hash->output_size);
      ASSERT_EQ(mac, Bytes(out, out + size)) << name << " key " << key_size;
    }
  }
}

TEST(Hmac, NamesAreMatchedWholeAndWithCase) {
  for (const char* name : {"SHA1", "SHA-1", "SHA256", "SHA-256", "SHA384", "SHA-384", "SHA512", "SHA-512"})
    EXPECT_TRUE(security::digest_for_name(name)) << name;
  // These are near misses: wrong case, a digest that is not offered, one character too many, a
  // bare prefix, nothing, and a trailing space.
  for (const char* name : {"sha-1", "Sha256", "SHA-224", "SHA-2566", "SHA", "", "SHA-256 "})
    EXPECT_FALSE(security::digest_for_name(name)) << name;
  // SHA-384 shares the 128-byte block of SHA-512 although its output is shorter. HMAC pads the key
  // to this size, so a wrong value would change every MAC.
  EXPECT_EQ(security::digest_for_name("SHA384")->block_size, 128u);
  EXPECT_EQ(security::digest_for_name("SHA-1")->block_size, 64u);
}

TEST(ConstantTimeEquality, ComparesSizesAndEveryByte) {
  // b differs from a in the last byte only, and c is a prefix of a, so a comparison that stopped
  // early or ignored the sizes would wrongly succeed.
  const Bytes a = from_hex("00112233"), b = from_hex("00112234"), c = from_hex("001122");
  EXPECT_TRUE(security::equal_in_constant_time(view(a), view(a)));
  EXPECT_FALSE(security::equal_in_constant_time(view(a), view(b)));
  EXPECT_FALSE(security::equal_in_constant_time(view(a), view(c)));
  // Two empty views count as equal, even with no data behind them.
  EXPECT_TRUE(security::equal_in_constant_time(ByteView(), ByteView()));
}

}  // namespace
