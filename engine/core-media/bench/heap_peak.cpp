#include "heap_peak.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace media_bench {
namespace {

// One benchmark thread: plain counters are enough.
bool heap_counting = false;
long long heap_held = 0, heap_peak_held = 0;

}  // namespace

HeapPeak::HeapPeak() {
  heap_held = heap_peak_held = 0;
  heap_counting = true;
}
HeapPeak::~HeapPeak() { heap_counting = false; }
size_t HeapPeak::peak() const { return static_cast<size_t>(heap_peak_held); }

void HeapPeak::note_alloc(size_t bytes) {
  if (!heap_counting) return;
  heap_held += static_cast<long long>(bytes);
  if (heap_held > heap_peak_held) heap_peak_held = heap_held;
}
void HeapPeak::note_free(size_t bytes) {
  if (heap_counting) heap_held -= static_cast<long long>(bytes);
}

}  // namespace media_bench

// The replacements pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Blocks freed while counting that were taken before it only lower the
// count, so a peak is never overstated.
void* operator new(std::size_t n) {
  void* p = std::malloc(n == 0 ? 1 : n);
  if (p == nullptr) throw std::bad_alloc();
  media_bench::HeapPeak::note_alloc(malloc_usable_size(p));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  media_bench::HeapPeak::note_free(malloc_usable_size(p));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
