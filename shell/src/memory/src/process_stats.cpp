/*
 * Measures a process and its descendants and reports memory, CPU share and a readable kind for
 * each. memory_stats refreshes the table twice, collects the tree by parent links, turns each
 * entry into a row and sorts the rows by memory. serialize() then writes the finished report as
 * JSON.
 */
#include "memory/process_stats.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "shell/json_record.h"

namespace memory {

namespace {

constexpr double kMiB = 1048576.0;

}  // namespace

std::string_view process_kind(std::string_view name, bool own) {
  if (own) return "Browser UI";
  const std::string lower = base::to_ascii_lower(name);
  auto has = [&](std::string_view s) { return lower.find(s) != std::string::npos; };
  // WebKitGTK's helpers: WebKitWebProcess, WebKitNetworkProcess, WebKitGPUProcess
  // (the kernel's short name cuts them to 15 bytes, hence the prefixes).
  if (has("webcontent") || has("webkitwebproc")) return "Page renderer";
  // The first match wins, so the order of these tests counts. A name cut to "WebKitNetworkPr"
  // still contains "webkitnetwork" once lower-cased.
  if (has("networking") || has("webkitnetwork")) return "Networking";
  if (has("gpu")) return "GPU";
  if (has("msedgewebview2")) return "Page renderer";
  return "Helper";
}

double round_tenth(double v) { return std::round(v * 10.0) / 10.0; }
float round_tenth(float v) { return std::round(v * 10.0f) / 10.0f; }

std::string ProcessMemoryReport::serialize() const {
  std::string rows = "[";
  for (size_t i = 0; i < processes.size(); ++i) {
    if (i) rows += ',';
    rows += shell::JsonRecord()
                .i64("pid", processes[i].pid)
                .string("kind", processes[i].kind)
                .f64("memoryMb", processes[i].memory_mb)
                .f32("cpuPercent", processes[i].cpu_percent)
                .finish();
  }
  rows += ']';
  return shell::JsonRecord()
      .f64("totalMb", total_mb)
      .i64("rendererCount", renderer_count)
      .raw("processes", rows)
      .finish();
}

ProcessMemoryReport memory_stats(host::ProcessTable& table, uint32_t own_pid, std::chrono::milliseconds pause,
                                 const std::function<void(std::chrono::milliseconds)>& sleep) {
  table.refresh();
  // An empty function tests false and leads to a real sleep; passing one lets the caller decide
  // how to wait.
  if (sleep) {
    sleep(pause);
  } else {
    std::this_thread::sleep_for(pause);
  }
  table.refresh();
  // Taken after the last refresh, because the map below keeps pointers into this vector.
  const std::vector<host::ProcessEntry>& all = table.processes();
  // The tree: passes over the table until one adds nothing, whatever order it lists.
  std::vector<uint32_t> order{own_pid};
  std::unordered_set<uint32_t> tree{own_pid};
  // With own_pid 10 and a table listing 30 (parent 20) before 20 (parent 10), the first pass adds
  // 20, the second 30, and the third nothing, which ends the loop. A pid already in the set is not
  // added again, so even a cycle of parents cannot keep it running.
  for (bool added = true; added;) {
    added = false;
    for (const host::ProcessEntry& p : all)
      if (p.parent && tree.contains(*p.parent) && tree.insert(p.pid).second) {
        order.push_back(p.pid);
        added = true;
      }
  }
  std::unordered_map<uint32_t, const host::ProcessEntry*> by_pid;
  for (const host::ProcessEntry& p : all) by_pid.emplace(p.pid, &p);
  ProcessMemoryReport report;
  double total = 0;
  for (uint32_t pid : order) {
    auto it = by_pid.find(pid);
    // own_pid starts the list without being looked up, so it may have no entry in the table and
    // then gets no row.
    if (it == by_pid.end()) continue;
    const host::ProcessEntry& p = *it->second;
    // The name serves only to choose the kind and is not reported itself.
    const std::string name = base::utf8_valid(p.name) ? p.name : base::utf32_to_utf8(base::utf8_to_utf32(p.name));
    ProcessMemory row;
    row.pid = pid;
    row.kind = std::string(process_kind(name, pid == own_pid));
    const double mb = static_cast<double>(p.working_set) / kMiB;
    row.memory_mb = round_tenth(mb);
    row.cpu_percent = round_tenth(p.cpu_percent);
    if (row.kind == "Page renderer") ++report.renderer_count;
    // Sums the unrounded sizes: three processes of 0.04 each show as 0.0, yet the total of 0.12 is
    // reported as 0.1.
    total += mb;
    report.processes.push_back(std::move(row));
  }
  // Compares the rounded sizes. Equal rows keep the order in which the tree was walked, so the
  // browser's own process comes first among its equals.
  std::stable_sort(report.processes.begin(), report.processes.end(),
                   [](const ProcessMemory& a, const ProcessMemory& b) { return a.memory_mb > b.memory_mb; });
  report.total_mb = round_tenth(total);
  return report;
}

std::string tab_memory() { return "[]"; }

}  // namespace memory
