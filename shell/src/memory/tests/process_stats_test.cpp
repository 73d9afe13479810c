// The process statistics over a scripted table and over the real one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <thread>

#include "memory/process_stats.h"

namespace {

using namespace std::chrono_literals;

// Hands back the same rows on each call and counts refreshes, so a test can tell how often the
// statistics sample the table without depending on real processes.
class ScriptedTable : public host::ProcessTable {
 public:
  explicit ScriptedTable(std::vector<host::ProcessEntry> rows) : rows_(std::move(rows)) {}
  void refresh() override { ++refreshes; }
  const std::vector<host::ProcessEntry>& processes() const override { return rows_; }
  int refreshes = 0;

 private:
  std::vector<host::ProcessEntry> rows_;
};

constexpr uint64_t kMiB = 1048576;

TEST(ProcessStats, Kinds) {
  struct Case {
    const char* name;
    bool own;
    const char* kind;
  };
  // "WebKitWebProces" is the name cut to 15 characters, the most Linux keeps in a process's comm.
  // "SomeGPU-networking" holds both markers and must come out as Networking. In the last row the
  // own flag outranks a name that would otherwise mean a renderer.
  const Case cases[] = {
      {"WebKitWebProcess", false, "Page renderer"},  {"WebKitWebProces", false, "Page renderer"},
      {"WebKitNetworkProcess", false, "Networking"}, {"WebKitGPUProcess", false, "GPU"},
      {"msedgewebview2.exe", false, "Page renderer"}, {"SomeGPU-networking", false, "Networking"},
      {"WebContent", false, "Page renderer"},         {"sh", false, "Helper"},
      {"WebKitWebProcess", true, "Browser UI"},
  };
  for (const Case& c : cases) EXPECT_EQ(memory::process_kind(c.name, c.own), c.kind) << c.name;
}

TEST(ProcessStats, TreeRowsRoundingAndOrder) {
  // The grandchild is listed before its parent; 40's parent has ended; 50 is not ours.
  ScriptedTable table({
      {30, 20, "WebKitWebProcess", 150 * kMiB + kMiB / 20 + 1, 12.34f},
      {10, 1, "ombrix", 100 * kMiB + kMiB / 20 + 1, 1.25f},
      {20, 10, "WebKitNetworkProcess", 3 * kMiB + kMiB / 20 + 1, 0},
      {40, 99, "WebKitWebProcess", 500 * kMiB, 0},
      {50, 1, "other", 900 * kMiB, 0},
      {60, 10, "WebKitWebProcess", 150 * kMiB + kMiB / 20 + 1, 205.55f},
  });
  std::chrono::milliseconds slept{0};
  auto report = memory::memory_stats(table, 10, 200ms, [&](std::chrono::milliseconds d) { slept = d; });
  // The table is read twice with the injected sleep between the reads; the lambda records the wait
  // instead of spending it.
  EXPECT_EQ(table.refreshes, 2);
  EXPECT_EQ(slept, 200ms);
  // 30 and 60 count. 40 has a renderer's name too, but its parent 99 is not in the table, so no
  // chain leads from it to 10.
  EXPECT_EQ(report.renderer_count, 2u);
  ASSERT_EQ(report.processes.size(), 4u);
  // kMiB / 20 is cut to 52428 bytes, just under 0.05 MiB. The added byte lifts each size just over
  // the half step, so 150.05 becomes 150.1.
  EXPECT_EQ(report.processes[0].memory_mb, 150.1);  // 150.05 rounds half away from zero
  // Rows come largest first: 30 and 60 at 150.1, then 10 at 100.1, then 20 at 3.1.
  EXPECT_EQ(report.processes[2].pid, 10u);
  EXPECT_EQ(report.processes[2].kind, "Browser UI");
  EXPECT_EQ(report.processes[3].kind, "Networking");
  // Rounded once from the unrounded sum: 403.2 here, 403.4 from the rounded rows.
  EXPECT_EQ(report.total_mb, 403.2);
  const std::string json = report.serialize();
  // The prefix stops before the first pid because 30 and 60 use equal memory, and the test leaves
  // open which of them leads.
  EXPECT_TRUE(json.starts_with(R"({"totalMb":403.2,"rendererCount":2,"processes":[{"pid":)")) << json;
  EXPECT_NE(json.find(R"({"pid":10,"kind":"Browser UI","memoryMb":100.1,"cpuPercent":1.3})"), std::string::npos)
      << json;
  EXPECT_EQ(memory::tab_memory(), "[]");
}

TEST(ProcessStats, AloneIsOneBrowserRow) {
  ScriptedTable table({{7, 1, "ombrix", 64 * kMiB, 0}});
  auto report = memory::memory_stats(table, 7, 0ms);
  ASSERT_EQ(report.processes.size(), 1u);
  EXPECT_EQ(report.processes[0].kind, "Browser UI");
  EXPECT_EQ(report.renderer_count, 0u);
  EXPECT_EQ(report.total_mb, report.processes[0].memory_mb);
}

TEST(ProcessStats, RealChildrenMatchPs) {
  const pid_t child = fork();
  if (child == 0) {
    for (;;) pause();
  }
  ASSERT_GT(child, 0);
  // Gives the child time to settle in pause(), so that both readings see the same resident size.
  std::this_thread::sleep_for(100ms);
  auto table = host::make_proc_process_table();
  auto report = memory::memory_stats(*table, host::current_process_id());
  std::map<uint32_t, double> ps;
  // ps reports rss in KiB, hence the division by 1024 below. The shell that popen starts is a
  // child of this process as well, so the map may hold more than the forked pid.
  FILE* p = popen(("ps -o pid=,rss=,comm= --ppid " + std::to_string(getpid())).c_str(), "r");
  unsigned pid = 0;
  unsigned long long rss = 0;
  char comm[64];
  while (p && std::fscanf(p, "%u %llu %63s", &pid, &rss, comm) == 3) ps[pid] = static_cast<double>(rss) / 1024.0;
  if (p) pclose(p);
  // The child is ended and reaped before the checks, since a failing ASSERT returns from the test
  // at once.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  bool seen = false;
  for (const memory::ProcessMemory& row : report.processes) {
    if (row.pid != static_cast<uint32_t>(child)) continue;
    seen = true;
    EXPECT_EQ(row.kind, "Helper");
    ASSERT_TRUE(ps.contains(row.pid));
    // One page plus the rounding to a tenth.
    EXPECT_NEAR(row.memory_mb, ps[row.pid], 0.05 + static_cast<double>(sysconf(_SC_PAGESIZE)) / kMiB + 0.01);
  }
  // Without this the test would pass even if the report had no row for the child.
  EXPECT_TRUE(seen);
}

}  // namespace
