#pragma once
// A SHA-2 digest over a message given in pieces, in fixed memory.
#include <array>
#include <cstdint>

#include "security/digest.h"

namespace security {

class Hasher {
 public:
  explicit Hasher(HashAlgorithm algorithm);
  void update(ByteView bytes);
  inline void update(std::string_view text) { update(as_bytes(text)); }
  // The digest of everything given so far (digest_size(algorithm) bytes);
  // the hasher is spent afterwards.
  Bytes finish();
  // As update, with `beside` handed the same bytes; defined in
  // security/sha256_beside.h, which says how.
  template <class Beside>
  void update_beside(ByteView bytes, Beside& beside);

 private:
  HashAlgorithm algorithm_;
  size_t block_size_;
  uint64_t length_ = 0;
  size_t buffered_ = 0;
  std::array<uint8_t, 128> buffer_{};
  std::array<uint32_t, 8> state256_{};
  std::array<uint64_t, 8> state512_{};
};

}  // namespace security
