// The pixel fingerprint: FNV-1a, 64-bit, with runs of one repeated pixel
// jumped over instead of fed a byte at a time.
//
// Why a run can be jumped: one FNV-1a step is h' = (h ^ b) * p (mod 2^64).
// The xor touches only the low eight bits of h, so h ^ b = h + d with
// d = (l ^ b) - l depending on l = h mod 256 alone; then h' = p*h + p*d(l).
// Feeding any byte string s of length n therefore gives
//     F_s(h) = p^n * h + D_s[h mod 256]  (mod 2^64)
// for a table D_s of 256 offsets, since the low byte of p^n * h depends on l
// alone as well. Two such maps compose into a third:
//     P = P_t * P_s,  D[l] = P_t * D_s[l] + D_t[(P_s * l + D_s[l]) mod 256],
// so the map of 2^k copies of one pixel is built from the map of 2^(k-1) by
// composing it with itself, and a run of any length costs one multiply, one
// add and one table read per set bit of its length. The result is exactly
// the byte-at-a-time hash.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

#include "capsule/fingerprint_beside.h"
#include "shot/capsule.h"

namespace shot {

namespace {

constexpr uint64_t kFnvPrime = 0x100000001b3ull;

// The byte-at-a-time hash. Eight bytes are loaded at once and fed low byte
// first: the hash stays one xor and one multiply a byte, which is its whole
// dependency chain, while the loads and the loop's own bookkeeping drop out
// of it.
uint64_t fnv1a_bytes(uint64_t h, const uint8_t* p, size_t n) {
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if constexpr (std::endian::native == std::endian::big) word = std::byteswap(word);
    h = (h ^ (word & 0xff)) * kFnvPrime;
    h = (h ^ ((word >> 8) & 0xff)) * kFnvPrime;
    h = (h ^ ((word >> 16) & 0xff)) * kFnvPrime;
    h = (h ^ ((word >> 24) & 0xff)) * kFnvPrime;
    h = (h ^ ((word >> 32) & 0xff)) * kFnvPrime;
    h = (h ^ ((word >> 40) & 0xff)) * kFnvPrime;
    h = (h ^ ((word >> 48) & 0xff)) * kFnvPrime;
    h = (h ^ (word >> 56)) * kFnvPrime;
  }
  for (; n > 0; ++p, --n) h = (h ^ *p) * kFnvPrime;
  return h;
}

// F_s(h) = factor * h + offset[h & 0xff] for some byte string s.
struct FnvJump {
  uint64_t factor = 1;
  std::array<uint64_t, 256> offset{};

  uint64_t apply(uint64_t h) const { return factor * h + offset[h & 0xff]; }
};

// The jump of `first` followed by `then`.
FnvJump compose(const FnvJump& first, const FnvJump& then) {
  FnvJump out;
  out.factor = then.factor * first.factor;
  for (uint32_t l = 0; l < 256; ++l) {
    const uint64_t mid = first.factor * l + first.offset[l];
    out.offset[l] = then.factor * first.offset[l] + then.offset[mid & 0xff];
  }
  return out;
}

// The four bytes of one pixel (any four-byte word, read in memory order).
FnvJump jump_of_word(const uint8_t word[4]) {
  FnvJump out;
  out.factor = kFnvPrime * kFnvPrime * kFnvPrime * kFnvPrime;
  for (uint32_t l = 0; l < 256; ++l) out.offset[l] = fnv1a_bytes(l, word, 4) - out.factor * l;
  return out;
}

// A run must reach this many words before it is jumped: shorter ones cost
// less fed byte by byte than the scan that finds them.
constexpr size_t kMinRunWords = 16;
// A word other than the cached ones gets tables only for runs this long:
// building them costs about one 800-pixel row fed byte by byte.
constexpr size_t kNewWordRunWords = 256;
// Jumps of 1, 2, 4, ... 2^(kLevels-1) words; longer runs repeat the last.
constexpr uint32_t kLevels = 17;
// Words a thread keeps tables for besides white.
constexpr size_t kCachedWords = 4;

// The jumps of 2^k copies of one word, built as far as a run has needed.
class WordRuns {
 public:
  explicit WordRuns(uint32_t word) : word_(word) {
    uint8_t bytes[4];
    std::memcpy(bytes, &word, 4);
    levels_.push_back(jump_of_word(bytes));
  }
  uint32_t word() const { return word_; }

  uint64_t skip(uint64_t h, size_t words) {
    const uint32_t top = std::min<uint32_t>(kLevels - 1, static_cast<uint32_t>(std::bit_width(words)) - 1);
    while (levels_.size() <= top) levels_.push_back(compose(levels_.back(), levels_.back()));
    const size_t top_words = size_t{1} << top;
    for (; words >= 2 * top_words; words -= top_words) h = levels_[top].apply(h);
    for (uint32_t k = top + 1; k-- > 0;)
      if (words & (size_t{1} << k)) h = levels_[k].apply(h);
    return h;
  }

 private:
  uint32_t word_;
  std::vector<FnvJump> levels_;
};

// White, the page's background, is shared by every thread; the few other
// words met in long runs are kept per thread, the oldest replaced.
class RunTables {
 public:
  WordRuns* find(uint32_t word, size_t run_words) {
    if (word == 0xffffffffu) return &white();
    for (auto& t : cached_)
      if (t->word() == word) return t.get();
    if (run_words < kNewWordRunWords) return nullptr;
    auto made = std::make_unique<WordRuns>(word);
    if (cached_.size() < kCachedWords) {
      cached_.push_back(std::move(made));
      return cached_.back().get();
    }
    cached_[next_] = std::move(made);
    WordRuns* out = cached_[next_].get();
    next_ = (next_ + 1) % kCachedWords;
    return out;
  }

 private:
  static WordRuns& white() {
    // Every level is built before the first use, so it is only read after.
    static WordRuns runs = [] {
      WordRuns r(0xffffffffu);
      (void)r.skip(0, size_t{1} << (kLevels - 1));
      return r;
    }();
    return runs;
  }
  std::vector<std::unique_ptr<WordRuns>> cached_;
  size_t next_ = 0;
};

thread_local RunTables t_run_tables;

// How many four-byte words from `p` (at most `limit`) equal the first.
size_t same_words(const uint8_t* p, size_t limit) {
  uint32_t first;
  std::memcpy(&first, p, 4);
  const uint64_t pair = uint64_t{first} << 32 | first;
  size_t n = 1;
  for (; n + 2 <= limit; n += 2) {
    uint64_t two;
    std::memcpy(&two, p + 4 * n, 8);
    if (two != pair) break;
  }
  for (; n < limit; ++n) {
    uint32_t w;
    std::memcpy(&w, p + 4 * n, 4);
    if (w != first) break;
  }
  return n;
}

}  // namespace

uint64_t capsule_fingerprint(std::span<const uint8_t> bytes) {
  return capsule_fingerprint_continue(kCapsuleFingerprintStart, bytes);
}

// Bytes are fed in blocks of kMinRunWords words; before each block a run of
// one word starting there is looked for and, when long enough, jumped.
uint64_t capsule_fingerprint_continue(uint64_t h, std::span<const uint8_t> bytes) {
  const uint8_t* p = bytes.data();
  size_t left = bytes.size();
  constexpr size_t kBlock = 4 * kMinRunWords;
  RunTables& tables = t_run_tables;
  while (left >= kBlock) {
    const size_t words = same_words(p, left / 4);
    if (words >= kMinRunWords) {
      uint32_t word;
      std::memcpy(&word, p, 4);
      if (WordRuns* runs = tables.find(word, words)) {
        h = runs->skip(h, words);
        p += 4 * words;
        left -= 4 * words;
        continue;
      }
    }
    // Whatever the scan found alike is fed too, so it is not scanned again.
    const size_t fed = std::max(kBlock, 4 * words);
    h = fnv1a_bytes(h, p, fed);
    p += fed;
    left -= fed;
  }
  return fnv1a_bytes(h, p, left);
}

uint64_t FingerprintBeside::run_end(uint64_t h) {
  const size_t words = run_words_;
  if (words == 0) return h;
  run_words_ = 0;
  if (words >= kMinRunWords) {
    if (WordRuns* runs = t_run_tables.find(run_word_, words)) return runs->skip(h, words);
  }
  uint8_t bytes[4];
  std::memcpy(bytes, &run_word_, 4);
  for (size_t i = 0; i < words; ++i) h = fnv1a_bytes(h, bytes, 4);
  return h;
}

void FingerprintBeside::bytes(const uint8_t* data, size_t size) {
  if (size == 0) return;
  end_run();
  h_ = capsule_fingerprint_continue(h_, std::span<const uint8_t>(data, size));
}

}  // namespace shot
