#pragma once
#include <cstddef>
#include <new>
#include <utility>

namespace js {

// Moves the entries of a hand-managed buffer [begin, end) into a fresh one
// of `capacity` entries (at least as many) and frees the old one; the three
// pointers then name the fresh buffer.
template <class T>
void grow_buffer(T*& begin, T*& end, T*& cap, size_t capacity) {
  auto* fresh = static_cast<T*>(::operator new(capacity * sizeof(T)));
  const size_t n = static_cast<size_t>(end - begin);
  for (size_t i = 0; i < n; ++i) {
    new (fresh + i) T(std::move(begin[i]));
    begin[i].~T();
  }
  ::operator delete(begin);
  begin = fresh;
  end = fresh + n;
  cap = fresh + capacity;
}

}  // namespace js
