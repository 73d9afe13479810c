// The readable forms of date and time input values (the value syntaxes of
// HTML §2.3.5 "Dates and times"), shown as the control's text.
#include "layout/date_texts.h"

#include "base/unicode.h"
#include "words/decimal_integer.h"

namespace layout {

namespace {

// This also decides which types are handled at all: no placeholder means date_control_text returns
// nothing.
std::optional<std::string_view> date_placeholder(std::string_view type) {
  if (type == "date") return "yyyy/mm/dd";
  if (type == "time") return "--:--";
  if (type == "datetime-local") return "yyyy/mm/dd, --:--";
  if (type == "month") return "--------- ----";
  if (type == "week") return "Week --, ----";
  return std::nullopt;
}

// The type has already passed date_placeholder, so what falls through the tests below is
// "datetime-local", split at its "T".
std::optional<std::string> formatted_value(std::string_view type, std::string_view v) {
  if (type == "date") return format_date_value(v);
  if (type == "time") return std::string(v);
  if (type == "week") {
    // "2024-W05" splits into "2024" and "05", and shows as "Week 5, 2024".
    size_t at = v.find("-W");
    if (at == std::string_view::npos) return std::nullopt;
    return format_week_value(v.substr(0, at), v.substr(at + 2));
  }
  if (type == "month") {
    size_t at = v.find('-');
    if (at == std::string_view::npos) return std::nullopt;
    return format_month_value(v.substr(0, at), v.substr(at + 1));
  }
  size_t at = v.find('T');
  if (at == std::string_view::npos) return std::nullopt;
  return format_datetime_value(v.substr(0, at), v.substr(at + 1));
}

}  // namespace

// Turns "2024-03-05" into "2024/03/05". The year, month and day must have 4, 2 and 2 characters,
// so "2024-3-05" gives nothing.
std::optional<std::string> format_date_value(std::string_view text) {
  std::string_view pieces[3];
  for (int i = 0; i < 3; ++i) {
    size_t at = text.find('-');
    // The first two pieces must each end at a hyphen. The third may run to the end of the text,
    // where find returns npos and substr takes the rest.
    if (at == std::string_view::npos && i < 2) return std::nullopt;
    pieces[i] = text.substr(0, at);
    if (at != std::string_view::npos) text.remove_prefix(at + 1);
  }
  if (pieces[0].size() != 4 || pieces[1].size() != 2 || pieces[2].size() != 2) return std::nullopt;
  std::string out;
  out.append(pieces[0]).append("/").append(pieces[1]).append("/").append(pieces[2]);
  return out;
}

std::optional<std::string> format_month_value(std::string_view year, std::string_view month) {
  static constexpr const char* kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                                  "July",    "August",   "September", "October", "November", "December"};
  auto n = words::parse_unsigned_decimal(month);
  // This range test also guards the array index below: month "03" reads entry 2, "March", while
  // "00" and "13" stop here.
  if (!n || *n < 1 || *n > 12) return std::nullopt;
  std::string out = kMonthNames[*n - 1];
  out.append(" ").append(year);
  return out;
}

std::string format_week_value(std::string_view year, std::string_view week) {
  size_t first = week.find_first_not_of('0');
  // For a week made only of zeros, or an empty one, find_first_not_of returns npos, and substr
  // would throw on that position.
  week = first == std::string_view::npos ? std::string_view() : week.substr(first);
  std::string out = "Week ";
  out.append(week).append(", ").append(year);
  return out;
}

// Only the date part can make this fail; the time is appended as it stands. "2024-03-05" and
// "10:30" give "2024/03/05, 10:30".
std::optional<std::string> format_datetime_value(std::string_view date, std::string_view time) {
  auto d = format_date_value(date);
  if (!d) return std::nullopt;
  d->append(", ").append(time);
  return d;
}

// An empty result means the type has no date or time text. For a known type there is always a
// text: a blank value, or one that cannot be formatted, shows the placeholder.
std::optional<std::string> date_control_text(std::string_view type, std::string_view value) {
  auto placeholder = date_placeholder(type);
  if (!placeholder) return std::nullopt;
  std::string_view v = base::trim_white_space(value);
  if (v.empty()) return std::string(*placeholder);
  if (auto shown = formatted_value(type, v)) return shown;
  return std::string(*placeholder);
}

}  // namespace layout
