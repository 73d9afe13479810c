#pragma once
// The per-thread network log behind the DevTools network view: one event per
// request, at most 600 per thread, off until the thread switches it on.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net::netlog {

inline constexpr size_t kNetlogCap = 600;

struct NetlogEvent {
  std::string method;
  std::string url;
  uint16_t status = 0;        // 0 when the request failed
  uint64_t bytes = 0;         // the decoded body's length
  std::string content_type;   // the first Content-Type value, shown as "type"
  double ms = 0;              // 0 for cache hits
  bool cached = false;
  std::optional<std::string> error;
  uint64_t seq = 0;
};

// A request under way, made only while the thread's log is on.
struct NetlogPending {
  std::string method;
  std::string url;
  std::chrono::steady_clock::time_point start;
};

struct NetlogSummary {
  uint64_t requests = 0;
  uint64_t bytes = 0;
  double ms = 0;
  uint64_t cached = 0;
};

std::optional<NetlogPending> begin(std::string_view method, std::string_view url);
void finish_ok(NetlogPending pending, uint16_t status, uint64_t body_length, std::string_view content_type);
void finish(NetlogPending pending, std::string_view error);
void record_cached(std::string_view method, std::string_view url, uint64_t body_length, std::string_view content_type);

// Switching on or off also empties the log and restarts `seq` at 0.
void set_enabled(bool enabled);
bool enabled();
// Appends an event another thread logged (a worker fetching for this one),
// with this log's next `seq`; nothing while the log is off.
void record(NetlogEvent event);
// Empties the log; `seq` keeps counting.
void clear();
uint64_t dropped();
std::vector<NetlogEvent> events();
NetlogSummary summary();

}  // namespace net::netlog
