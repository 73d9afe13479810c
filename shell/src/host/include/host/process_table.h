#pragma once
// The operating system's process table, read on request.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct ProcessEntry {
  uint32_t pid = 0;
  std::optional<uint32_t> parent;
  std::string name;  // the executable's file name as the system gives it
  uint64_t working_set = 0;  // resident bytes
  // CPU time used since the previous refresh, in percent of one processor
  // (0 for a process the previous refresh did not see).
  float cpu_percent = 0;
};

class ProcessTable {
 public:
  virtual ~ProcessTable() = default;
  // Reads every process afresh; those that have ended are dropped.
  virtual void refresh() = 0;
  virtual const std::vector<ProcessEntry>& processes() const = 0;
};

// The table read from procfs (`root` is normally "/proc").
std::unique_ptr<ProcessTable> make_proc_process_table(std::filesystem::path root = "/proc");

uint32_t current_process_id();

}  // namespace host
