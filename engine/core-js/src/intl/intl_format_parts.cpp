// formatToParts of DateTimeFormat (ECMA-402 §11.3.4): the text format gives, cut into typed parts. The one locale's
// texts put a date's numbers in month, day, year order and a time's in hour,
// minute, second order, so each run of digits takes the next type of its
// half; words are a weekday, a month or the day period.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/builtins.h"
#include "js/intl.h"

namespace js {

namespace {

using Parts = std::vector<std::pair<std::string_view, std::string>>;

Value parts_array(const Parts& parts) {
  std::vector<Value> items;
  items.reserve(parts.size());
  for (const auto& [type, value] : parts)
    items.push_back(Value::object_from_plain_pairs(
        {{"type", Value::from_string(std::string(type))}, {"value", Value::from_string(value)}}));
  return Value::new_array(std::move(items));
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Runs of digits, of letters, and of anything else, in order.
std::vector<std::string> runs_of(std::string_view text) {
  std::vector<std::string> out;
  auto kind = [](char c) { return is_digit(c) ? 0 : is_letter(c) ? 1 : 2; };
  for (size_t i = 0; i < text.size();) {
    size_t j = i + 1;
    while (j < text.size() && kind(text[j]) == kind(text[i])) ++j;
    out.emplace_back(text.substr(i, j - i));
    i = j;
  }
  return out;
}

bool is_weekday(std::string_view w) {
  for (std::string_view d : {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sun",
                             "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"})
    if (w == d) return true;
  return false;
}

// Literal runs next to each other are one literal part.
void push_part(Parts& parts, std::string_view type, const std::string& value) {
  if (type == "literal" && !parts.empty() && parts.back().first == "literal") {
    parts.back().second += value;
    return;
  }
  parts.emplace_back(type, value);
}

}  // namespace

Completion intl_datetime_format_to_parts(const Value& self, const Value* args, size_t argc) {
  Completion text = intl_datetime_format(self, args, argc);
  if (text.thrown) return text;
  static constexpr std::string_view kDate[] = {"month", "day", "year"};
  static constexpr std::string_view kTime[] = {"hour", "minute", "second"};
  Parts parts;
  size_t date = 0, time = 0;
  bool in_time = false;
  for (const std::string& run : runs_of(text.value.to_string())) {
    if (is_digit(run[0])) {
      // A number after a colon, or once the date's three are given, is the time's.
      const bool after_colon = !parts.empty() && parts.back().second.find(':') != std::string::npos;
      if (after_colon || date == 3) in_time = true;
      if (!in_time && date < 3) push_part(parts, kDate[date++], run);
      else if (time < 3) push_part(parts, kTime[time++], run);
      else push_part(parts, "literal", run);
    } else if (is_letter(run[0])) {
      if (run == "AM" || run == "PM") push_part(parts, "dayPeriod", run);
      else if (is_weekday(run)) push_part(parts, "weekday", run);
      else {
        push_part(parts, "month", run);
        // A month named in words leaves the numbers for the day and year.
        if (date == 0) date = 1;
      }
    } else {
      push_part(parts, "literal", run);
    }
  }
  return Completion::normal(parts_array(parts));
}

}  // namespace js
