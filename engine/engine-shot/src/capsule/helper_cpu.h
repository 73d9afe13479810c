#pragma once
// Where a capture's helper threads run: beside the thread that renders, not
// on its CPU. On a machine with every CPU busy a new or woken thread tends to
// stay on the CPU of the thread that made or woke it, and there it takes its
// time from the raster it was meant to run beside.
namespace shot {

// The CPU the calling thread runs on now, or -1 when the system does not say.
int current_cpu();

// Lets the calling thread run on every CPU it may use but `cpu`; nothing
// changes when `cpu` is -1 or the only one allowed.
void keep_off_cpu(int cpu);

}  // namespace shot
