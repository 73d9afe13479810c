// The control's value is its value attribute (a textarea's text when it
// has none), as everywhere in the bindings. Dates and times are compared
// as HTML's numbers for their types: days as milliseconds since 1970 for
// date, months since 1970 for month, milliseconds for time and
// datetime-local. A pattern compiles with the u flag and must match the
// whole value; one that does not compile constrains nothing.
#include "dom/control_values.h"
#include "dom/constraint_validity.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/utf8.h"
#include "dom/event_dispatch.h"
#include "dom/query_natives.h"
#include "dom/shared_document.h"
#include "dom/text_walk.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/regex.h"
#include "url/url.h"

namespace js {

namespace {

// Membership is tested before doc.node is asked, so an index outside the document gives false.
// Nodes that are not elements and elements of another namespace, such as SVG, give false too.
bool is_html_control(const dom::Document& doc, size_t node, std::string_view tag) {
  const dom::ElementData* e = doc.contains(node) ? doc.node(node).element() : nullptr;
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

bool all_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return base::is_ascii_digit(c); });
}

// At most fifteen digits are taken: the number then fits long long, so from_chars cannot overflow
// and its error code can go unread, and it converts to double exactly. A sign, a space, empty text
// or a longer run gives none.
std::optional<long long> digits_value(std::string_view s) {
  if (!all_digits(s) || s.size() > 15) return std::nullopt;
  long long v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// HTML §2.3.4.3 valid floating-point number: "-"? digits ("." digits)?
// (e ("+"|"-")? digits)?, or "." digits.
std::optional<double> html_float(std::string_view s) {
  // The grammar is scanned by hand first because from_chars alone would take "inf", "nan" and the
  // valid start of a longer text. "-.5" and "1e3" pass the scan; "+1", "5." and "1e" do not.
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  const size_t int_start = i;
  while (i < s.size() && base::is_ascii_digit(s[i])) ++i;
  bool digits = i > int_start;
  if (i < s.size() && s[i] == '.') {
    ++i;
    const size_t frac = i;
    while (i < s.size() && base::is_ascii_digit(s[i])) ++i;
    if (i == frac) return std::nullopt;
    digits = true;
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const size_t exp = i;
    while (i < s.size() && base::is_ascii_digit(s[i])) ++i;
    if (i == exp) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  double v = 0;
  std::string text(s);
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Text that fits the grammar can still lie outside a double's range: "1e999" gives none, not
  // infinity.
  if (ec != std::errc() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// month must be 1 to 12, as it indexes the table; parse_month has checked that before
// parse_date_ms calls. 1900 is no leap year, 2000 is one.
int days_in_month(long long year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the civil date (H. Hinnant's days_from_civil).
long long days_from_civil(long long y, int m, int d) {
  // January and February count as the last months of the year before, so that a leap day falls at
  // the end of its year. For 1970-01-01, y becomes 1969, era 4, yoe 369, doy 306 and doe 135080,
  // and 4 * 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct YearMonth {
  long long year;
  int month;
};

// HTML §2.3.5.1 month string: four or more digits, "-", two digits.
std::optional<YearMonth> parse_month(std::string_view s) {
  // The last dash splits the text, and exactly two characters must follow it. The year part must
  // be digits alone, so "2024-02" gives 2024 and 2, while "-2024-02" fails in digits_value. Year 0
  // is refused as well.
  const size_t dash = s.rfind('-');
  if (dash == std::string_view::npos || dash < 4 || s.size() - dash != 3) return std::nullopt;
  const std::optional<long long> y = digits_value(s.substr(0, dash)), m = digits_value(s.substr(dash + 1));
  if (!y || !m || *y < 1 || *m < 1 || *m > 12) return std::nullopt;
  return YearMonth{*y, static_cast<int>(*m)};
}

std::optional<double> parse_date_ms(std::string_view s) {
  const size_t dash = s.rfind('-');
  if (dash == std::string_view::npos || s.size() - dash != 3) return std::nullopt;
  const std::optional<YearMonth> ym = parse_month(s.substr(0, dash));
  const std::optional<long long> d = digits_value(s.substr(dash + 1));
  // The order of these tests matters: ym must be known to hold a value, and so a month from 1 to
  // 12, before days_in_month reads it. "2023-02-29" gives none, "1970-01-02" gives 86400000.
  if (!ym || !d || *d < 1 || *d > days_in_month(ym->year, ym->month)) return std::nullopt;
  return double(days_from_civil(ym->year, ym->month, static_cast<int>(*d))) * 86400000.0;
}

// HTML §2.3.5.4 time string: HH:MM, optionally :SS and a fraction of 1-3 digits.
std::optional<double> parse_time_ms(std::string_view s) {
  // Each part sits at a fixed offset, so the length tells which parts are present: 5 characters
  // for HH:MM, 8 with seconds, 10 to 12 with a fraction. A character is read only after a length
  // test has shown that it exists.
  if (s.size() < 5 || s[2] != ':') return std::nullopt;
  const std::optional<long long> h = digits_value(s.substr(0, 2)), m = digits_value(s.substr(3, 2));
  if (!h || !m || s.substr(0, 2).size() != 2 || *h > 23 || *m > 59) return std::nullopt;
  double ms = double(*h * 3600000 + *m * 60000);
  if (s.size() == 5) return ms;
  if (s[5] != ':' || s.size() < 8) return std::nullopt;
  const std::optional<long long> sec = digits_value(s.substr(6, 2));
  if (!sec || *sec > 59) return std::nullopt;
  ms += double(*sec * 1000);
  if (s.size() == 8) return ms;
  const std::string_view frac = s.substr(9);
  if (s[8] != '.' || frac.empty() || frac.size() > 3 || !all_digits(frac)) return std::nullopt;
  // The fraction is scaled by its number of digits: ".5" is 5 * 100 = 500 ms, ".050" is 50 * 1 =
  // 50 ms.
  return ms + std::stod(std::string(frac)) * std::pow(10.0, 3 - double(frac.size()));
}

std::optional<double> parse_datetime_local_ms(std::string_view s) {
  // The split is at the first "T" or space, so a second separator ends up in the time and fails
  // there. "1970-01-02T00:01" is 86400000 + 60000 = 86460000.
  const size_t t = s.find_first_of("T ");
  if (t == std::string_view::npos) return std::nullopt;
  const std::optional<double> date = parse_date_ms(s.substr(0, t)), time = parse_time_ms(s.substr(t + 1));
  if (!date || !time) return std::nullopt;
  return *date + *time;
}

// How a numeric input type reads its texts and steps (HTML §4.10.5.1).
struct NumericType {
  std::optional<double> (*parse)(std::string_view);
  double default_step;
  // Brings a step, given or default, to the unit that parse returns. For time, 60 * 1000 makes the
  // default step one minute in milliseconds.
  double step_scale;
};

std::optional<double> parse_month_number(std::string_view s) {
  const std::optional<YearMonth> ym = parse_month(s);
  if (!ym) return std::nullopt;
  // Counting months instead of days keeps steps even though months differ in length. 1970-01 is 0
  // and 2024-03 is 54 * 12 + 3 - 1 = 650.
  return double((ym->year - 1970) * 12 + ym->month - 1);
}

// None means that validity_states makes no range or step check for the type.
std::optional<NumericType> numeric_type(std::string_view type) {
  if (type == "number") return NumericType{html_float, 1, 1};
  if (type == "date") return NumericType{parse_date_ms, 1, 86400000};
  if (type == "month") return NumericType{parse_month_number, 1, 1};
  if (type == "time") return NumericType{parse_time_ms, 60, 1000};
  if (type == "datetime-local") return NumericType{parse_datetime_local_ms, 60, 1000};
  return std::nullopt;
}

// HTML §4.10.5.1.5 valid email address (the WHATWG pattern of it).
bool valid_email(std::string_view s) {
  // The first "@" splits the text; a second one lands in the domain, where no label allows it.
  // Each side needs at least one character.
  const size_t at = s.find('@');
  if (at == std::string_view::npos || at == 0 || at + 1 >= s.size()) return false;
  static constexpr std::string_view kLocal = ".!#$%&'*+/=?^_`{|}~-";
  for (char c : s.substr(0, at))
    if (!base::is_ascii_alnum(c) && kLocal.find(c) == std::string_view::npos) return false;
  std::string_view domain = s.substr(at + 1);
  while (true) {
    const size_t dot = domain.find('.');
    // With no dot left, substr(0, npos) takes the whole rest as the last label, so
    // "user@localhost" passes with a single label. "a@b..c" fails on its empty label.
    const std::string_view label = domain.substr(0, dot);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label)
      if (!base::is_ascii_alnum(c) && c != '-') return false;
    if (dot == std::string_view::npos) return true;
    domain.remove_prefix(dot + 1);
  }
}

std::vector<std::string_view> email_list(std::string_view value, bool multiple) {
  std::vector<std::string_view> out;
  if (!multiple) {
    out.push_back(value);
    return out;
  }
  size_t at = 0;
  while (true) {
    const size_t comma = value.find(',', at);
    out.push_back(base::trim_ascii_space(value.substr(at, comma == std::string_view::npos ? value.npos : comma - at)));
    if (comma == std::string_view::npos) return out;
    at = comma + 1;
  }
}

bool pattern_matches(std::string_view pattern, std::string_view value) {
  // The group makes the anchors hold for the whole pattern: without it "a|b" would become "^a|b$"
  // and match "ax".
  base::Result<Regex> re = Regex::compile("^(?:" + std::string(pattern) + ")$", "u");
  if (!re) return true;
  const std::u32string subject = base::utf8_to_utf32(value);
  base::Result<std::optional<RegexMatch>> m = re->exec_at(std::span<const char32_t>(subject.data(), subject.size()), 0);
  // An error during matching counts as a match, so only a finished search that found nothing is a
  // mismatch.
  return !m || m->has_value();
}

std::optional<long long> non_negative_integer(const dom::Document& doc, size_t node, std::string_view name) {
  std::optional<std::string_view> text = doc.get_attribute(node, name);
  if (!text) return std::nullopt;
  // Text such as "-1" or "10px" sets no limit, just like a missing attribute.
  return digits_value(base::trim_ascii_space(*text));
}

// Counts as a script's string length does: a character beyond U+FFFF, such as an emoji, is two
// units.
size_t utf16_units(std::string_view s) { return base::utf8_to_utf16(s).size(); }

// The default value: the value attribute.
std::optional<std::string> default_value_of(const dom::Document& doc, size_t node) {
  if (std::optional<std::string_view> v = doc.get_attribute(node, "value")) return std::string(*v);
  return std::nullopt;
}

void check_length(const dom::Document& doc, size_t node, std::string_view value, ValidityStates& out) {
  const std::optional<Value> edited = node_expando(node, kUserEditedKey);
  // The note of an edit must be present and true, since set_value_by_script turns it to false. An
  // empty value is never too short, whatever minlength says.
  if (!edited || !edited->to_boolean() || value.empty()) return;
  const size_t length = utf16_units(value);
  if (std::optional<long long> most = non_negative_integer(doc, node, "maxlength"); most && length > size_t(*most))
    out.too_long = true;
  if (std::optional<long long> least = non_negative_integer(doc, node, "minlength"); least && length < size_t(*least))
    out.too_short = true;
}

void check_range_and_step(const dom::Document& doc, size_t node, const NumericType& kind, std::string_view value,
                          ValidityStates& out) {
  const std::optional<double> v = kind.parse(value);
  if (!v) {
    // HTML §4.10.5.1: a script's value is sanitised to one that parses, so
    // only text the user typed can fail to convert (the bad input state).
    const std::optional<Value> edited = node_expando(node, kUserEditedKey);
    out.bad_input = edited && edited->to_boolean();
    return;
  }
  // A limit that does not parse as a text of this type counts as absent: min="abc" on a number
  // constrains nothing.
  auto attribute = [&](std::string_view name) -> std::optional<double> {
    std::optional<std::string_view> text = doc.get_attribute(node, name);
    return text ? kind.parse(*text) : std::nullopt;
  };
  const std::optional<double> min = attribute("min"), max = attribute("max");
  if (min && *v < *min) out.range_underflow = true;
  if (max && *v > *max) out.range_overflow = true;
  // The allowed step: "any" none, a positive number scaled, else the default.
  const std::string step_text = base::to_ascii_lower(base::trim_ascii_space(doc.get_attribute(node, "step").value_or("")));
  if (step_text == "any") return;
  const std::optional<double> given = html_float(step_text);
  // Missing, malformed, zero and negative steps all fall back to the default, so fmod below gets a
  // divisor above zero. On a date, step="7" is 7 * 86400000 = 604800000 ms.
  const double step = (given && *given > 0 ? *given : kind.default_step) * kind.step_scale;
  // Steps are counted from min, else from the value attribute, else from 0. With min="1" and
  // step="2", the value 4 lies 3 away and leaves 1, a mismatch; 5 leaves 0.
  std::optional<double> base = min;
  if (!base)
    if (std::optional<std::string> def = default_value_of(doc, node)) base = kind.parse(*def);
  const double offset = std::fabs(*v - base.value_or(0));
  const double remainder = std::fmod(offset, step);
  const double tolerance = step * 1e-9;
  // Binary fractions can leave a remainder just short of a full step: 0.3 by steps of 0.1 leaves
  // about 0.09999999999999998. The distance to both ends of the step is therefore held against the
  // tolerance.
  if (remainder > tolerance && step - remainder > tolerance) out.step_mismatch = true;
}

}  // namespace

// Goes from the general to the particular: a node that is no control, or a disabled one, leaves
// with all states false, a select gets the custom error alone, a textarea adds the length checks,
// and an input's type picks the rest. The checks set separate flags, so several can hold at once.
ValidityStates validity_states(const dom::Document& doc, size_t node) {
  ValidityStates out;
  const bool input = is_html_control(doc, node, "input"), textarea = is_html_control(doc, node, "textarea");
  if (!input && !textarea && !is_html_control(doc, node, "select")) return out;
  if (is_disabled_control(doc, node)) return out;
  out.custom_error = !custom_validity_message(node).empty();
  if (!input && !textarea) return out;
  if (doc.has_attribute(node, "readonly")) return out;
  if (textarea) {
    const std::string value = current_control_value(doc, node);
    check_length(doc, node, value, out);
    return out;
  }
  std::string type = base::to_ascii_lower(doc.get_attribute(node, "type").value_or("text"));
  if (type == "hidden" || type == "button" || type == "submit" || type == "reset" || type == "image") {
    // Takes back the flag set above, where the type was not yet known.
    out.custom_error = false;
    return out;
  }
  // HTML §4.10.5: a missing or unknown type is the text state.
  static constexpr std::string_view kKnown[] = {"search", "tel", "url", "email", "password", "date", "month", "week",
                                                "time", "datetime-local", "number", "range", "color", "checkbox",
                                                "radio", "file"};
  // Must come after the button-like types have returned, as they are not in the list. An unknown
  // type "foo" then gets the pattern and length checks of a text field.
  if (std::find(std::begin(kKnown), std::end(kKnown), type) == std::end(kKnown)) type = "text";
  const std::string value(doc.input_value(node).value_or(""));
  const bool textual = type == "text" || type == "search" || type == "url" || type == "tel" || type == "email" ||
                       type == "password";
  // An empty field passes whatever its type, pattern or min; a custom error set above stays.
  if (value.empty()) return out;
  if (type == "email") {
    for (std::string_view one : email_list(value, doc.has_attribute(node, "multiple")))
      if (!valid_email(one)) out.type_mismatch = true;
  }
  if (type == "url" && !url::parse(base::trim_ascii_space(value))) out.type_mismatch = true;
  if (textual) {
    if (std::optional<std::string_view> pattern = doc.get_attribute(node, "pattern")) {
      // With multiple, each address is matched against the pattern by itself, and one failing
      // address sets the flag.
      const std::vector<std::string_view> values =
          type == "email" ? email_list(value, doc.has_attribute(node, "multiple")) : std::vector<std::string_view>{value};
      for (std::string_view one : values)
        if (!pattern_matches(*pattern, one)) out.pattern_mismatch = true;
    }
    check_length(doc, node, value, out);
  }
  if (std::optional<NumericType> kind = numeric_type(type)) check_range_and_step(doc, node, *kind, value, out);
  return out;
}

// Reads the expando that set_custom_validity_native writes, so both must use the same key. ""
// stands for never set and for cleared alike.
std::string custom_validity_message(size_t node) {
  const std::optional<Value> kept = node_expando(node, "__custom_validity");
  return kept ? kept->to_string() : std::string();
}

Completion set_custom_validity_native(const Value& self, const Value* args, size_t argc) {
  // A receiver that is no node gets undefined and no error, even when the argument is missing too.
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  if (argc < 1)
    return throw_error("TypeError: Failed to execute 'setCustomValidity': 1 argument required, but only 0 present.");
  // Storing "" clears the custom error, because validity_states only tests whether the message is
  // empty.
  set_node_expando(self.dom_node(), "__custom_validity", Value::from_string(args[0].to_string()));
  return Completion::normal(Value());
}

}  // namespace js
