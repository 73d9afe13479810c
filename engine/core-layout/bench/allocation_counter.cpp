// Replaces the global operator new of the benchmark binary to count the bytes
// asked for on each thread; the memory itself comes from malloc as before.
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local std::uint64_t counted_allocation_bytes = 0;

void* counted_allocation(std::size_t size) {
  counted_allocation_bytes += size;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

}  // namespace

namespace layout_bench {

std::uint64_t bytes_allocated_on_thread() { return counted_allocation_bytes; }

}  // namespace layout_bench

void* operator new(std::size_t size) { return counted_allocation(size); }
void* operator new[](std::size_t size) { return counted_allocation(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
