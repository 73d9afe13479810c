#pragma once
// The pixel fingerprint fed beside another pass over the same bytes, a
// 64-byte block at a time in sixteen four-byte steps (see
// security/sha256_beside.h), with runs of one repeated pixel jumped over as
// capsule_fingerprint_continue does: a run is counted block by block and
// jumped where it ends, the words of a block outside runs are fed a byte at a
// time. The value is that of feeding every byte in order.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace shot {

class FingerprintBeside {
 public:
  explicit FingerprintBeside(uint64_t h) : h_(h) {}

  // What the steps of the blocks change, a value the caller keeps in
  // registers: the hash and the words of the current block to feed.
  struct Steps {
    FingerprintBeside* of;
    uint64_t h;
    int lo = 0, hi = 0;

    // The i-th four bytes of a 64-byte block, i = 0 … 15, blocks in order.
    void operator()(const uint8_t* block, int i) {
      if (i == 0) of->start_block(*this, block);
      if (i >= lo && i < hi) h = feed_word(h, block + 4 * i);
    }
  };
  Steps steps() { return Steps{this, h_}; }
  void take(const Steps& steps) { h_ = steps.h; }

  // Bytes outside whole blocks, in order with the blocks.
  void bytes(const uint8_t* data, size_t size);
  // The fingerprint of everything fed.
  uint64_t value() {
    end_run();
    return h_;
  }

 private:
  static constexpr uint64_t kFnvPrime = 0x100000001b3ull;
  // Trailing words that start a run: fewer are fed with the block, as a run
  // that ends soon costs more counted than fed.
  static constexpr int kMinTrailWords = 4;

  static uint64_t feed_word(uint64_t h, const uint8_t* p) {
    h = (h ^ p[0]) * kFnvPrime;
    h = (h ^ p[1]) * kFnvPrime;
    h = (h ^ p[2]) * kFnvPrime;
    return (h ^ p[3]) * kFnvPrime;
  }

  // Bit k set where the block's word k is `word`.
  static uint32_t words_equal(const uint8_t* block, uint32_t word) {
    uint32_t mask = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(word));
    for (int k = 0; k < 4; ++k) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * k));
      mask |= static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(v, four)))) << (4 * k);
    }
#else
    for (uint32_t k = 0; k < 16; ++k) {
      uint32_t w;
      std::memcpy(&w, block + 4 * k, 4);
      mask |= static_cast<uint32_t>(w == word) << k;
    }
#endif
    return mask;
  }

  // Joins the block's leading words to the run under way, ends that run and
  // starts one from the block's trailing words when there are enough of
  // them; the words between are fed a byte at a time.
  void start_block(Steps& steps, const uint8_t* block) {
    const uint32_t in_run = run_words_ > 0 ? words_equal(block, run_word_) : 0;
    if (in_run == 0xffff) {
      run_words_ += 16;
      steps.lo = steps.hi = 0;
      return;
    }
    const int lead = std::countr_one(in_run);
    if (run_words_ > 0) {
      run_words_ += static_cast<size_t>(lead);
      steps.h = run_end(steps.h);
    }
    uint32_t last;
    std::memcpy(&last, block + 60, 4);
    int trail = std::min(16 - lead, std::countl_one(words_equal(block, last) << 16));
    if (trail < kMinTrailWords) trail = 0;
    steps.lo = lead;
    steps.hi = 16 - trail;
    run_word_ = last;
    run_words_ = static_cast<size_t>(trail);
  }
  // `h` with the counted run fed, jumped over where it is long enough.
  uint64_t run_end(uint64_t h);
  void end_run() { h_ = run_end(h_); }

  uint64_t h_;
  uint32_t run_word_ = 0;
  size_t run_words_ = 0;  // counted, not yet fed
};

}  // namespace shot
