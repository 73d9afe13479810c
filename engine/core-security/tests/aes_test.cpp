// AES and its modes against FIPS 197 appendix C, SP 800-38A F.2 and F.5 and the
// test cases of McGrew and Viega's GCM paper (appendix B), and against OpenSSL on random keys,
// IVs and messages of many lengths; the portable and instruction paths are
// held against each other.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <random>

#include "aes_blocks.h"
#include "crypto_test_bytes.h"
#include "ghash.h"
#include "security/aes.h"

namespace {

using crypto_test::from_hex;
using crypto_test::hex_of;
using crypto_test::view;
using security::Bytes;

// The generator belongs to the caller and is seeded with a fixed number in these tests, so a
// failing case comes back on the next run.
Bytes random_bytes(std::mt19937& rng, size_t n) {
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// Builds OpenSSL's name for the cipher from the key size in bytes: 16 and "cbc" give
// "aes-128-cbc".
const EVP_CIPHER* openssl_cipher(const char* mode, size_t key_size) {
  const std::string name = "aes-" + std::to_string(key_size * 8) + "-" + mode;
  return EVP_get_cipherbyname(name.c_str());
}

// OpenSSL's output for CBC (with its PKCS #7 padding) and CTR (a 128-bit counter).
Bytes openssl_apply(const char* mode, const Bytes& key, const Bytes& iv, const Bytes& data, bool encrypt) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, openssl_cipher(mode, key.size()), nullptr, key.data(), iv.data(), encrypt ? 1 : 0);
  // CBC padding adds up to 16 bytes, so the buffer has one spare block; the resize below cuts it
  // to what was written.
  Bytes out(data.size() + 16);
  int n = 0, tail = 0;
  EVP_CipherUpdate(ctx, out.data(), &n, data.data(), static_cast<int>(data.size()));
  // Writes the final block after the n bytes already produced. CTR has nothing left to write here,
  // so tail stays 0.
  const int ok = EVP_CipherFinal_ex(ctx, out.data() + n, &tail);
  EVP_CIPHER_CTX_free(ctx);
  if (!ok) return {};
  out.resize(static_cast<size_t>(n + tail));
  return out;
}

struct OpenSslGcm {
  Bytes ciphertext, tag;
};
// Seals in one pass as the reference for aes_gcm_encrypt. The order of the calls is fixed: cipher,
// IV length, key and IV, additional data, plaintext, final, tag.
OpenSslGcm openssl_gcm(const Bytes& key, const Bytes& iv, const Bytes& plaintext, const Bytes& aad) {
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, openssl_cipher("gcm", key.size()), nullptr, nullptr, nullptr);
  // Must come before the IV is passed: OpenSSL assumes 12 bytes for GCM and would otherwise read
  // that many whatever the real length.
  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(iv.size()), nullptr);
  EVP_EncryptInit_ex(ctx, nullptr, nullptr, key.data(), iv.data());
  int n = 0;
  // A null output pointer tells OpenSSL that the input is additional data, to be authenticated but
  // not encrypted.
  if (!aad.empty()) EVP_EncryptUpdate(ctx, nullptr, &n, aad.data(), static_cast<int>(aad.size()));
  OpenSslGcm r{Bytes(plaintext.size()), Bytes(16)};
  if (!plaintext.empty()) EVP_EncryptUpdate(ctx, r.ciphertext.data(), &n, plaintext.data(), static_cast<int>(plaintext.size()));
  // GCM writes no bytes here, so a null output will do, but the call completes the tag and has to
  // precede reading it.
  EVP_EncryptFinal_ex(ctx, nullptr, &n);
  EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, r.tag.data());
  EVP_CIPHER_CTX_free(ctx);
  return r;
}

TEST(AesBlock, Fips197AppendixC) {
  const Bytes plaintext = from_hex("00112233445566778899aabbccddeeff");
  const std::pair<const char*, const char*> cases[] = {
      {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const auto& [key, expected] : cases) {
    auto schedule = security::aes_expand_key(view(from_hex(key)));
    ASSERT_TRUE(schedule);
    // The key length in 32-bit words plus 6: 16, 24 and 32 bytes give 10, 12 and 14 rounds.
    EXPECT_EQ(schedule->rounds, from_hex(key).size() / 4 + 6);
    for (bool hardware : {false, true}) {
      // Without the instructions only the portable path runs, as calling the other would be an
      // illegal instruction.
      if (hardware && !security::aes_hardware_present()) continue;
      Bytes out(16), back(16);
      (hardware ? security::aes_encrypt_blocks_hardware : security::aes_encrypt_blocks_portable)(
          *schedule, plaintext.data(), out.data(), 1);
      EXPECT_EQ(hex_of(out), expected) << key << (hardware ? " hardware" : " portable");
      (hardware ? security::aes_decrypt_blocks_hardware : security::aes_decrypt_blocks_portable)(
          *schedule, out.data(), back.data(), 1);
      EXPECT_EQ(back, plaintext) << key;
    }
  }
}

TEST(AesBlock, KeyLengthsOtherThan128192256BitsAreRefused) {
  for (size_t n : {0, 1, 15, 17, 20, 31, 33, 64}) {
    // The IV and the data have lengths that the CBC calls accept with a proper key, so the key's
    // length is the thing under test.
    const Bytes key(n, 1), iv(16, 0), data(16, 0);
    EXPECT_FALSE(security::aes_expand_key(view(key))) << n;
    EXPECT_FALSE(security::aes_cbc_encrypt(view(key), view(iv), view(data))) << n;
    EXPECT_FALSE(security::aes_cbc_decrypt(view(key), view(iv), view(data))) << n;
    EXPECT_FALSE(security::aes_ctr_apply(view(key), view(iv), 64, view(data))) << n;
    EXPECT_FALSE(security::aes_gcm_encrypt(view(key), view(iv), view(data), {}, 128)) << n;
    EXPECT_FALSE(security::aes_gcm_decrypt(view(key), view(iv), view(data), {}, view(data))) << n;
  }
}

// Both paths over runs of blocks that are and are not multiples of eight.
TEST(AesBlock, PortableAndInstructionPathsAgree) {
  if (!security::aes_hardware_present()) GTEST_SKIP() << "no AES instructions";
  std::mt19937 rng(21);
  for (size_t key_size : {16, 24, 32})
    for (size_t blocks : {1, 7, 8, 9, 17, 64}) {
      const auto schedule = security::aes_expand_key(view(random_bytes(rng, key_size)));
      const Bytes in = random_bytes(rng, 16 * blocks);
      Bytes a(in.size()), b(in.size());
      security::aes_encrypt_blocks_portable(*schedule, in.data(), a.data(), blocks);
      security::aes_encrypt_blocks_hardware(*schedule, in.data(), b.data(), blocks);
      ASSERT_EQ(a, b);
      // Decrypts the random input, not the ciphertext just made. Any 16 bytes are a valid block to
      // decrypt, so the two paths must agree on it.
      security::aes_decrypt_blocks_portable(*schedule, in.data(), a.data(), blocks);
      security::aes_decrypt_blocks_hardware(*schedule, in.data(), b.data(), blocks);
      ASSERT_EQ(a, b);
      // Both chains start from the same value and are updated in place, so each path needs its own
      // copy.
      uint8_t chain_a[16] = {1, 2, 3}, chain_b[16] = {1, 2, 3};
      security::aes_cbc_encrypt_blocks_portable(*schedule, chain_a, in.data(), a.data(), blocks);
      security::aes_cbc_encrypt_blocks_hardware(*schedule, chain_b, in.data(), b.data(), blocks);
      ASSERT_EQ(a, b);
      ASSERT_EQ(0, std::memcmp(chain_a, chain_b, 16));
      // The chain must end as the last ciphertext block, which is what the next call has to start
      // from when a message is encrypted in several runs.
      ASSERT_EQ(0, std::memcmp(chain_a, a.data() + a.size() - 16, 16));
    }
}

// Four blocks, 64 bytes, used by both the CBC and the CTR vectors.
const char* const kSp80038aPlaintext =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e5130c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";

TEST(AesCbc, Sp80038aF2ThenOnePaddingBlock) {
  const Bytes key = from_hex("2b7e151628aed2a6abf7158809cf4f3c"), iv = from_hex("000102030405060708090a0b0c0d0e0f");
  const Bytes plaintext = from_hex(kSp80038aPlaintext);
  const auto c = security::aes_cbc_encrypt(view(key), view(iv), view(plaintext));
  ASSERT_TRUE(c);
  // 64 bytes are already a multiple of 16, so the padding adds a whole block: 64 + 16 = 80.
  ASSERT_EQ(c->size(), 80u);
  EXPECT_EQ(hex_of(Bytes(c->begin(), c->begin() + 64)),
            "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b273bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
  // The padding block is sixteen 0x10 bytes chained to the last ciphertext block.
  const auto schedule = security::aes_expand_key(view(key));
  security::AesBlock pad;
  // CBC XORs each plaintext block with the ciphertext block before it. Bytes 48 to 63 are the
  // fourth ciphertext block, and encrypting the result as a single block must give the fifth.
  for (int i = 0; i < 16; ++i) pad[static_cast<size_t>(i)] = static_cast<uint8_t>(0x10 ^ (*c)[48 + static_cast<size_t>(i)]);
  const security::AesBlock last = security::aes_encrypt_block(*schedule, pad);
  EXPECT_EQ(Bytes(c->begin() + 64, c->end()), Bytes(last.begin(), last.end()));
  EXPECT_EQ(*security::aes_cbc_decrypt(view(key), view(iv), view(*c)), plaintext);

  // An empty message still gets its padding block, so the ciphertext is 16 bytes and never empty;
  // this is why decryption can refuse an empty one.
  const auto empty = security::aes_cbc_encrypt(view(key), view(iv), {});
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->size(), 16u);
  EXPECT_EQ(security::aes_cbc_decrypt(view(key), view(iv), view(*empty))->size(), 0u);
}

// Decrypted blocks whose padding is wrong: chosen plaintext blocks are CBC
// encrypted without padding by encrypting a padded message and cutting it.
TEST(AesCbc, BadLengthsAndPaddingAreRefused) {
  const Bytes key(16, 7), iv(16, 9);
  for (size_t n : {0, 15, 17, 31})
    EXPECT_EQ(security::aes_cbc_decrypt(view(key), view(iv), view(Bytes(n, 0))).error(),
              "aes-cbc ciphertext must be a non-empty multiple of 16 bytes") << n;
  // Checked before the key: a bad length with a bad key still names the length.
  EXPECT_EQ(security::aes_cbc_decrypt(view(Bytes(5, 0)), view(iv), view(Bytes(15, 0))).error(),
            "aes-cbc ciphertext must be a non-empty multiple of 16 bytes");
  // Encrypting 16 bytes gives two blocks, the second being padding. Keeping only the first makes
  // the caller's own bytes the end of the message, so decryption reads them as padding.
  auto last_block_of = [&](const Bytes& block) {
    const auto c = security::aes_cbc_encrypt(view(key), view(iv), view(block));
    return Bytes(c->begin(), c->begin() + 16);
  };
  Bytes zero_pad(16, 0x41), big_pad(16, 0x41), short_run(16, 0x41), good(16, 0x41);
  // One more than the 16 bytes a block can hold, so the smallest value that is too large.
  big_pad[15] = 17;
  // The last byte claims four bytes of padding, but the fourth from the end is 5, so a check of
  // the final byte alone would let it through.
  short_run[15] = 4, short_run[14] = 4, short_run[13] = 4, short_run[12] = 5;
  good[15] = 4, good[14] = 4, good[13] = 4, good[12] = 4;
  for (const Bytes* bad : {&zero_pad, &big_pad, &short_run})
    EXPECT_EQ(security::aes_cbc_decrypt(view(key), view(iv), view(last_block_of(*bad))).error(),
              "aes-cbc padding is invalid");
  // Four bytes of 4 are valid padding and are removed, leaving 12 of the 16. This shows that the
  // refusals above come from the padding and not from the cut ciphertext.
  EXPECT_EQ(*security::aes_cbc_decrypt(view(key), view(iv), view(last_block_of(good))), Bytes(12, 0x41));
  // The key is good and the plaintext unrestricted, so the 8-byte IV is what is refused.
  EXPECT_FALSE(security::aes_cbc_encrypt(view(key), view(Bytes(8, 0)), view(good)));
}

TEST(AesCbc, MatchesOpenSslOverManyLengths) {
  std::mt19937 rng(5);
  // Lengths 0 to 300 meet every remainder of 16 many times, with up to 19 ciphertext blocks.
  for (size_t key_size : {16, 24, 32})
    for (size_t length = 0; length <= 300; ++length) {
      const Bytes key = random_bytes(rng, key_size), iv = random_bytes(rng, 16), p = random_bytes(rng, length);
      const auto c = security::aes_cbc_encrypt(view(key), view(iv), view(p));
      ASSERT_EQ(*c, openssl_apply("cbc", key, iv, p, true)) << key_size << " " << length;
      ASSERT_EQ(*security::aes_cbc_decrypt(view(key), view(iv), view(*c)), p);
    }
}

// The counter ends in feff, so the second block's ends in ff00 and the vectors already include a
// carry between bytes.
TEST(AesCtr, Sp80038aF5) {
  const Bytes counter = from_hex("f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff"), plaintext = from_hex(kSp80038aPlaintext);
  const std::pair<const char*, const char*> cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c",
       "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee"},
      {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
       "601ec313775789a5b7a7f504bbf3d228f443e3ca4d62b59aca84e990cacaf5c52b0930daa23de94ce87017ba2d84988ddfc9c58db67aada613c2dd08457941a6"},
  };
  for (const auto& [key, expected] : cases) {
    const auto c = security::aes_ctr_apply(view(from_hex(key)), view(counter), 128, view(plaintext));
    EXPECT_EQ(hex_of(*c), expected);
    // CTR only XORs a keystream onto the data, so applying it a second time with the same key and
    // counter restores the plaintext.
    EXPECT_EQ(*security::aes_ctr_apply(view(from_hex(key)), view(counter), 128, view(*c)), plaintext);
  }
}

// The keystream's counter blocks, recovered by decrypting the keystream.
std::vector<Bytes> ctr_counters(const Bytes& key, const Bytes& counter, uint64_t bits, size_t blocks) {
  // Data of all zeros comes out as the bare keystream, and each 16 bytes of that are one encrypted
  // counter block. Decrypting them singly shows the counters that were used.
  const auto stream = security::aes_ctr_apply(view(key), view(counter), bits, view(Bytes(16 * blocks, 0)));
  const auto schedule = security::aes_expand_key(view(key));
  std::vector<Bytes> out;
  for (size_t b = 0; b < blocks; ++b) {
    security::AesBlock block;
    std::copy(stream->begin() + static_cast<ptrdiff_t>(16 * b), stream->begin() + static_cast<ptrdiff_t>(16 * b + 16), block.begin());
    const security::AesBlock plain = security::aes_decrypt_block(*schedule, block);
    out.emplace_back(plain.begin(), plain.end());
  }
  return out;
}

// Every width from 1 to 128 bits wraps within its own bits and leaves the
// rest of the block as it was; 0 counts as 1 and anything past 128 as 128.
TEST(AesCtr, CounterWidthsWrapWithinTheirBits) {
  const Bytes key(16, 3);
  const Bytes start(16, 0xff);
  for (uint64_t bits = 1; bits <= 128; ++bits) {
    const auto counters = ctr_counters(key, start, bits, 3);
    Bytes wrapped = start;  // all counter bits set: the next is all zeros there
    // Clears the lowest bits of the block, counting from the last byte. For a width of 12 that is
    // the whole of byte 15 and the low half of byte 14, so the block ends in f000.
    for (uint64_t bit = 0; bit < bits; ++bit) wrapped[15 - bit / 8] &= static_cast<uint8_t>(~(1u << (bit % 8)));
    ASSERT_EQ(counters[0], start) << bits;
    ASSERT_EQ(counters[1], wrapped) << bits;
    Bytes third = wrapped;
    // The wrapped counter has its lowest bit clear, so adding one just sets that bit. At width 1
    // this brings back the starting block.
    third[15] |= 1;
    ASSERT_EQ(counters[2], third) << bits;
  }
  // A width of 4 covers only the low hex digit of af: f wraps to 0, while the a beside it must not
  // take a carry.
  Bytes low = from_hex("000102030405060708090a0b0c0d0eaf");
  EXPECT_EQ(hex_of(ctr_counters(key, low, 4, 2)[1]), "000102030405060708090a0b0c0d0ea0");
  // The same block at two widths: with 8 bits ff wraps to 00 and 0e stays; with 16 bits the carry
  // goes on and 0eff becomes 0f00.
  Bytes carry = from_hex("000102030405060708090a0b0c0d0eff");
  EXPECT_EQ(hex_of(ctr_counters(key, carry, 8, 2)[1]), "000102030405060708090a0b0c0d0e00");
  EXPECT_EQ(hex_of(ctr_counters(key, carry, 16, 2)[1]), "000102030405060708090a0b0c0d0f00");
  EXPECT_EQ(ctr_counters(key, start, 0, 3), ctr_counters(key, start, 1, 3));
  EXPECT_EQ(ctr_counters(key, start, 200, 3), ctr_counters(key, start, 128, 3));
  // At the full width the carry out of the top bit is dropped, leaving 16 zero bytes, written as
  // 32 hex digits.
  EXPECT_EQ(hex_of(ctr_counters(key, Bytes(16, 0xff), 128, 2)[1]), std::string(32, '0'));
}

// The width is 128 because OpenSSL's CTR counts over the whole block; a narrower one could differ
// from it after a carry.
TEST(AesCtr, MatchesOpenSslOverManyLengths) {
  std::mt19937 rng(8);
  for (size_t key_size : {16, 24, 32})
    for (size_t length : {0, 1, 5, 15, 16, 17, 255, 1023, 1024, 1025, 5000}) {
      const Bytes key = random_bytes(rng, key_size), counter = random_bytes(rng, 16), p = random_bytes(rng, length);
      const auto c = security::aes_ctr_apply(view(key), view(counter), 128, view(p));
      // Unlike CBC, CTR adds no padding, so even 0, 1 or 17 bytes keep their length.
      ASSERT_EQ(c->size(), length);
      ASSERT_EQ(*c, openssl_apply("ctr", key, counter, p, true)) << key_size << " " << length;
    }
}

// The fields are hex text, decoded by the tests; an empty string stands for no bytes.
struct GcmCase {
  const char* key;
  const char* iv;
  const char* plaintext;
  const char* aad;
  const char* ciphertext;
  const char* tag;
};

// Test cases 1-6, 13-16 and 18 of "The Galois/Counter Mode of Operation".
const char* const kGcmP =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
// The first 60 bytes of kGcmP, so that the last block is only partly filled.
const char* const kGcmP60 =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39";
// 20 bytes, so the additional data ends in a partial block as well.
const char* const kGcmA = "feedfacedeadbeeffeedfacedeadbeefabaddad2";
const char* const kGcmK = "feffe9928665731c6d6a8f9467308308";
const char* const kGcmK256 = "feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308";
// 60 bytes long. GCM uses a 12-byte IV directly in its first counter block but hashes one of
// another length, so this and the 8-byte IV exercise that second way.
const char* const kGcmIv60 =
    "9313225df88406e555909c5aff5269aa6a7a9538534f7da1e4c303d2a318a728c3c0c95156809539fcf0e2429a6b525416aedbf5a0de6a57a637b39b";
// TagLengthsAndForgeries picks its case by position, index 3, so a new case is best added at the
// end.
const GcmCase kGcmCases[] = {
    {"00000000000000000000000000000000", "000000000000000000000000", "", "", "", "58e2fccefa7e3061367f1d57a4e7455a"},
    {"00000000000000000000000000000000", "000000000000000000000000", "00000000000000000000000000000000", "",
     "0388dace60b6a392f328c2b971b2fe78", "ab6e47d42cec13bdf53a67b21257bddf"},
    {kGcmK, "cafebabefacedbaddecaf888", kGcmP, "",
     "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985",
     "4d5c2af327cd64a62cf35abd2ba6fab4"},
    {kGcmK, "cafebabefacedbaddecaf888", kGcmP60, kGcmA,
     "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091",
     "5bc94fbc3221a5db94fae95ae7121a47"},
    {kGcmK, "cafebabefacedbad", kGcmP60, kGcmA,
     "61353b4c2806934a777ff51fa22a4755699b2a714fcdc6f83766e5f97b6c742373806900e49f24b22b097544d4896b424989b5e1ebac0f07c23f4598",
     "3612d2e79e3b0785561be14aaca2fccb"},
    {kGcmK, kGcmIv60, kGcmP60, kGcmA,
     "8ce24998625615b603a033aca13fb894be9112a5c3a211a8ba262a3cca7e2ca701e4a9a4fba43c90ccdcb281d48c7c6fd62875d2aca417034c34aee5",
     "619cc5aefffe0bfa462af43c1699d050"},
    {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "530f8afbc74536b9a963b4f1c4cb738b"},
    {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
     "00000000000000000000000000000000", "", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
    {kGcmK256, "cafebabefacedbaddecaf888", kGcmP, "",
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662898015ad",
     "b094dac5d93471bdec1a502270e3cc6c"},
    {kGcmK256, "cafebabefacedbaddecaf888", kGcmP60, kGcmA,
     "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
     "76fc6ece0f4e1768cddf8853bb2d551b"},
    {kGcmK256, kGcmIv60, kGcmP60, kGcmA,
     "5a8def2f0c9e53f1f75d7853659e2a20eeb2b22aafde6419a058ab4f6f746bf40fc0c3b780f244452da3ebf1c5d82cdea2418997200ef82e44ae7e3f",
     "a44a8266ee1c8eb0c8b5d4cf5ae9f19a"},
};

TEST(AesGcm, SpecificationTestCases) {
  for (const GcmCase& c : kGcmCases) {
    const Bytes key = from_hex(c.key), iv = from_hex(c.iv), p = from_hex(c.plaintext), a = from_hex(c.aad);
    const auto sealed = security::aes_gcm_encrypt(view(key), view(iv), view(p), view(a), 128);
    ASSERT_TRUE(sealed);
    EXPECT_EQ(hex_of(sealed->ciphertext), c.ciphertext) << c.key << " " << c.iv;
    EXPECT_EQ(hex_of(sealed->tag), c.tag) << c.key << " " << c.iv;
    // Opens with the ciphertext and tag just made, so the round trip is tested even where a
    // comparison above has failed.
    const auto opened = security::aes_gcm_decrypt(view(key), view(iv), view(sealed->ciphertext), view(a), view(sealed->tag));
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, p);
  }
}

// Only the listed tag lengths are made; decryption compares as many tag bytes
// as it is given (at least 4, at most 16), and any changed bit is refused.
TEST(AesGcm, TagLengthsAndForgeries) {
  // This case has both a ciphertext and additional data, which the loop below needs: it takes
  // remainders by both sizes, and neither may be zero.
  const GcmCase& c = kGcmCases[3];
  const Bytes key = from_hex(c.key), iv = from_hex(c.iv), p = from_hex(c.plaintext), a = from_hex(c.aad);
  for (unsigned bits : {32u, 64u, 96u, 104u, 112u, 120u, 128u}) {
    const auto sealed = security::aes_gcm_encrypt(view(key), view(iv), view(p), view(a), bits);
    ASSERT_TRUE(sealed) << bits;
    // A short tag is the beginning of the full one. Each hex digit is 4 bits, so 32 bits compare
    // the first 8 digits.
    EXPECT_EQ(hex_of(sealed->tag), std::string(c.tag).substr(0, bits / 4));
    EXPECT_TRUE(security::aes_gcm_decrypt(view(key), view(iv), view(sealed->ciphertext), view(a), view(sealed->tag)));
  }
  // Both lengths that are not whole bytes, such as 31 and 100, and whole-byte ones that are not on
  // the list, such as 24 and 136.
  for (unsigned bits : {0u, 4u, 8u, 24u, 31u, 100u, 127u, 136u, 256u})
    EXPECT_EQ(security::aes_gcm_encrypt(view(key), view(iv), view(p), view(a), bits).error(),
              "aes-gcm tag length must be 32, 64, 96, 104, 112, 120 or 128 bits") << bits;

  const auto sealed = *security::aes_gcm_encrypt(view(key), view(iv), view(p), view(a), 128);
  for (size_t n : {0, 1, 3})
    EXPECT_EQ(security::aes_gcm_decrypt(view(key), view(iv), view(sealed.ciphertext), view(a),
                                        view(Bytes(sealed.tag.begin(), sealed.tag.begin() + static_cast<ptrdiff_t>(n))))
                  .error(),
              "aes-gcm tag must be at least 4 bytes") << n;
  Bytes longer = sealed.tag;
  longer.push_back(0xee);
  EXPECT_TRUE(security::aes_gcm_decrypt(view(key), view(iv), view(sealed.ciphertext), view(a), view(longer)));
  // Steps of 5 are shorter than a byte and share no factor with 8, so the 26 flips touch each tag
  // byte and each bit position without trying all 128.
  for (size_t bit = 0; bit < 8 * 16; bit += 5) {
    Bytes tag = sealed.tag, ct = sealed.ciphertext, aad = a;
    tag[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    EXPECT_EQ(security::aes_gcm_decrypt(view(key), view(iv), view(ct), view(a), view(tag)).error(), "aes-gcm tag does not match");
    // The ciphertext and the additional data are both altered here but used one at a time below,
    // beside the genuine other part and tag, so each must be caught alone. At bit 65 byte 5 of
    // each is changed.
    ct[bit % ct.size()] ^= 0x80;
    aad[bit % aad.size()] ^= 0x01;
    EXPECT_FALSE(security::aes_gcm_decrypt(view(key), view(iv), view(ct), view(a), view(sealed.tag)));
    EXPECT_FALSE(security::aes_gcm_decrypt(view(key), view(iv), view(sealed.ciphertext), view(aad), view(sealed.tag)));
  }
  // An IV may have many lengths, but not zero.
  EXPECT_FALSE(security::aes_gcm_encrypt(view(key), {}, view(p), view(a), 128));
}

TEST(AesGcm, MatchesOpenSslOverManyLengths) {
  std::mt19937 rng(13);
  for (size_t key_size : {16, 24, 32})
    for (size_t length : {0, 1, 15, 16, 17, 63, 64, 65, 127, 1000, 1024, 4099})
      for (size_t iv_size : {1, 8, 12, 16, 61}) {
        const Bytes key = random_bytes(rng, key_size), iv = random_bytes(rng, iv_size), p = random_bytes(rng, length);
        // Derives a length from 0 to 89 from the other two, so the additional data varies without
        // a further loop: 1000 bytes of plaintext with an 8-byte IV get 78.
        const Bytes aad = random_bytes(rng, (length * 7 + iv_size) % 90);
        const auto sealed = security::aes_gcm_encrypt(view(key), view(iv), view(p), view(aad), 128);
        const OpenSslGcm expected = openssl_gcm(key, iv, p, aad);
        ASSERT_EQ(sealed->ciphertext, expected.ciphertext) << key_size << " " << length << " " << iv_size;
        ASSERT_EQ(sealed->tag, expected.tag) << key_size << " " << length << " " << iv_size;
      }
}

// The four-block carry-less path against the bit-serial multiply, with
// lengths that leave every remainder.
TEST(Ghash, PortableAndInstructionPathsAgree) {
  if (!security::aes_hardware_present()) GTEST_SKIP() << "no carry-less multiply";
  std::mt19937 rng(17);
  for (size_t length : {0, 1, 16, 17, 48, 63, 64, 65, 80, 127, 128, 200, 1000}) {
    security::AesBlock h, y1, y2;
    for (auto& b : h) b = static_cast<uint8_t>(rng());
    // The running hash starts from random bytes instead of zeros, so the test also covers going on
    // from earlier data. Both paths update it in place, hence the copy.
    for (auto& b : y1) b = static_cast<uint8_t>(rng());
    y2 = y1;
    const Bytes data = random_bytes(rng, length);
    security::ghash_update_portable(y1, h, data.data(), data.size());
    security::ghash_update_hardware(y2, h, data.data(), data.size());
    ASSERT_EQ(y1, y2) << length;
  }
}

}  // namespace
