// The methods of Intl's relative-time, list and plural objects
// over the one built-in locale: English words. Options come from the
// instance's "__intl_opts__" slot at each call.
#include <array>
#include <cmath>

#include "base/numeric.h"
#include "js/builtins.h"
#include "js/date.h"
#include "js/intl.h"
#include "js/number_text.h"
#include "realm/global_natives.h"

namespace js {

namespace {

// Builds English phrases directly from the call's arguments, without ICU and without returning a
// thrown completion. Relative time first tries a fixed phrase when the options ask for it, then
// falls back to a number, a unit and "ago" or "in". Lists are copied out of the array, turned into
// text and joined, and plural selection compares one number with 1.
Value options_of(const Value& self) { return get_member(self, "__intl_opts__"); }

// "yesterday", "today", "tomorrow" and their week, month and year kin.
std::optional<std::string_view> relative_phrase(std::string_view unit, double v) {
  struct Phrases {
    std::string_view unit, last, now, next;
  };
  static constexpr std::array<Phrases, 4> kPhrases = {{
      {"day", "yesterday", "today", "tomorrow"},
      {"week", "last week", "this week", "next week"},
      {"month", "last month", "this month", "next month"},
      {"year", "last year", "this year", "next year"},
  }};
  // Only exactly -1, 0 and 1 have phrases. 2, 0.5, NaN or a unit missing from the table, such as
  // "hour", gives nullopt, and the caller then writes the numeric form.
  for (const Phrases& p : kPhrases) {
    if (p.unit != unit) continue;
    if (v == -1) return p.last;
    if (v == 0) return p.now;
    if (v == 1) return p.next;
  }
  return std::nullopt;
}

// "Days" and "days" as "day": ASCII letters lowered, trailing "s" dropped.
std::string unit_text_of(const Value& unit) {
  std::string text = unit.to_string();
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  while (!text.empty() && text.back() == 's') text.pop_back();
  return text;
}

std::string magnitude_text(double m) {
  if (std::isnan(m)) return "NaN";
  if (std::isinf(m)) return "inf";
  // Whole numbers are printed with no decimals, so 3 gives "3"; a fraction such as 1.5 goes
  // through the general number conversion.
  return m == std::trunc(m) ? format_fixed(m, 0) : number_to_string(m);
}

}  // namespace

Completion intl_relative_time_format(const Value& self, const Value* args, size_t argc) {
  const double v = arg_at(args, argc, 0).to_number();
  const std::string unit = unit_text_of(arg_at(args, argc, 1));
  if (get_member(options_of(self), "numeric").to_string() == "auto")
    if (std::optional<std::string_view> phrase = relative_phrase(unit, v))
      return Completion::normal(Value::from_string(std::string(*phrase)));
  const double m = std::fabs(v);
  // The sign is carried by the wording, not the digits: -3 and "days" give "3 days ago", 1 gives
  // "in 1 day", and 1.5 gives "in 1.5 days" because only a magnitude of exactly 1 drops the "s".
  const std::string amount = magnitude_text(m) + " " + unit + (m == 1 ? "" : "s");
  return Completion::normal(Value::from_string(v < 0 ? amount + " ago" : "in " + amount));
}

Completion intl_list_format(const Value& self, const Value* args, size_t argc) {
  const Value& list = arg_at(args, argc, 0);
  std::vector<Value> elements;
  // Anything but an array leaves `elements` empty, and the result is then the empty string. The
  // borrow lasts just for the copy, so it has ended before the elements are converted to text.
  if (list.is_array()) {
    const ArrayData& data = *list.array_data();
    ReadBorrow reading(data.borrow);
    elements = data.items;
  }
  const std::string_view word =
      get_member(options_of(self), "type").to_string() == "disjunction" ? "or" : "and";
  std::vector<std::string> items;
  items.reserve(elements.size());
  size_t bytes = 0;
  for (const Value& element : elements) {
    items.push_back(element.to_string());
    bytes += items.back().size() + 2;
  }
  elements.clear();
  std::string out;
  // Two items take no comma: "a and b". Three or more put one after each item but the last, giving
  // "a, b, and c"; a single item is returned as it is.
  if (items.size() == 2) {
    out = items[0] + " " + std::string(word) + " " + items[1];
  } else if (!items.empty()) {
    out.reserve(bytes + word.size() + 1);
    for (size_t i = 0; i + 1 < items.size(); ++i) {
      out += items[i];
      out += ", ";
    }
    if (items.size() > 1) {
      out += word;
      out += ' ';
    }
    out += items.back();
  }
  return Completion::normal(Value::from_string(std::move(out)));
}

Completion intl_plural_select(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::from_str(arg_at(args, argc, 0).to_number() == 1 ? "one" : "other"));
}

}  // namespace js
