#pragma once
// Subresource Integrity (W3C SRI §3.3): integrity metadata, matching with the
// strongest algorithm, and integrity tokens.
#include <string>
#include <string_view>
#include <vector>

#include "security/digest.h"

namespace security {

struct SriMetadata {
  Bytes digest;  // as decoded; one not digest_size(algorithm) bytes long matches nothing
  HashAlgorithm algorithm = HashAlgorithm::Sha256;
};

enum class SriOutcome : uint8_t { NoMetadata = 0, Match = 1, Mismatch = 2 };

// "sha256", "sha384" or "sha512".
std::string_view algorithm_name(HashAlgorithm algorithm);

// The usable tokens of an integrity attribute, in order; malformed ones are skipped.
std::vector<SriMetadata> parse_integrity(std::string_view text);
SriOutcome sri_matches(std::string_view integrity, ByteView content);
inline SriOutcome sri_matches(std::string_view integrity, std::string_view content) {
  return sri_matches(integrity, as_bytes(content));
}
// The algorithm's name, "-" and the base64 digest of the content.
std::string integrity_token(HashAlgorithm algorithm, ByteView content);
inline std::string integrity_token(HashAlgorithm algorithm, std::string_view content) {
  return integrity_token(algorithm, as_bytes(content));
}

}  // namespace security
