// Subresource Integrity (W3C SRI §3.3.2 parse metadata, §3.3.3 get the
// strongest metadata, §3.3.5 do bytes match metadata list). Digests are
// compared as decoded bytes, so padding does not matter.
#include "security/sri.h"

#include "base/ascii.h"

namespace security {

namespace {

bool is_sri_space(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

std::optional<SriMetadata> parse_token(std::string_view token) {
  token = token.substr(0, token.find('?'));  // options are ignored
  const size_t dash = token.find('-');
  if (dash == std::string_view::npos || dash == 0) return std::nullopt;
  const std::string name = base::to_ascii_lower(token.substr(0, dash));
  HashAlgorithm algorithm;
  if (name == "sha256") algorithm = HashAlgorithm::Sha256;
  else if (name == "sha384") algorithm = HashAlgorithm::Sha384;
  else if (name == "sha512") algorithm = HashAlgorithm::Sha512;
  else return std::nullopt;
  const std::string_view encoded = token.substr(dash + 1);
  if (encoded.empty()) return std::nullopt;
  // A digest of the wrong length is still the page's pin: it matches
  // nothing (§3.3.5 compares the values), it never turns the check off.
  std::optional<Bytes> digest = base64_decode(encoded);
  if (!digest) return std::nullopt;
  return SriMetadata{std::move(*digest), algorithm};
}

// Runs over every byte, so the time does not tell where the first difference lies.
bool equal_in_full(const Bytes& a, const Bytes& b) {
  uint8_t difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

}  // namespace

std::string_view algorithm_name(HashAlgorithm algorithm) {
  switch (algorithm) {
    case HashAlgorithm::Sha256: return "sha256";
    case HashAlgorithm::Sha384: return "sha384";
    default: return "sha512";
  }
}

std::vector<SriMetadata> parse_integrity(std::string_view text) {
  std::vector<SriMetadata> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_sri_space(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !is_sri_space(text[i])) ++i;
    if (i > start)
      if (std::optional<SriMetadata> m = parse_token(text.substr(start, i - start))) out.push_back(std::move(*m));
  }
  return out;
}

SriOutcome sri_matches(std::string_view integrity, ByteView content) {
  const std::vector<SriMetadata> tokens = parse_integrity(integrity);
  if (tokens.empty()) return SriOutcome::NoMetadata;
  HashAlgorithm strongest = HashAlgorithm::Sha256;
  for (const SriMetadata& m : tokens)
    if (m.algorithm > strongest) strongest = m.algorithm;
  const Bytes actual = digest(strongest, content);
  for (const SriMetadata& m : tokens)
    if (m.algorithm == strongest && m.digest.size() == actual.size() && equal_in_full(m.digest, actual))
      return SriOutcome::Match;
  return SriOutcome::Mismatch;
}

std::string integrity_token(HashAlgorithm algorithm, ByteView content) {
  const Bytes d = digest(algorithm, content);
  return std::string(algorithm_name(algorithm)) + "-" + base64_encode(ByteView(d.data(), d.size()));
}

}  // namespace security
