#pragma once
// Heap footprint of the benchmark process: every block counts what the C heap
// really holds for it (its usable size and the chunk header), so the figures
// come close to the resident growth a parse causes. Include in one file of the
// benchmark binary only: it replaces the global operator new and delete.
// Blocks are counted only from `start` to `stop`, so the rest of the binary's
// benchmarks pay almost nothing for the meter; the figures of a measurement
// are its changes from `start` on, which counting only then keeps exact.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace heap_meter {

inline std::atomic<long> live{0}, peak{0};
inline std::atomic<bool> counting{false};

inline constexpr long kChunkHeader = 8;

inline void note_alloc(void* p) {
  if (!counting.load(std::memory_order_relaxed)) return;
  long now = live.fetch_add(static_cast<long>(malloc_usable_size(p)) + kChunkHeader) +
             static_cast<long>(malloc_usable_size(p)) + kChunkHeader;
  long seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
}
inline void note_free(void* p) {
  if (p && counting.load(std::memory_order_relaxed)) live.fetch_sub(static_cast<long>(malloc_usable_size(p)) + kChunkHeader);
}

inline void* counted_malloc(size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (p) note_alloc(p);
  return p;
}
inline void counted_free(void* p) {
  note_free(p);
  std::free(p);
}

// Starts a measurement: the peak becomes what is live now.
inline long start() {
  counting.store(true);
  long now = live.load();
  peak.store(now);
  return now;
}
// Ends counting until the next `start`.
inline void stop() { counting.store(false); }
// Bytes above `base` at the highest point since `start`.
inline long peak_above(long base) { return peak.load() - base; }

}  // namespace heap_meter

// GCC cannot see that the replaced operators pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (void* p = heap_meter::counted_malloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { heap_meter::counted_free(p); }
void operator delete[](void* p) noexcept { heap_meter::counted_free(p); }
void operator delete(void* p, std::size_t) noexcept { heap_meter::counted_free(p); }
void operator delete[](void* p, std::size_t) noexcept { heap_meter::counted_free(p); }
