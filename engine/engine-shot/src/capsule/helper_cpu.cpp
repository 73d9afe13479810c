#include "capsule/helper_cpu.h"

#include <sched.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace shot {

namespace {

// Threads kept waiting at most: a capture uses two at a time, and captures
// running side by side start more, which end when these are waiting.
constexpr size_t kMaxWaitingHelpers = 4;

// Narrows the thread `tid` (0: the calling one) to `allowed` less `cpu` (all
// of `allowed` when `cpu` is outside it or alone in it).
void place_off(pid_t tid, const cpu_set_t& allowed, int cpu) {
  cpu_set_t set = allowed;
  if (cpu >= 0 && cpu < CPU_SETSIZE && CPU_ISSET(cpu, &set) && CPU_COUNT(&set) > 1) CPU_CLR(cpu, &set);
  // A refusal leaves the thread where the scheduler puts it: slower, not wrong.
  (void)sched_setaffinity(tid, sizeof set, &set);
}

struct Helper {
  std::mutex lock;
  std::condition_variable handed;
  std::function<void()> job;
  int cpu = -1;  // the CPU its first job is kept off
  // Set by the thread before it first waits, read by whoever hands it a job.
  pid_t tid = 0;
  cpu_set_t allowed{};
  bool known = false;
};

// The helper running on the calling thread, if any.
thread_local const Helper* t_helper = nullptr;

// Never destroyed: waiting helpers outlive every static.
struct Helpers {
  std::mutex lock;
  std::vector<Helper*> waiting;
};
Helpers& helpers() {
  static Helpers* const all = new Helpers;
  return *all;
}

// A new helper places itself for its first job; a waiting one is placed by
// the thread that hands it the next, before it wakes, so that it is not
// woken onto that thread's CPU to take it from the thread.
void run_helper(Helper* self) {
  self->tid = gettid();
  CPU_ZERO(&self->allowed);
  self->known = sched_getaffinity(0, sizeof self->allowed, &self->allowed) == 0;
  if (self->known) place_off(0, self->allowed, self->cpu);
  t_helper = self;
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock hold(self->lock);
      self->handed.wait(hold, [&] { return static_cast<bool>(self->job); });
      job = std::exchange(self->job, nullptr);
    }
    job();
    job = nullptr;  // what the job held goes before the thread waits again
    Helpers& all = helpers();
    std::lock_guard hold(all.lock);
    if (all.waiting.size() >= kMaxWaitingHelpers) break;
    all.waiting.push_back(self);
  }
  delete self;
}

}  // namespace

int current_cpu() { return sched_getcpu(); }

void keep_off_cpu(int cpu) {
  if (cpu < 0 || cpu >= CPU_SETSIZE) return;
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  place_off(0, allowed, cpu);
}

bool run_beside(int cpu, std::function<void()> job) {
  Helper* helper = nullptr;
  {
    Helpers& all = helpers();
    std::lock_guard hold(all.lock);
    if (!all.waiting.empty()) {
      helper = all.waiting.back();
      all.waiting.pop_back();
    }
  }
  if (helper != nullptr) {
    if (helper->known) place_off(helper->tid, helper->allowed, cpu);
    {
      std::lock_guard hold(helper->lock);
      helper->job = std::move(job);
    }
    helper->handed.notify_one();
    return true;
  }
  helper = new Helper;
  helper->job = std::move(job);
  helper->cpu = cpu;
  try {
    std::thread(run_helper, helper).detach();
  } catch (const std::system_error&) {
    delete helper;
    return false;
  }
  return true;
}

void OffCpuSeat::sit() {
  if (t_helper == nullptr || !t_helper->known) return;
  std::lock_guard hold(lock_);
  tid_ = t_helper->tid;
  allowed_ = t_helper->allowed;
  // The helped thread may have moved before the job began.
  if (helped_cpu_ != kept_off_) {
    place_off(0, allowed_, helped_cpu_);
    kept_off_ = helped_cpu_;
  }
}

void OffCpuSeat::leave() {
  std::lock_guard hold(lock_);
  tid_ = 0;
}

void OffCpuSeat::follow() {
  const int cpu = current_cpu();
  if (cpu < 0) return;
  std::lock_guard hold(lock_);
  helped_cpu_ = cpu;
  // The thread runs the job until it leaves, which waits for this lock.
  if (tid_ == 0 || cpu == kept_off_) return;
  place_off(tid_, allowed_, cpu);
  kept_off_ = cpu;
}

size_t helpers_waiting() {
  Helpers& all = helpers();
  std::lock_guard hold(all.lock);
  return all.waiting.size();
}

}  // namespace shot
