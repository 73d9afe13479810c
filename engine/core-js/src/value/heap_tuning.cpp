// glibc allocator settings for script heaps (js/heap_tuning.h).
#include "js/heap_tuning.h"

#include <malloc.h>

namespace js {

void tune_allocator_for_scripts() {
#if defined(__GLIBC__)
  mallopt(M_MXFAST, 0);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_TOP_PAD, 64 << 20);
#endif
}

}  // namespace js
