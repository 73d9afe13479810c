// Subresource Integrity: parsing, strongest-algorithm matching, tokens.
#include <gtest/gtest.h>

#include "security/sri.h"

namespace {

using security::HashAlgorithm;
using security::SriOutcome;

// Checks how integrity metadata is parsed, how the strongest algorithm in it decides the outcome,
// and how a token is written. Most expected tokens come from integrity_token itself, so the tests
// mainly show that the writing and matching sides agree; the known digest of the empty body in the
// last test ties them to a fixed value.
const std::string kBody = "alert('hi');";

std::string token(HashAlgorithm a, std::string_view body = kBody) { return security::integrity_token(a, body); }

TEST(Sri, ParsingSkipsUnusableTokens) {
  const std::string good256 = token(HashAlgorithm::Sha256);
  // Five tokens are dropped: two with unsupported algorithms, one without a dash, one with no
  // algorithm and one with no digest. The option after "?" is cut off, the algorithm's case is
  // ignored, and a tab separates tokens as a space does.
  auto list = security::parse_integrity("  md5-abc sha1-xyz " + good256 + "?opt=1 SHA512-AAAA noDash -abc sha256- \t" +
                                        "sha384-" + token(HashAlgorithm::Sha384).substr(7));
  // A digest of the wrong length (SHA512-AAAA) is kept: it can only mismatch.
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].algorithm, HashAlgorithm::Sha256);
  EXPECT_EQ(list[0].digest.size(), 32u);
  EXPECT_EQ(list[1].algorithm, HashAlgorithm::Sha512);
  // "AAAA" decodes to 3 bytes, far from the 64 of a SHA-512 digest.
  EXPECT_EQ(list[1].digest.size(), 3u);
  EXPECT_EQ(list[2].algorithm, HashAlgorithm::Sha384);
}

TEST(Sri, Outcomes) {
  const std::string good256 = token(HashAlgorithm::Sha256), good384 = token(HashAlgorithm::Sha384);
  // Well-formed digests of another body, so a mismatch comes from their value and not from their
  // form.
  const std::string bad256 = token(HashAlgorithm::Sha256, "other"), bad384 = token(HashAlgorithm::Sha384, "other");
  std::string unpadded = good256;
  while (unpadded.ends_with('=')) unpadded.pop_back();
  std::string url_safe = token(HashAlgorithm::Sha256, "x");
  // Only tokens of the strongest algorithm present count: a good SHA-384 outweighs a bad SHA-256,
  // and a bad one is not rescued by a good SHA-256. Among tokens of equal strength one match is
  // enough.
  const struct {
    std::string integrity;
    SriOutcome outcome;
  } cases[] = {
      {"", SriOutcome::NoMetadata},
      {" \t\n", SriOutcome::NoMetadata},
      {"md5-abc sha1-abc", SriOutcome::NoMetadata},
      {bad256 + " " + good384, SriOutcome::Match},
      {good256 + " " + bad384, SriOutcome::Mismatch},
      {good256 + " sha512-AAAA", SriOutcome::Mismatch},
      {"sha256-deadbeefdeadbeefdeadbeefdeadbeefdeadbeefdead", SriOutcome::Mismatch},
      {bad256 + " " + good256, SriOutcome::Match},
      {good256 + "?anything-at=all", SriOutcome::Match},
      {"SHA256-" + good256.substr(7), SriOutcome::Match},
      {unpadded, SriOutcome::Match},
      {bad256, SriOutcome::Mismatch},
  };
  for (const auto& c : cases) EXPECT_EQ(security::sri_matches(c.integrity, kBody), c.outcome) << c.integrity;
}

TEST(Sri, UrlSafeDigestIsUnusable) {
  // Find a body whose digest holds "+" or "/", then write it URL-safe.
  for (int i = 0;; ++i) {
    std::string body = "b" + std::to_string(i);
    std::string t = token(HashAlgorithm::Sha256, body);
    // The search starts after the 7 characters of "sha256-", so only the digest is examined.
    if (t.find_first_of("+/", 7) == std::string::npos) continue;
    for (char& c : t) c = c == '+' ? '-' : c == '/' ? '_' : c;
    // The token is dropped while parsing, so the outcome is the same as for no metadata at all,
    // not a mismatch.
    EXPECT_EQ(security::sri_matches(t, body), SriOutcome::NoMetadata);
    break;
  }
}

TEST(Sri, IntegrityTokenForm) {
  const std::string empty256 = security::integrity_token(HashAlgorithm::Sha256, std::string_view(""));
  EXPECT_EQ(empty256, "sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
  const std::string t384 = token(HashAlgorithm::Sha384);
  EXPECT_TRUE(t384.starts_with("sha384-"));
  // 48 digest bytes make exactly 64 base64 characters with no padding, after the 7 of the prefix.
  EXPECT_EQ(t384.size(), 7u + 64u);
}

}  // namespace
