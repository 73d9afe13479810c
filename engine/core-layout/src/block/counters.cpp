// The per-thread counter store (CSS Lists 3 §4.4 counter scopes, simplified:
// a reset pushes, the end of the element that reset it pops).
#include "layout/counters.h"

#include <charconv>
#include <unordered_map>

#include "base/hash.h"
#include "base/numeric.h"
#include "base/thread_cell.h"
#include "base/unicode.h"
#include "base/utf8.h"

namespace layout {

namespace {

using CounterStore = std::unordered_map<std::string, std::vector<std::int32_t>, base::RandomHash, base::StringEq>;
// Each name maps to a stack of values with the innermost counter last. A popped stack may stay in
// the map empty, so readers check for that as well as for a missing name.
thread_local base::ThreadCell<CounterStore> counter_store;

// The whole token must be a number: "-3" and "+3" parse, "3px" and a lone sign do not, nor does a
// value beyond 32 bits. The plus is removed because from_chars accepts only a minus.
std::optional<std::int32_t> parse_i32(std::string_view t) {
  std::string_view digits = t;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  for (char c : digits)
    if (c < '0' || c > '9') return std::nullopt;
  if (!t.empty() && t[0] == '+') t.remove_prefix(1);
  std::int32_t v = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// Here `at` is where the character just read begins and `pos` where the next one does. Runs of
// white space yield no empty tokens, and the tokens are views into `value`.
std::vector<std::string_view> white_space_tokens(std::string_view value) {
  std::vector<std::string_view> tokens;
  size_t pos = 0, start = 0;
  while (pos < value.size()) {
    size_t at = pos;
    char32_t c = base::utf8_next(value, pos);
    if (base::is_white_space(c)) {
      if (at > start) tokens.push_back(value.substr(start, at - start));
      start = pos;
    }
  }
  if (value.size() > start) tokens.push_back(value.substr(start));
  return tokens;
}

}  // namespace

// A number belongs to the name before it; a name without one takes the default. With default 1, "a
// 2 b" gives a = 2 and b = 1.
std::vector<CounterEntry> parse_counter_list(std::string_view value, std::int32_t default_value) {
  std::vector<std::string_view> tokens = white_space_tokens(value);
  std::vector<CounterEntry> entries;
  for (size_t i = 0; i < tokens.size();) {
    CounterEntry e{std::string(tokens[i]), default_value};
    if (i + 1 < tokens.size())
      if (auto v = parse_i32(tokens[i + 1])) {
        e.value = *v;
        i += 2;
        entries.push_back(std::move(e));
        continue;
      }
    i += 1;
    entries.push_back(std::move(e));
  }
  return entries;
}

// Resets come before increments, so an element doing both changes its own new counter: reset "c 5"
// with increment "c 2" leaves 7. The caller must hand the returned names to leave_counter_scope.
std::vector<std::string> apply_counters(std::optional<std::string_view> reset,
                                        std::optional<std::string_view> increment) {
  std::vector<std::string> scope;
  auto store = counter_store.borrow_mut();
  if (reset)
    for (CounterEntry& e : parse_counter_list(*reset, 0)) {
      (*store)[e.name].push_back(e.value);
      scope.push_back(std::move(e.name));
    }
  if (increment)
    for (const CounterEntry& e : parse_counter_list(*increment, 1)) {
      auto& stack = (*store)[e.name];
      // An increment with no open counter starts one at 0. Its name is not added to `scope`, so
      // leaving the element does not pop it.
      if (stack.empty()) stack.push_back(0);
      stack.back() = base::wrapping_add(stack.back(), e.value);
    }
  return scope;
}

// A name reset twice by one element is listed twice and popped twice, matching its pushes.
void leave_counter_scope(const std::vector<std::string>& scope) {
  auto store = counter_store.borrow_mut();
  for (const std::string& name : scope) {
    auto it = store->find(name);
    if (it != store->end() && !it->second.empty()) it->second.pop_back();
  }
}

void clear_counters() { counter_store.borrow_mut()->clear(); }

std::int32_t counter_value(std::string_view name) {
  auto store = counter_store.borrow();
  auto it = store->find(name);
  return it == store->end() || it->second.empty() ? 0 : it->second.back();
}

// The values run from the outermost counter to the innermost.
std::vector<std::int32_t> counter_values(std::string_view name) {
  auto store = counter_store.borrow();
  auto it = store->find(name);
  return it == store->end() ? std::vector<std::int32_t>{} : it->second;
}

}  // namespace layout
