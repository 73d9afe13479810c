/*
 * Reads environment variables, either afresh or through a process-wide map filled on first
 * request. Absence is kept too, so a variable set later stays off for env_value and env_flag.
 */
#include "base/env.h"

#include <cstdlib>
#include <map>
#include <mutex>

#include "base/utf8.h"

namespace base {

std::optional<std::string> env_value_now(const char* name) {
  const char* raw = std::getenv(name);
  if (raw == nullptr) return std::nullopt;
  std::string value(raw);
  if (!utf8_valid(value)) return std::nullopt;
  return value;
}

const std::optional<std::string>& env_value(const char* name) {
  static std::mutex lock;
  // Node-based map: references to stored values stay valid across inserts.
  static std::map<std::string, std::optional<std::string>, std::less<>> kept;
  // Covers lookup and insert; the returned reference outlives the lock because entries are never
  // changed or erased.
  std::lock_guard guard(lock);
  auto it = kept.find(std::string_view(name));
  if (it == kept.end()) it = kept.emplace(name, env_value_now(name)).first;
  return it->second;
}

bool env_flag(const char* name) { return env_value(name).has_value(); }

}  // namespace base
