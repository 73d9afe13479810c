// The procfs process table against ps(1) and a child that spins.
#include <gtest/gtest.h>
#include <signal.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

#include "host/process_table.h"

namespace {

using namespace std::chrono_literals;

// A child process spinning on `threads` threads until killed.
pid_t spawn_spinner(int threads) {
  // The parent gets the child's pid, or -1 when fork fails, which callers rule out with ASSERT_GT
  // before they use it.
  const pid_t pid = fork();
  if (pid == 0) {
    // Atomic loads keep the empty loops from being treated as loops that must end, which a
    // compiler may assume of a plain variable.
    std::atomic<bool> forever{true};
    std::vector<std::thread> t;
    // Counting starts at 1 because the child's first thread spins too: with threads = 2 one more
    // is created.
    for (int i = 1; i < threads; ++i)
      t.emplace_back([&] {
        while (forever.load(std::memory_order_relaxed)) {
        }
      });
    while (forever.load(std::memory_order_relaxed)) {
    }
    _exit(0);
  }
  return pid;
}

// SIGKILL cannot be caught, and waitpid reaps the child, so no zombie keeps its pid listed in
// /proc when this returns.
void stop_child(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

std::map<uint32_t, uint64_t> ps_children_rss_kib() {
  std::map<uint32_t, uint64_t> out;
  // The "=" after each column drops the header line, so the first fscanf already meets numbers.
  const std::string cmd = "ps -o pid=,rss= --ppid " + std::to_string(getpid());
  FILE* p = popen(cmd.c_str(), "r");
  // An empty map here makes the caller's contains check fail instead of passing unnoticed.
  if (!p) return out;
  unsigned pid = 0;
  unsigned long long rss = 0;
  while (std::fscanf(p, "%u %llu", &pid, &rss) == 2) out[pid] = rss;
  pclose(p);
  return out;
}

TEST(ProcessTable, SeesTheProcessAndItsChildrenAsPsDoes) {
  const pid_t child = spawn_spinner(1);
  ASSERT_GT(child, 0);
  std::this_thread::sleep_for(100ms);
  auto table = host::make_proc_process_table();
  table->refresh();
  const auto ps = ps_children_rss_kib();
  const host::ProcessEntry* own = nullptr;
  const host::ProcessEntry* kid = nullptr;
  for (const auto& p : table->processes()) {
    if (p.pid == host::current_process_id()) own = &p;
    if (p.pid == static_cast<uint32_t>(child)) kid = &p;
  }
  // The child is stopped before the assertions below, since a failing ASSERT leaves the test at
  // once and would let it spin on.
  stop_child(child);
  ASSERT_TRUE(own);
  ASSERT_TRUE(kid);
  EXPECT_EQ(kid->parent, host::current_process_id());
  // At 17 characters this is longer than the 15 that /proc/PID/comm keeps, so a name taken from
  // there alone would not match.
  EXPECT_EQ(own->name, "ombrix_host_tests");
  ASSERT_TRUE(ps.contains(static_cast<uint32_t>(child)));
  // Within one page of what ps reads from the same counters.
  const int64_t ours = static_cast<int64_t>(kid->working_set / 1024);
  const int64_t theirs = static_cast<int64_t>(ps.at(static_cast<uint32_t>(child)));
  // With 4096-byte pages the allowance is 4 + 64 = 68 KiB.
  EXPECT_LE(std::abs(ours - theirs), static_cast<int64_t>(sysconf(_SC_PAGESIZE) / 1024) + 64);
}

// The child's own CPU clock over the same wall time is the independent
// measure: a child on two spinning threads comes to about 200 on an idle
// machine with three or more processors, less when others take their share.
TEST(ProcessTable, CpuOfAChildSpinningOnTwoThreadsIsAboutTwoHundred) {
  if (sysconf(_SC_NPROCESSORS_ONLN) < 3) GTEST_SKIP() << "needs three processors";
  const pid_t child = spawn_spinner(2);
  ASSERT_GT(child, 0);
  clockid_t child_clock;
  // This clock adds up the CPU time of all the child's threads.
  ASSERT_EQ(clock_getcpuclockid(child, &child_clock), 0);
  auto cpu_seconds = [&] {
    timespec t{};
    clock_gettime(child_clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  };
  std::this_thread::sleep_for(100ms);
  auto table = host::make_proc_process_table();
  table->refresh();
  // Each clock reading directly follows a refresh, so both measures span nearly the same second.
  const double cpu0 = cpu_seconds();
  const auto wall0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(1000ms);
  table->refresh();
  const double cpu1 = cpu_seconds();
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  // Stays at -1 when the child is not in the table, far from the expected value.
  float cpu = -1;
  for (const auto& p : table->processes())
    if (p.pid == static_cast<uint32_t>(child)) cpu = p.cpu_percent;
  stop_child(child);
  // For example, 1.9 CPU seconds over 1.0 second of wall time gives 190.
  const double expected = (cpu1 - cpu0) / wall * 100.0;
  EXPECT_NEAR(cpu, expected, 20.0) << "own clock " << expected;
  EXPECT_LT(cpu, 215.0f);
  // The lower bound counts only when the child really got more than 1.8 processors, so a busy
  // machine does not fail it.
  if (expected > 180.0) {
    EXPECT_GT(cpu, 170.0f);
  }
}

TEST(ProcessTable, EndedProcessesAreDropped) {
  const pid_t child = spawn_spinner(1);
  auto table = host::make_proc_process_table();
  table->refresh();
  stop_child(child);
  table->refresh();
  for (const auto& p : table->processes()) EXPECT_NE(p.pid, static_cast<uint32_t>(child));
}

}  // namespace
