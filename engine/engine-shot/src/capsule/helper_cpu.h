#pragma once
// Where a capture's helper threads run: beside the thread that renders, not
// on its CPU. On a machine with every CPU busy a new or woken thread tends to
// stay on the CPU of the thread that made or woke it, and there it takes its
// time from the raster it was meant to run beside. The threads are kept
// waiting between captures, so a capture starts none of its own as a rule.
#include <cstddef>
#include <functional>

namespace shot {

// The CPU the calling thread runs on now, or -1 when the system does not say.
int current_cpu();

// Lets the calling thread run on every CPU it may use but `cpu`; nothing
// changes when `cpu` is -1 or the only one allowed.
void keep_off_cpu(int cpu);

// Runs `job` on a helper thread kept off `cpu` (as keep_off_cpu says, from
// the CPUs the thread was made with, whatever an earlier job was kept off):
// one left waiting by an earlier job, else a new one. False, with `job` not
// run, when no thread could be had.
bool run_beside(int cpu, std::function<void()> job);

// Helper threads waiting for a job now.
size_t helpers_waiting();

}  // namespace shot
