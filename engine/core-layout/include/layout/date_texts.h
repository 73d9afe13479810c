#pragma once
// The text a date or time input shows in place of a native picker: its value
// in a fixed readable form, or a placeholder pattern.
#include <optional>
#include <string>
#include <string_view>

namespace layout {

// For "date", "time", "datetime-local", "month" and "week" (lower-cased
// type): the shown text, the type's placeholder when the value is empty or
// malformed; none for every other type.
std::optional<std::string> date_control_text(std::string_view type, std::string_view value);

// "YYYY-MM-DD" (pieces of 4, 2 and 2 bytes) to "YYYY/MM/DD".
std::optional<std::string> format_date_value(std::string_view text);
// Month 1 to 12 (optional "+", digits) to "March 2024", the year as written.
std::optional<std::string> format_month_value(std::string_view year, std::string_view month);
// "Week 7, 2024": the week without its leading zeros.
std::string format_week_value(std::string_view year, std::string_view week);
// The formatted date, ", ", then the time as written.
std::optional<std::string> format_datetime_value(std::string_view date, std::string_view time);

}  // namespace layout
