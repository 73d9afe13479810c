#pragma once
// The browser's own process and its descendants measured: memory and CPU.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/process_table.h"

namespace memory {

struct ProcessMemory {
  uint32_t pid = 0;
  std::string kind;
  double memory_mb = 0;
  float cpu_percent = 0;
};

struct ProcessMemoryReport {
  double total_mb = 0;
  uint32_t renderer_count = 0;
  std::vector<ProcessMemory> processes;  // largest memoryMb first

  // {"totalMb","rendererCount","processes":[{"pid","kind","memoryMb","cpuPercent"}]}.
  std::string serialize() const;
};

// "Browser UI" for the browser's own process; else by the lower-cased name:
// "Page renderer" (WebKit's web process, "webcontent", "msedgewebview2"),
// "Networking" (WebKit's network process, "networking"), "GPU", or "Helper".
std::string_view process_kind(std::string_view name, bool own);

// Rounds to one decimal, halves away from zero.
double round_tenth(double v);
float round_tenth(float v);

// Two refreshes of `table` `pause` apart (`sleep` waits), then the rows of
// `own_pid` and every process descended from it.
ProcessMemoryReport memory_stats(host::ProcessTable& table, uint32_t own_pid,
                                 std::chrono::milliseconds pause = std::chrono::milliseconds(200),
                                 const std::function<void(std::chrono::milliseconds)>& sleep = {});

// The per-tab rows: none are measured, so always "[]".
std::string tab_memory();

}  // namespace memory
