#pragma once
// The content blocker's status as the shields panel reads it: the switch,
// the rule counts of the last build, the counters and the newest blocked
// requests. Its keys are written in snake case.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

struct BlockedEntry {
  std::string url;
  std::string rule;
  std::string type;
};

struct ShieldsStatus {
  bool enabled = false;
  uint64_t network_rules = 0;
  uint64_t hiding_rules = 0;
  uint64_t lists = 0;
  uint64_t blocked = 0;
  uint64_t allowed = 0;
  std::vector<BlockedEntry> recent;  // newest first

  std::string to_json() const;
};

inline constexpr size_t kRecentBlocks = 50;

// The newest kRecentBlocks entries of a log kept oldest first, newest first.
template <class Entry>
std::vector<BlockedEntry> newest_blocks(std::span<const Entry> log) {
  const size_t n = log.size() < kRecentBlocks ? log.size() : kRecentBlocks;
  std::vector<BlockedEntry> out;
  out.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    const Entry& e = log[log.size() - 1 - i];
    out.push_back({std::string(e.url), std::string(e.rule), std::string(e.type)});
  }
  return out;
}

}  // namespace shell
