#include "capsule/helper_cpu.h"

#include <sched.h>

namespace shot {

int current_cpu() { return sched_getcpu(); }

void keep_off_cpu(int cpu) {
  if (cpu < 0 || cpu >= CPU_SETSIZE) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (!CPU_ISSET(cpu, &allowed) || CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(cpu, &allowed);
  // A refusal leaves the thread where the scheduler puts it: slower, not wrong.
  (void)sched_setaffinity(0, sizeof allowed, &allowed);
}

}  // namespace shot
