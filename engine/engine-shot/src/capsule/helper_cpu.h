#pragma once
// Where a capture's helper threads run: beside the thread that renders, not
// on its CPU. On a machine with every CPU busy a new or woken thread tends to
// stay on the CPU of the thread that made or woke it, and there it takes its
// time from the raster it was meant to run beside. The threads are kept
// waiting between captures, so a capture starts none of its own as a rule.
#include <sched.h>
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <mutex>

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

// Keeps a job's helper thread off the CPU of the thread it helps while that
// thread moves: the scheduler may move the helped thread between the job's
// start and its work, onto the one CPU the helper was left, and the helper
// then waits for the very thread it was to run beside. Shared by the job and
// the helped thread; the job sits before it works and leaves before it ends.
class OffCpuSeat {
 public:
  // `cpu`: the CPU the job was handed to run_beside with.
  explicit OffCpuSeat(int cpu) : helped_cpu_(cpu), kept_off_(cpu) {}

  // From the job: its thread may be moved from now on, until `leave`.
  void sit();
  void leave();
  // From the helped thread: moves the job's thread off the CPU this thread
  // runs on now when that is not the one it was kept off; a system call only
  // when the helped thread has moved.
  void follow();

  // Sits for its lifetime.
  class Sitting {
   public:
    explicit Sitting(OffCpuSeat& seat) : seat_(seat) { seat_.sit(); }
    ~Sitting() { seat_.leave(); }
    Sitting(const Sitting&) = delete;
    Sitting& operator=(const Sitting&) = delete;

   private:
    OffCpuSeat& seat_;
  };

 private:
  std::mutex lock_;
  int helped_cpu_;  // where the helped thread was last seen
  int kept_off_;    // the CPU the job's thread is kept off
  // The sitting job's thread (0 when none sits) and the CPUs it was made with.
  pid_t tid_ = 0;
  cpu_set_t allowed_{};
};

}  // namespace shot
