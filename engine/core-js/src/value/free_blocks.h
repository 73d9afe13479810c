#pragma once
// Freed blocks of one size kept per thread for the next allocation of that
// size: the records that come and go with every call, iterator result and
// promise (scopes, heap cells, property and element lists) skip the general
// allocator.
#include <cstddef>
#include <new>

namespace js {

// Under AddressSanitizer every block goes back to the allocator, so a use of
// a freed record is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kKeepFreeBlocks = false;
#else
inline constexpr bool kKeepFreeBlocks = true;
#endif

// At most `Kept` blocks of `Size` bytes per thread, one list per `Owner`.
// The list is plain words, usable while the thread ends; the keeper's
// destructor frees them and sends later frees straight to the allocator.
template <class Owner, size_t Size, size_t Kept>
class FreeBlocks {
 public:
  static void* take() {
    if (Block* b = t_head; kKeepFreeBlocks && b) {
      t_head = b->next;
      --t_count;
      return b;
    }
    return ::operator new(Size);
  }
  static void give(void* p) {
    if (kKeepFreeBlocks && !t_keeper_gone && t_count < Kept) {
      t_keeper.armed = true;  // makes sure the keeper is constructed, so it runs at thread end
      auto* b = static_cast<Block*>(p);
      b->next = t_head;
      t_head = b;
      ++t_count;
      return;
    }
    ::operator delete(p);
  }

 private:
  static_assert(Size >= sizeof(void*));
  struct Block {
    Block* next;
  };
  struct Keeper {
    bool armed = false;
    ~Keeper() {
      t_keeper_gone = true;
      while (Block* b = t_head) {
        t_head = b->next;
        ::operator delete(b);
      }
      t_count = 0;
    }
  };
  static inline thread_local Block* t_head = nullptr;
  static inline thread_local size_t t_count = 0;
  static inline thread_local bool t_keeper_gone = false;
  static inline thread_local Keeper t_keeper;
};

}  // namespace js
