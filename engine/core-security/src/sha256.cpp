// SHA-256, FIPS 180-4 §6.2. Whole blocks are compressed straight from the
// message; only the last one or two blocks are padded in a local buffer. CPUs
// with the SHA extensions use them (the same rounds, four at a time).
#include <cpuid.h>
#include <immintrin.h>

#include <bit>
#include <cstring>

#include "security/digest.h"
#include "security/sha256_beside.h"
#include "sha256_portable.h"
#include "sha2_blocks.h"
#include "sha2_rounds.h"

namespace security {

namespace {

uint32_t load_be32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return std::byteswap(v);
}

void compress_portable(uint32_t state[8], const uint8_t* data, size_t blocks) {
  // The last number of the first two triples is a plain shift, not a rotation; sha2_compress
  // treats it so.
  constexpr Sha2Shifts kShifts{{7, 18, 3}, {17, 19, 10}, {2, 13, 22}, {6, 11, 25}};
  for (; blocks > 0; --blocks, data += 64) {
    uint32_t block[16];
    for (int t = 0; t < 16; ++t) block[t] = load_be32(data + 4 * t);
    sha2_compress<uint32_t, 64, kShifts>(state, block, kSha256RoundConstants);
  }
}

// The extensions' rounds with nothing beside them.
struct NothingBeside {
  // Empty hooks for sha256_ni_blocks_beside: the call operator ignores its arguments and take
  // drops the steps.
  struct Steps {
    void operator()(const uint8_t*, int) {}
  };
  Steps steps() { return {}; }
  void take(Steps) {}
};

// The target attribute lets this one function use instructions the rest of the build may not
// assume, so it may run only after sha256_cpu_extensions has said yes.
__attribute__((target("sha,sse4.1,ssse3"))) void compress_sha_ni(uint32_t state[8], const uint8_t* data,
                                                                  size_t blocks) {
  NothingBeside nothing;
  sha256_ni_blocks_beside(state, data, blocks, nothing);
}

// Leaf 7 reports SHA in EBX bit 29; leaf 1 reports SSE4.1 and SSSE3 in ECX bits 19 and 9. The
// three match the target list of compress_sha_ni, and a leaf the CPU lacks counts as no support.
bool cpu_has_sha_extensions() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
  const bool sha = (ebx >> 29) & 1;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  const bool sse41 = (ecx >> 19) & 1, ssse3 = (ecx >> 9) & 1;
  return sha && sse41 && ssse3;
}

using Compress = void (*)(uint32_t*, const uint8_t*, size_t);

Compress pick_compress() {
  // Chosen on the first call and kept; initialising a function's static is thread-safe.
  static const Compress chosen = sha256_cpu_extensions() ? compress_sha_ni : compress_portable;
  return chosen;
}

// The compression function is a parameter so that sha256 and sha256_portable share everything else
// and can differ only in the rounds.
std::array<uint8_t, 32> sha256_using(Compress compress, ByteView message) {
  uint32_t state[8];
  std::memcpy(state, kSha256Initial, sizeof state);
  const size_t whole = message.size() / 64;
  compress(state, message.data(), whole);
  sha256_pad(state, message.data() + whole * 64, message.size() - whole * 64, message.size(), compress);
  std::array<uint8_t, 32> out;
  for (int i = 0; i < 8; ++i) {
    uint32_t be = std::byteswap(state[i]);
    std::memcpy(out.data() + 4 * i, &be, 4);
  }
  return out;
}

}  // namespace

// FIPS 180-4 §5.3.3.
const uint32_t kSha256Initial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                    0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

bool sha256_cpu_extensions() {
  static const bool has = cpu_has_sha_extensions();
  return has;
}

// Updates the state in place and adds no padding, so a caller must supply whole 64-byte blocks and
// finish with sha256_pad.
void sha256_blocks(uint32_t state[8], const uint8_t* data, size_t blocks) { pick_compress()(state, data, blocks); }

std::array<uint8_t, 32> sha256(ByteView message) { return sha256_using(pick_compress(), message); }

std::array<uint8_t, 32> sha256_portable(ByteView message) { return sha256_using(compress_portable, message); }

}  // namespace security
