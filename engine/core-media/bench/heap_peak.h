#pragma once
// The most heap memory a piece of code held at once, for the memory figures
// of the decoder benchmarks. This engine's decoders allocate through
// operator new, which the benchmark binary counts (heap_peak.cpp); a peer's
// allocations are counted through the allocator hooks it offers.
#include <cstddef>

namespace media_bench {

class HeapPeak {
 public:
  HeapPeak();   // starts counting from zero
  ~HeapPeak();  // stops counting
  // The most bytes held at once since the start, beyond what was held then.
  size_t peak() const;

  // For peers' allocator hooks: a block of `bytes` taken or given back.
  static void note_alloc(size_t bytes);
  static void note_free(size_t bytes);
};

}  // namespace media_bench
