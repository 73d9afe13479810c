#pragma once
// The C library allocator's settings for a process that runs scripts.

namespace js {

// Script heaps make and drop millions of small cells whose sizes vary, with
// large vectors (lists, the collector's buffers) grown among them. glibc's
// fast bins then hold so many freed chunks that each larger request sweeps
// them all back together (malloc_consolidate), and a heap that shrinks at
// the end of a burst is trimmed and faulted in again at the next one.
// Turns the fast bins off (the per-thread cache still serves the small sizes
// first), keeps freed memory at the top of a heap up to 64 MiB before it is
// returned, and grows a heap in 64 MiB steps (address space only; pages are
// touched as used), so one command styling a large page on a fresh engine
// thread is spared hundreds of 128 KiB growth steps. Process-wide: call
// once, early, from a program's main.
void tune_allocator_for_scripts();

}  // namespace js
