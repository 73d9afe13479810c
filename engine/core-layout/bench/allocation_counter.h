#pragma once
// The bytes this thread has asked operator new for since it started: the
// layout benchmarks report it per iteration, since fresh memory (and its page
// faults) is a large part of laying out a long page.
#include <cstdint>

namespace layout_bench {

std::uint64_t bytes_allocated_on_thread();

}  // namespace layout_bench
