// Hints to the kernel about how a large buffer will be used.
#pragma once

#include <cstddef>

namespace base {

// Asks for transparent huge pages behind the whole 2 MiB pages inside
// [p, p + size), before they are first written: filling a fresh 64 MiB output
// then takes 32 page faults instead of 16,384. Only buffers of at least
// `kHugePageAdviceMin` bytes are advised; a refusal by the kernel is harmless.
inline constexpr size_t kHugePageAdviceMin = size_t{4} << 20;
void advise_huge_pages(const void* p, size_t size);

// Maps the whole pages inside [p, p + size) writable in one request, before
// they are first written: a buffer that is filled at once then costs one
// system call instead of a page fault per 4 KiB. Where the kernel cannot, the
// pages fault in on first write as usual.
void prefault_for_writing(const void* p, size_t size);

}  // namespace base
