/*
 * Reads and writes the numeric members of meter and progress elements straight from their content
 * attributes, with no cached numbers. A read goes through read_range_member, which picks the
 * element by namespace and tag, then a per-element function parses the attributes, fills in
 * defaults and clamps. A write turns the script value into a finite double and stores its text
 * without checking it against the other attributes. The limits therefore apply on the next read: a
 * meter with max 1 can store value 5, which reads back as 1.
 */
#include "dom/range_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "builtins/argument_conversions.h"
#include "dom/reflected_attributes.h"
#include "js/builtins.h"

namespace js {

std::optional<double> parse_html_float(std::string_view text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\f' ||
                              text[at] == '\r'))
    ++at;
  const size_t start = at;
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  // Moves the shared cursor past a run of digits and reports whether there was at least one; it
  // serves the whole part, the fraction and the exponent.
  auto digits = [&] {
    const size_t from = at;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
    return at > from;
  };
  const bool whole = digits();
  bool fraction = false;
  // The dot is consumed only with a digit right after it, so "5." stops at 5 while ".5" is a
  // number without a whole part.
  if (at + 1 < text.size() && text[at] == '.' && text[at + 1] >= '0' && text[at + 1] <= '9') {
    ++at;
    fraction = digits();
  }
  if (!whole && !fraction) return std::nullopt;
  // An exponent counts only when digits follow its letter and sign.
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    // A separate index looks ahead so that a failed exponent leaves the number's end alone: "1e+"
    // reads as 1, "2e3x" as 2000.
    size_t e = at + 1;
    if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
    if (e < text.size() && text[e] >= '0' && text[e] <= '9') {
      at = e;
      digits();
    }
  }
  // The copy gives strtod a terminated string holding just the scanned characters, so "0x10" reads
  // as 0 and not as hexadecimal. It has at least one digit, which makes number[0] valid.
  std::string number(text.substr(start, at - start));
  if (number[0] == '+') number.erase(0, 1);
  const double value = std::strtod(number.c_str(), nullptr);
  // A number too large for a double, such as "1e400", becomes infinity here and counts as an
  // error.
  if (!std::isfinite(value)) return std::nullopt;
  return value + 0.0;  // -0 reads as 0
}

namespace {

bool is_html_element_of(const dom::Document& doc, size_t node, std::string_view tag) {
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

// A missing attribute and one that does not parse both give nullopt, so one value_or in the
// callers covers both.
std::optional<double> float_attribute(const dom::Document& doc, size_t node, std::string_view name) {
  std::optional<std::string_view> text = doc.get_attribute(node, name);
  return text ? parse_html_float(*text) : std::nullopt;
}

// HTML §4.10.14: the minimum, then the maximum (at least the minimum), the
// actual value, the low and high boundaries and the optimum, each within
// the range.
Value meter_member(const dom::Document& doc, size_t node, std::string_view name) {
  const double min = float_attribute(doc, node, "min").value_or(0);
  if (name == "min") return Value::number(min);
  // std::clamp needs its lower bound no greater than its upper. Raising max to min ensures that:
  // min 10 with max 5 makes both 10.
  const double max = std::max(float_attribute(doc, node, "max").value_or(1), min);
  if (name == "max") return Value::number(max);
  if (name == "value") return Value::number(std::clamp(float_attribute(doc, node, "value").value_or(0), min, max));
  // low comes before high because it is high's floor: in the range 0 to 1, low 0.8 and high 0.3
  // give a high of 0.8.
  const double low = std::clamp(float_attribute(doc, node, "low").value_or(min), min, max);
  if (name == "low") return Value::number(low);
  if (name == "high") return Value::number(std::clamp(float_attribute(doc, node, "high").value_or(max), low, max));
  if (name == "optimum")
    return Value::number(std::clamp(float_attribute(doc, node, "optimum").value_or((min + max) / 2), min, max));
  return Value();
}

// HTML §4.10.13: the maximum (positive, else 1), the current value (0 and
// up to the maximum), the position (-1 while indeterminate).
Value progress_member(const dom::Document& doc, size_t node, std::string_view name) {
  std::optional<double> given_max = float_attribute(doc, node, "max");
  const double max = given_max && *given_max > 0 ? *given_max : 1;
  if (name == "max") return Value::number(max);
  std::optional<double> given = float_attribute(doc, node, "value");
  const double value = given && *given > 0 ? std::min(*given, max) : 0;
  if (name == "value") return Value::number(value);
  // Presence of the attribute decides, not whether it parses: value "abc" gives position 0, value
  // 3 with max 4 gives 0.75.
  if (name == "position") return Value::number(doc.has_attribute(node, "value") ? value / max : -1);
  return Value();
}

}  // namespace

Value read_range_member(const dom::Document& doc, size_t node, std::string_view name) {
  if (is_html_element_of(doc, node, "meter")) return meter_member(doc, node, name);
  if (is_html_element_of(doc, node, "progress")) return progress_member(doc, node, name);
  return Value();
}

std::optional<Completion> write_range_member(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                             const Value& v) {
  bool meter = false, progress = false;
  {
    // The borrow ends with this block, before the argument is converted and the attribute is
    // written through the same shared handle.
    auto d = doc->borrow();
    meter = is_html_element_of(*d, node, "meter");
    progress = is_html_element_of(*d, node, "progress");
  }
  const bool known = (meter && (name == "value" || name == "min" || name == "max" || name == "low" ||
                                name == "high" || name == "optimum")) ||
                     (progress && (name == "value" || name == "max"));
  // Leaving before the conversion means an unknown name neither converts the value nor throws for
  // it.
  if (!known) return std::nullopt;
  double n = 0;
  if (std::optional<Completion> thrown = number_of_arg(v, n)) return *thrown;
  // WebIDL §3.2.6: a double is finite.
  if (!std::isfinite(n)) return throw_error("TypeError: The provided double value is non-finite.");
  // HTML §4.10.13: a progress's max is set only to a positive number; its
  // value is written no lower than 0 (as chromium does).
  if (progress && name == "max" && n <= 0) return Completion::normal(Value());
  if (progress && name == "value") n = std::max(n, 0.0);
  // Adding 0.0 turns -0 into 0; std::max above can still return -0, since the two compare equal.
  return set_content_attribute(doc, node, name, number_to_string(n + 0.0));
}

}  // namespace js
