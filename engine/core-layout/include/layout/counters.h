#pragma once
// CSS counters (CSS Lists 3 §4): the per-thread store of counter stacks that
// box generation fills in document order and generated content reads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

struct CounterEntry {
  std::string name;
  std::int32_t value = 0;
  friend bool operator==(const CounterEntry&, const CounterEntry&) = default;
};

std::vector<CounterEntry> parse_counter_list(std::string_view value, std::int32_t default_value);
// Resets push, increments add (wrapping); returns the names reset, in order.
std::vector<std::string> apply_counters(std::optional<std::string_view> reset,
                                        std::optional<std::string_view> increment);
// Pops one value of each name reset by the scope.
void leave_counter_scope(const std::vector<std::string>& scope);
void clear_counters();
// The innermost value, 0 when the counter is absent or empty.
std::int32_t counter_value(std::string_view name);
// Every value, outermost first.
std::vector<std::int32_t> counter_values(std::string_view name);

}  // namespace layout
