// The AES block cipher, FIPS 197: key expansion (§5.2), the cipher (§5.1) and
// the inverse cipher (§5.3). The S-box is derived at compile time from its
// definition (§5.1.1: the inverse in GF(2^8), then the affine map).
#include <cpuid.h>
#include <immintrin.h>

#include <cstring>

#include "aes_blocks.h"

namespace security {

namespace {

// Encrypts and decrypts runs of 16-byte blocks with AES, and chains blocks for CBC encryption,
// under a key schedule that aes_expand_key builds from the raw key. The entry points without a
// suffix ask aes_hardware_present which path to take: CPU instructions or byte-wise table lookups.
// Both paths read the same schedule and must produce the same bytes. The schedule holds the round
// keys in encryption order, so each decryption path adapts them itself, one by walking backwards
// and the other by building a local converted copy. Only the constant tables and the cached CPU
// answer outlive a call.
constexpr uint8_t aes_xtime(uint8_t b) { return static_cast<uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0)); }

// Shift-and-add multiplication: a doubles on each pass and is added in where the matching bit of b
// is set. For b = 9 (binary 1001) the result is a XOR 8a.
constexpr uint8_t aes_gf_mul(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b != 0; b >>= 1, a = aes_xtime(a))
    if (b & 1) product ^= a;
  return product;
}

struct AesTables {
  uint8_t sbox[256]{};
  uint8_t inverse_sbox[256]{};
};

// Walks the powers of the generator 3 and of its inverse together, so each
// step pairs a byte with its multiplicative inverse.
constexpr AesTables make_aes_tables() {
  AesTables t;
  // p and q stay inverse to each other throughout. The powers of 3 run through all 255 non-zero
  // bytes before p returns to 1, so the loop fills every entry except 0.
  uint8_t p = 1, q = 1;
  do {
    p = static_cast<uint8_t>(p ^ aes_xtime(p));  // p * 3
    // These shifts and the conditional 0x09 multiply q by 0xf6, the inverse of 3. On the first
    // pass q goes 0x01, 0x03, 0x0f, 0xff, and then 0xf6 because the top bit is set; p is 3, and
    // sbox[3] becomes 0x7b.
    q ^= static_cast<uint8_t>(q << 1);           // q / 3
    q ^= static_cast<uint8_t>(q << 2);
    q ^= static_cast<uint8_t>(q << 4);
    if (q & 0x80) q ^= 0x09;
    auto rotl8 = [](uint8_t x, int s) { return static_cast<uint8_t>((x << s) | (x >> (8 - s))); };
    const uint8_t s = static_cast<uint8_t>(q ^ rotl8(q, 1) ^ rotl8(q, 2) ^ rotl8(q, 3) ^ rotl8(q, 4) ^ 0x63);
    t.sbox[p] = s;
  } while (p != 1);
  // Zero has no inverse and the loop does not reach it; the affine map alone turns it into 0x63.
  t.sbox[0] = 0x63;
  // Inverting works because the S-box is a permutation, so this has to follow the entry for 0.
  for (int b = 0; b < 256; ++b) t.inverse_sbox[t.sbox[b]] = static_cast<uint8_t>(b);
  return t;
}

constexpr AesTables kAes = make_aes_tables();
static_assert(kAes.sbox[0] == 0x63 && kAes.sbox[1] == 0x7c && kAes.sbox[2] == 0x77 && kAes.sbox[3] == 0x7b);
static_assert(kAes.sbox[0x53] == 0xed && kAes.inverse_sbox[0xed] == 0x53);

void aes_add_round_key(uint8_t state[16], const uint8_t* key) {
  for (int i = 0; i < 16; ++i) state[i] ^= key[i];
}

// Byte i of the state is row i % 4 of column i / 4.
void aes_sub_and_shift(uint8_t state[16], const uint8_t* box, bool inverse) {
  uint8_t old[16];
  // Rows move across columns, so the sources must come from a copy; in place, later columns would
  // read bytes already replaced.
  std::memcpy(old, state, 16);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      // Row r rotates left by r columns, or right for the inverse. Row 1 of column 0 comes from
      // column 1 when encrypting and from (0 - 1 + 4) % 4 = 3 when decrypting; the + 4 keeps the
      // remainder from going negative.
      const int from = inverse ? (c - r + 4) % 4 : (c + r) % 4;
      state[r + 4 * c] = box[old[r + 4 * from]];
    }
}

void aes_mix_columns(uint8_t state[16]) {
  for (int c = 0; c < 4; ++c) {
    uint8_t* a = state + 4 * c;
    // The four old bytes are saved first because every output byte depends on all of them.
    const uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3], all = a0 ^ a1 ^ a2 ^ a3;
    // Expands to 2*a0 ^ 3*a1 ^ a2 ^ a3: XOR with all cancels a0 itself, and the doubled pair puts
    // back 2*a0 and 2*a1. One doubling per byte is enough.
    a[0] ^= all ^ aes_xtime(a0 ^ a1);
    a[1] ^= all ^ aes_xtime(a1 ^ a2);
    a[2] ^= all ^ aes_xtime(a2 ^ a3);
    a[3] ^= all ^ aes_xtime(a3 ^ a0);
  }
}

void aes_inverse_mix_columns(uint8_t state[16]) {
  for (int c = 0; c < 4; ++c) {
    uint8_t* a = state + 4 * c;
    const uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    // The coefficients 14, 11, 13, 9 rotate by one place per row, which forms the inverse of the
    // matrix in aes_mix_columns.
    a[0] = aes_gf_mul(a0, 14) ^ aes_gf_mul(a1, 11) ^ aes_gf_mul(a2, 13) ^ aes_gf_mul(a3, 9);
    a[1] = aes_gf_mul(a0, 9) ^ aes_gf_mul(a1, 14) ^ aes_gf_mul(a2, 11) ^ aes_gf_mul(a3, 13);
    a[2] = aes_gf_mul(a0, 13) ^ aes_gf_mul(a1, 9) ^ aes_gf_mul(a2, 14) ^ aes_gf_mul(a3, 11);
    a[3] = aes_gf_mul(a0, 11) ^ aes_gf_mul(a1, 13) ^ aes_gf_mul(a2, 9) ^ aes_gf_mul(a3, 14);
  }
}

bool detect_aes_instructions() {
  unsigned eax, ebx, ecx, edx;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
  // All three features are required together, so a CPU with AES but without PCLMUL takes the
  // portable path.
  return (ecx & bit_AES) && (ecx & bit_SSE4_1) && (ecx & bit_PCLMUL);
}

}  // namespace

bool aes_hardware_present() {
  // Detection runs once, on the first call; C++ makes the initialization of a local static
  // thread-safe.
  static const bool present = detect_aes_instructions();
  return present;
}

base::Result<AesKeySchedule> aes_expand_key(ByteView key) {
  if (key.size() != 16 && key.size() != 24 && key.size() != 32)
    return base::fail("aes key must be 16, 24 or 32 bytes");
  AesKeySchedule schedule;
  const unsigned nk = static_cast<unsigned>(key.size() / 4);
  // Key sizes of 16, 24 and 32 bytes give nk = 4, 6 and 8, hence 10, 12 and 14 rounds.
  schedule.rounds = nk + 6;
  uint8_t* w = schedule.round_keys.data();
  std::memcpy(w, key.data(), key.size());
  uint8_t rcon = 1;
  // One round key more than there are rounds, four words each: 44, 52 or 60 words, of which the
  // first nk are the key itself.
  for (unsigned i = nk; i < 4 * (schedule.rounds + 1); ++i) {
    uint8_t temp[4];
    std::memcpy(temp, w + 4 * (i - 1), 4);
    if (i % nk == 0) {
      // Rotation and substitution happen in one pass, so the first byte is kept before it is
      // overwritten; temp[3] needs it.
      const uint8_t first = temp[0];
      temp[0] = kAes.sbox[temp[1]] ^ rcon;
      temp[1] = kAes.sbox[temp[2]];
      temp[2] = kAes.sbox[temp[3]];
      temp[3] = kAes.sbox[first];
      // Doubling in the field gives 1, 2, 4 and so on to 0x80, then 0x1b and 0x36.
      rcon = aes_xtime(rcon);
    } else if (nk == 8 && i % nk == 4) {
      // Only 32-byte keys get this extra substitution, halfway between two rotated words: i = 12,
      // 20, 28 and so on.
      for (uint8_t& b : temp) b = kAes.sbox[b];
    }
    for (int j = 0; j < 4; ++j) w[4 * i + j] = w[4 * (i - nk) + j] ^ temp[j];
  }
  return schedule;
}

void aes_encrypt_blocks_portable(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  const uint8_t* keys = schedule.round_keys.data();
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    uint8_t state[16];
    // Working on a local copy lets out equal in, which aes_cbc_encrypt_blocks_portable relies on.
    std::memcpy(state, in, 16);
    aes_add_round_key(state, keys);
    for (unsigned round = 1; round <= schedule.rounds; ++round) {
      aes_sub_and_shift(state, kAes.sbox, false);
      // The last round has no column mixing; the decryption loop skips it for round 0 to match.
      if (round != schedule.rounds) aes_mix_columns(state);
      aes_add_round_key(state, keys + 16 * round);
    }
    std::memcpy(out, state, 16);
  }
}

void aes_decrypt_blocks_portable(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  const uint8_t* keys = schedule.round_keys.data();
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    uint8_t state[16];
    std::memcpy(state, in, 16);
    aes_add_round_key(state, keys + 16 * schedule.rounds);
    // The test decrements before the body runs, so with 10 rounds the body sees 9 down to 0.
    for (unsigned round = schedule.rounds; round-- > 0;) {
      aes_sub_and_shift(state, kAes.inverse_sbox, true);
      aes_add_round_key(state, keys + 16 * round);
      // The key is removed before the columns are unmixed, exactly reversing encryption, so the
      // round keys are used unchanged here.
      if (round != 0) aes_inverse_mix_columns(state);
    }
    std::memcpy(out, state, 16);
  }
}

namespace {

// A middle round and the last round of the cipher or of the equivalent
// inverse cipher.
template <bool kInverse>
__attribute__((target("aes,sse4.1"))) inline __m128i aes_hardware_round(__m128i b, __m128i key) {
  // The decryption instruction unmixes the columns before it adds the key, so it needs keys
  // already put through InvMixColumns.
  if constexpr (kInverse) return _mm_aesdec_si128(b, key);
  else return _mm_aesenc_si128(b, key);
}
template <bool kInverse>
__attribute__((target("aes,sse4.1"))) inline __m128i aes_hardware_last_round(__m128i b, __m128i key) {
  if constexpr (kInverse) return _mm_aesdeclast_si128(b, key);
  else return _mm_aesenclast_si128(b, key);
}

// Eight blocks at a time keep the AES unit's pipeline full.
template <bool kInverse>
__attribute__((target("aes,sse4.1"))) void aes_run_hardware(const __m128i k[15], unsigned rounds, const uint8_t* in,
                                                             uint8_t* out, size_t blocks) {
  // All eight blocks are loaded before any is stored, so out may equal in. A run of 19 blocks
  // takes two passes here and leaves three for the loop below.
  for (; blocks >= 8; blocks -= 8, in += 128, out += 128) {
    __m128i b[8];
    for (int j = 0; j < 8; ++j)
      b[j] = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 16 * j)), k[0]);
    for (unsigned r = 1; r < rounds; ++r) {
      const __m128i key = k[r];
#pragma GCC unroll 8
      for (int j = 0; j < 8; ++j) b[j] = aes_hardware_round<kInverse>(b[j], key);
    }
    for (int j = 0; j < 8; ++j)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * j), aes_hardware_last_round<kInverse>(b[j], k[rounds]));
  }
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    __m128i b = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), k[0]);
    for (unsigned r = 1; r < rounds; ++r) b = aes_hardware_round<kInverse>(b, k[r]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), aes_hardware_last_round<kInverse>(b, k[rounds]));
  }
}

}  // namespace

__attribute__((target("aes,sse4.1"))) void aes_encrypt_blocks_hardware(const AesKeySchedule& schedule,
                                                                        const uint8_t* in, uint8_t* out,
                                                                        size_t blocks) {
  // Fifteen slots suit the longest schedule, 14 rounds plus the initial key; shorter keys leave
  // the tail unset and unread.
  __m128i k[15];
  // The aligned load faults unless round_keys starts on a 16-byte boundary.
  for (unsigned r = 0; r <= schedule.rounds; ++r)
    k[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(schedule.round_keys.data() + 16 * r));
  aes_run_hardware<false>(k, schedule.rounds, in, out, blocks);
}

// The equivalent inverse cipher (FIPS 197 §5.3.5): the round keys backwards,
// the middle ones through InvMixColumns first.
__attribute__((target("aes,sse4.1"))) void aes_decrypt_blocks_hardware(const AesKeySchedule& schedule,
                                                                        const uint8_t* in, uint8_t* out,
                                                                        size_t blocks) {
  const unsigned rounds = schedule.rounds;
  __m128i k[15];
  for (unsigned r = 0; r <= rounds; ++r) {
    const __m128i key = _mm_load_si128(reinterpret_cast<const __m128i*>(schedule.round_keys.data() + 16 * (rounds - r)));
    // The outer two keys are not used next to a column-mixing step, so they stay as they are.
    k[r] = (r == 0 || r == rounds) ? key : _mm_aesimc_si128(key);
  }
  aes_run_hardware<true>(k, rounds, in, out, blocks);
}

void aes_encrypt_blocks(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  if (aes_hardware_present()) aes_encrypt_blocks_hardware(schedule, in, out, blocks);
  else aes_encrypt_blocks_portable(schedule, in, out, blocks);
}

void aes_decrypt_blocks(const AesKeySchedule& schedule, const uint8_t* in, uint8_t* out, size_t blocks) {
  if (aes_hardware_present()) aes_decrypt_blocks_hardware(schedule, in, out, blocks);
  else aes_decrypt_blocks_portable(schedule, in, out, blocks);
}

// The chain stays in a register and the round keys are loaded once.
__attribute__((target("aes,sse4.1"))) void aes_cbc_encrypt_blocks_hardware(const AesKeySchedule& schedule,
                                                                            uint8_t chain[16], const uint8_t* in,
                                                                            uint8_t* out, size_t blocks) {
  __m128i k[15];
  for (unsigned r = 0; r <= schedule.rounds; ++r)
    k[r] = _mm_load_si128(reinterpret_cast<const __m128i*>(schedule.round_keys.data() + 16 * r));
  __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chain));
  // Each block needs the previous ciphertext, so this cannot run eight blocks abreast as
  // aes_run_hardware does.
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    c = _mm_xor_si128(_mm_xor_si128(c, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in))), k[0]);
    for (unsigned r = 1; r < schedule.rounds; ++r) c = _mm_aesenc_si128(c, k[r]);
    c = _mm_aesenclast_si128(c, k[schedule.rounds]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), c);
  }
  // Storing the last ciphertext block back lets a further call continue the same message.
  _mm_storeu_si128(reinterpret_cast<__m128i*>(chain), c);
}

void aes_cbc_encrypt_blocks_portable(const AesKeySchedule& schedule, uint8_t chain[16], const uint8_t* in,
                                     uint8_t* out, size_t blocks) {
  for (; blocks > 0; --blocks, in += 16, out += 16) {
    // The chain buffer doubles as the cipher state: after encryption it holds the ciphertext that
    // the next block is XORed with.
    for (int i = 0; i < 16; ++i) chain[i] ^= in[i];
    aes_encrypt_blocks_portable(schedule, chain, chain, 1);
    std::memcpy(out, chain, 16);
  }
}

void aes_cbc_encrypt_blocks(const AesKeySchedule& schedule, uint8_t chain[16], const uint8_t* in, uint8_t* out,
                            size_t blocks) {
  if (aes_hardware_present()) aes_cbc_encrypt_blocks_hardware(schedule, chain, in, out, blocks);
  else aes_cbc_encrypt_blocks_portable(schedule, chain, in, out, blocks);
}

void aes_xor_stream(uint8_t* out, const uint8_t* data, const uint8_t* stream, size_t size) {
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t a, b;
    // memcpy allows any alignment, and both words are read before the write, so out may be the
    // same buffer as data or stream.
    std::memcpy(&a, data + i, 8);
    std::memcpy(&b, stream + i, 8);
    a ^= b;
    std::memcpy(out + i, &a, 8);
  }
  // Handles the last 0 to 7 bytes; a size of 20 leaves 4 after two words.
  for (; i < size; ++i) out[i] = data[i] ^ stream[i];
}

AesBlock aes_encrypt_block(const AesKeySchedule& schedule, const AesBlock& block) {
  AesBlock out;
  aes_encrypt_blocks(schedule, block.data(), out.data(), 1);
  return out;
}

AesBlock aes_decrypt_block(const AesKeySchedule& schedule, const AesBlock& block) {
  AesBlock out;
  aes_decrypt_blocks(schedule, block.data(), out.data(), 1);
  return out;
}

}  // namespace security
