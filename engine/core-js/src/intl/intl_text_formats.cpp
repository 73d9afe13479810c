// The methods of Intl's date, relative-time, list, collator and plural
// objects over the one built-in locale: English words, the UTC calendar and
// the 12-hour clock. Options come from the instance's "__intl_opts__" slot
// at each call; none of these natives throws.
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

constexpr std::array<std::string_view, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

Value options_of(const Value& self) { return get_member(self, "__intl_opts__"); }

// The time value a DateTimeFormat formats: now for no date, a Date's own
// time value, else ToNumber; as whole milliseconds, NaN as the epoch.
int64_t time_value_of(const Value* args, size_t argc) {
  const Value& date = arg_at(args, argc, 0);
  double t = 0;
  if (date.is_undefined()) {
    // The clock Date.now reads.
    t = date_now_native(Value(), nullptr, 0).value.to_number();
  } else if (date.is_object()) {
    const Value slot = get_member(date, "__time__");
    t = slot.is_number() ? slot.as_number() : date.to_number();
  } else {
    t = date.to_number();
  }
  return base::saturating_cast<int64_t>(t);
}

constexpr std::array<std::string_view, 7> kWeekdayNames = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                                           "Thursday", "Friday", "Saturday"};

void append_two_digits(std::string& out, int64_t v) {
  out += static_cast<char>('0' + v / 10 % 10);
  out += static_cast<char>('0' + v % 10);
}

// A field as its option asks: "2-digit" pads to two (a year keeps its last two).
std::string number_field(int64_t v, const std::optional<std::string>& width) {
  if (width != "2-digit") return std::to_string(v);
  std::string out;
  append_two_digits(out, v < 0 ? -v : v);
  return out;
}

// A month or weekday name as "long", "short" (three letters) or "narrow" (one).
std::string name_field(std::string_view name, const std::optional<std::string>& width) {
  if (width == "short") return std::string(name.substr(0, 3));
  if (width == "narrow") return std::string(name.substr(0, 1));
  return std::string(name);
}

// The components of a DateTimeFormat (ECMA-402 §11.1.1 options) that choose
// the en-US pattern (CLDR's availableFormats for the skeleton they make).
struct DateTimeComponents {
  std::optional<std::string> weekday, year, month, day, hour, minute, second, time_zone_name;
  std::string hour_cycle = "h12";
};

DateTimeComponents components_of(const Value& options) {
  DateTimeComponents c;
  c.weekday = intl_option_string(options, "weekday");
  c.year = intl_option_string(options, "year");
  c.month = intl_option_string(options, "month");
  c.day = intl_option_string(options, "day");
  c.hour = intl_option_string(options, "hour");
  c.minute = intl_option_string(options, "minute");
  c.second = intl_option_string(options, "second");
  c.time_zone_name = intl_option_string(options, "timeZoneName");
  // ECMA-402 §11.1.2 step 42: hour12 overrides hourCycle; false on a 12-hour
  // locale gives h24.
  if (std::optional<std::string> cycle = intl_option_string(options, "hourCycle")) c.hour_cycle = *cycle;
  const Value hour12 = get_member(options, "hour12");
  if (!hour12.is_undefined()) c.hour_cycle = hour12.to_boolean() ? "h12" : "h24";
  return c;
}

// The date half: "March 10, 2024", "Sun, 3/10/2024", "March 2024", "3/10" ...
std::string date_part(const DateFields& f, const DateTimeComponents& c) {
  std::string core;
  const std::string year = c.year ? number_field(c.year == "2-digit" ? f.year % 100 : f.year, c.year) : "";
  const std::string day = c.day ? number_field(f.day, c.day) : "";
  if (c.month && c.month != "numeric" && c.month != "2-digit") {
    core = name_field(kMonthNames[static_cast<size_t>(f.month - 1)], c.month);
    if (c.day) core += " " + day;
    if (c.year) core += (c.day ? ", " : " ") + year;
  } else {
    for (const std::string& piece : {c.month ? number_field(f.month, c.month) : std::string(), day, year}) {
      if (piece.empty()) continue;
      if (!core.empty()) core += c.month ? "/" : " ";
      core += piece;
    }
  }
  if (!c.weekday) return core;
  const std::string weekday = name_field(kWeekdayNames[static_cast<size_t>(f.weekday % 7)], c.weekday);
  return core.empty() ? weekday : weekday + ", " + core;
}

// The time half: "1:05 PM", "1:05:09 PM", "13:05", "1 PM".
std::string time_part(const DateFields& f, const DateTimeComponents& c) {
  std::string out;
  if (c.hour) {
    const bool twelve = c.hour_cycle == "h12" || c.hour_cycle == "h11";
    int64_t h = f.hours;
    if (c.hour_cycle == "h12") h = h % 12 == 0 ? 12 : h % 12;
    else if (c.hour_cycle == "h11") h %= 12;
    else if (c.hour_cycle == "h24" && h == 0) h = 24;
    out = twelve ? number_field(h, c.hour) : number_field(h, std::string("2-digit"));
    if (c.minute) {
      out += ':';
      append_two_digits(out, f.minutes);
    }
    if (c.second) {
      out += ':';
      append_two_digits(out, f.seconds);
    }
    if (twelve) out += f.hours < 12 ? " AM" : " PM";
  } else if (c.minute) {
    out = c.second ? number_field(f.minutes, std::string("2-digit")) + ":" : std::to_string(f.minutes);
    if (c.second) append_two_digits(out, f.seconds);
  } else if (c.second) {
    out = std::to_string(f.seconds);
  }
  if (!out.empty() && c.time_zone_name) out += c.time_zone_name == "long" ? " Coordinated Universal Time" : " UTC";
  return out;
}

// dateStyle and timeStyle (ECMA-402 §11.1.2 steps 36-38): en-US's patterns
// for each; a long or full date meets its time with " at ".
std::string styled_text(const DateFields& f, const std::optional<std::string>& date_style,
                        const std::optional<std::string>& time_style) {
  DateTimeComponents date;
  if (date_style == "full") date.weekday = "long";
  if (date_style == "full" || date_style == "long") date.month = "long";
  else if (date_style == "medium") date.month = "short";
  else date.month = "numeric";
  date.day = "numeric";
  date.year = date_style == "short" ? "2-digit" : "numeric";
  DateTimeComponents time;
  time.hour = "numeric";
  time.minute = "2-digit";
  if (time_style != "short") time.second = "2-digit";
  if (time_style == "long") time.time_zone_name = "short";
  if (time_style == "full") time.time_zone_name = "long";
  std::string out = date_style ? date_part(f, date) : std::string();
  if (!time_style) return out;
  if (!out.empty()) out += date_style == "full" || date_style == "long" ? " at " : ", ";
  return out + time_part(f, time);
}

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
  return m == std::trunc(m) ? format_fixed(m, 0) : number_to_string(m);
}

}  // namespace

Completion intl_datetime_format(const Value& self, const Value* args, size_t argc) {
  const DateFields f = date_fields_of_ms(time_value_of(args, argc));
  const Value options = options_of(self);
  const std::optional<std::string> date_style = intl_option_string(options, "dateStyle");
  const std::optional<std::string> time_style = intl_option_string(options, "timeStyle");
  if (date_style || time_style) return Completion::normal(Value::from_string(styled_text(f, date_style, time_style)));
  DateTimeComponents c = components_of(options);
  // ECMA-402 §11.5.1 ToDateTimeOptions: no component asks for the date.
  if (!c.weekday && !c.year && !c.month && !c.day && !c.hour && !c.minute && !c.second)
    c.year = c.month = c.day = "numeric";
  std::string text = date_part(f, c);
  const std::string time = time_part(f, c);
  if (!text.empty() && !time.empty()) text += ", ";
  text += time;
  return Completion::normal(Value::from_string(std::move(text)));
}

Completion intl_relative_time_format(const Value& self, const Value* args, size_t argc) {
  const double v = arg_at(args, argc, 0).to_number();
  const std::string unit = unit_text_of(arg_at(args, argc, 1));
  if (get_member(options_of(self), "numeric").to_string() == "auto")
    if (std::optional<std::string_view> phrase = relative_phrase(unit, v))
      return Completion::normal(Value::from_string(std::string(*phrase)));
  const double m = std::fabs(v);
  const std::string amount = magnitude_text(m) + " " + unit + (m == 1 ? "" : "s");
  return Completion::normal(Value::from_string(v < 0 ? amount + " ago" : "in " + amount));
}

Completion intl_list_format(const Value& self, const Value* args, size_t argc) {
  const Value& list = arg_at(args, argc, 0);
  std::vector<Value> elements;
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

// Texts in the order of their UTF-8 bytes, which is code point order; no
// locale ordering, case folding or numeric collation.
Completion intl_collator_compare(const Value&, const Value* args, size_t argc) {
  const int c = arg_at(args, argc, 0).to_string().compare(arg_at(args, argc, 1).to_string());
  return Completion::normal(Value::number(c < 0 ? -1 : c > 0 ? 1 : 0));
}

Completion intl_plural_select(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::from_str(arg_at(args, argc, 0).to_number() == 1 ? "one" : "other"));
}

}  // namespace js
