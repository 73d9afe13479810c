// SHA-2 and base64 against OpenSSL and the FIPS 180-4 / RFC 4648 examples.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <random>

#include "security/digest.h"
#include "security/hasher.h"
#include "sha256_portable.h"

namespace {

using security::HashAlgorithm;

// Digests, base64 and hex are checked against OpenSSL and against fixed strings. openssl_hex and
// our_hex turn both sides into hex text, so a mismatch prints readably. Random input comes from
// generators with fixed seeds, which makes a failing length or split repeatable.
std::string openssl_hex(HashAlgorithm algorithm, const std::string& message) {
  const EVP_MD* md = algorithm == HashAlgorithm::Sha256   ? EVP_sha256()
                     : algorithm == HashAlgorithm::Sha384 ? EVP_sha384()
                                                          : EVP_sha512();
  // The buffer fits the largest digest; EVP_Digest then sets size to the real length, 32, 48 or 64
  // bytes.
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(message.data(), message.size(), out, &size, md, nullptr);
  return security::hex_encode(security::ByteView(out, size));
}

std::string our_hex(HashAlgorithm algorithm, const std::string& message) {
  security::Bytes d = security::digest(algorithm, message);
  return security::hex_encode(security::ByteView(d.data(), d.size()));
}

TEST(Digest, EmptyMessage) {
  EXPECT_EQ(our_hex(HashAlgorithm::Sha256, ""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(our_hex(HashAlgorithm::Sha384, ""),
            "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b");
  EXPECT_EQ(our_hex(HashAlgorithm::Sha512, ""),
            "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e");
}

TEST(Digest, MatchesOpenSslOverEveryLengthUpToAFewThousand) {
  std::mt19937 rng(7);
  std::string message;
  // Going byte by byte crosses each padding edge, such as 55 to 56 for SHA-256 and 111 to 112 for
  // the other two, where the padding spills into one more block.
  for (size_t length = 0; length <= 3000; ++length) {
    for (HashAlgorithm a : {HashAlgorithm::Sha256, HashAlgorithm::Sha384, HashAlgorithm::Sha512})
      ASSERT_EQ(our_hex(a, message), openssl_hex(a, message)) << "length " << length;
    // The portable SHA-256 is called directly, so it is compared with OpenSSL whatever code
    // digest() runs.
    auto portable = security::sha256_portable(security::as_bytes(message));
    ASSERT_EQ(security::hex_encode(security::ByteView(portable.data(), 32)), openssl_hex(HashAlgorithm::Sha256, message));
    // The message grows after the checks, so its size equals length on every pass and the first
    // pass hashes nothing.
    message.push_back(static_cast<char>(rng()));
  }
}

TEST(Digest, MatchesOpenSslOnALargeInput) {
  // The extra 17 bytes leave a partial last block: 17 bytes over for 64-byte blocks, 81 for
  // 128-byte ones.
  std::string message(5 * 1000 * 1000 + 17, '\0');
  std::mt19937 rng(11);
  for (char& c : message) c = static_cast<char>(rng());
  for (HashAlgorithm a : {HashAlgorithm::Sha256, HashAlgorithm::Sha384, HashAlgorithm::Sha512})
    EXPECT_EQ(our_hex(a, message), openssl_hex(a, message));
}

// The message in pieces whose sizes straddle block edges: every split gives
// the one-shot digest.
TEST(Hasher, PiecesGiveTheWholeMessagesDigest) {
  std::mt19937 rng(5);
  std::string message(40000, '\0');
  for (char& c : message) c = static_cast<char>(rng());
  // 55 bytes plus the marker byte and an 8-byte length just fill a 64-byte block; 111 plus one and
  // a 16-byte length just fill 128.
  const size_t sizes[] = {0, 1, 55, 56, 63, 64, 65, 111, 112, 127, 128, 129, 1000, 4096};
  for (HashAlgorithm a : {HashAlgorithm::Sha256, HashAlgorithm::Sha384, HashAlgorithm::Sha512}) {
    for (size_t first : sizes) {
      security::Hasher h(a);
      size_t at = 0, k = 0;
      // After the first piece the sizes are taken in a cycle, each with 0 to 2 bytes added. A
      // piece may be empty, but k still advances, so the loop ends.
      for (size_t piece = first; at < message.size(); piece = sizes[++k % std::size(sizes)] + (rng() % 3)) {
        // The last piece is trimmed to what is left, so at stops exactly at the message size.
        const size_t n = std::min(piece, message.size() - at);
        h.update(std::string_view(message).substr(at, n));
        at += n;
      }
      const security::Bytes d = h.finish();
      ASSERT_EQ(security::hex_encode(security::ByteView(d.data(), d.size())), openssl_hex(a, message)) << first;
    }
    security::Hasher empty(a);
    empty.update(security::ByteView());  // an empty piece without a pointer
    EXPECT_EQ(empty.finish(), security::digest(a, ""));
  }
}

TEST(Digest, SizesAndSelection) {
  EXPECT_EQ(security::digest(HashAlgorithm::Sha256, "x").size(), 32u);
  EXPECT_EQ(security::digest(HashAlgorithm::Sha384, "x").size(), 48u);
  EXPECT_EQ(security::digest(HashAlgorithm::Sha512, "x").size(), 64u);
  // An algorithm byte beyond the named ones gives SHA-512.
  EXPECT_EQ(security::digest(static_cast<HashAlgorithm>(7), "x"), security::digest(HashAlgorithm::Sha512, "x"));
  auto s = security::sha256(std::string_view("abc"));
  EXPECT_EQ(security::hex_encode(security::ByteView(s.data(), s.size())),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

// The marker keeps a refused input apart from one that decodes to no bytes.
std::string decoded(std::string_view text) {
  auto d = security::base64_decode(text);
  return d ? std::string(d->begin(), d->end()) : std::string("<none>");
}

TEST(Base64, EncodesWithPadding) {
  EXPECT_EQ(security::base64_encode(std::string_view("")), "");
  EXPECT_EQ(security::base64_encode(std::string_view("f")), "Zg==");
  EXPECT_EQ(security::base64_encode(std::string_view("fo")), "Zm8=");
  EXPECT_EQ(security::base64_encode(std::string_view("foo")), "Zm9v");
  EXPECT_EQ(security::base64_encode(std::string_view("foobar")), "Zm9vYmFy");
  EXPECT_EQ(security::base64_encode(std::string_view("\xff\xfe", 2)), "//4=");
}

// Every length from 0 to 300 of random bytes, encoded alone and appended
// after a prefix, against OpenSSL's encoder (the lengths cross the small
// string buffer and several growths of the output).
TEST(Base64, EncodesEveryLengthAsOpenSslDoes) {
  std::mt19937 rng(7);
  std::vector<uint8_t> bytes(300);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  for (size_t n = 0; n <= bytes.size(); ++n) {
    // EVP_EncodeBlock also writes a terminating NUL, hence the extra byte: 4 input bytes need 8
    // characters plus one. The resize to the returned count drops it again.
    std::string want(4 * ((n + 2) / 3) + 1, '\0');
    want.resize(static_cast<size_t>(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(want.data()), bytes.data(),
                                                    static_cast<int>(n))));
    EXPECT_EQ(security::base64_encode(security::ByteView(bytes.data(), n)), want) << n;
    std::string appended = "prefix:";
    // Appending must leave the existing text in place and add the same characters as a separate
    // encode.
    security::base64_append(appended, security::ByteView(bytes.data(), n));
    EXPECT_EQ(appended, "prefix:" + want) << n;
  }
}

TEST(Base64, DecodesLeniently) {
  EXPECT_EQ(decoded("Zg=="), "f");
  EXPECT_EQ(decoded("Zg="), "f");
  EXPECT_EQ(decoded("Zg"), "f");
  // Decoding ends at the padding, so characters that would be refused earlier are ignored after
  // it.
  EXPECT_EQ(decoded("Zg==!!garbage-_"), "f");
  // One character carries only 6 bits, too few for a byte, so the result is empty but not a
  // failure.
  EXPECT_EQ(decoded("Z"), "");
  // Space, tab, CR and LF are skipped anywhere; form feed and vertical tab, tested next, refuse
  // the whole input.
  EXPECT_EQ(decoded(" Zm\t9v\r\nYm Fy "), "foobar");
  EXPECT_EQ(decoded("Zm9v\f"), "<none>");
  EXPECT_EQ(decoded("Zm\v9v"), "<none>");
  // The URL-safe characters - and _ are not accepted in place of + and /.
  EXPECT_EQ(decoded("Zm-v"), "<none>");
  EXPECT_EQ(decoded("Zm_v"), "<none>");
  EXPECT_EQ(decoded("//4"), "\xff\xfe");
  EXPECT_EQ(decoded(""), "");
}

}  // namespace

namespace {

TEST(Hex, DecodesEitherCaseAndRefusesOddOrForeignText) {
  EXPECT_EQ(security::hex_decode("00aBfF7e"), (security::Bytes{0x00, 0xab, 0xff, 0x7e}));
  // Empty text is a valid, empty result and not a refusal.
  EXPECT_EQ(security::hex_decode(""), security::Bytes{});
  // Unlike the base64 decoder, this one skips no whitespace, and it takes no 0x prefix.
  for (const char* bad : {"0", "abc", "0g", "zz", " 00", "0x00", "00 "}) EXPECT_FALSE(security::hex_decode(bad)) << bad;
}

}  // namespace
