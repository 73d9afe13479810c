// en-US number text: the routine behind Number toLocaleString and the
// format method of Intl.NumberFormat with its decimal, percent and currency
// styles, and the option reader every Intl method shares.
#include <cmath>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/intl.h"
#include "js/number_text.h"

namespace js {

namespace {

constexpr uint32_t kMaxFractionDigits = 20;

// "1234567" as "1,234,567": a separator before every digit but the first
// that has a multiple of three digits from it to the end.
void append_grouped(std::string& out, std::string_view digits) {
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
}

// A fraction-digit option counts when it is a number that is neither
// negative nor NaN: truncated, saturating at the largest 64-bit count.
std::optional<uint64_t> fraction_digits_option(const Value& options, std::string_view name) {
  if (options.is_nullish()) return std::nullopt;
  const Value v = get_member(options, name);
  if (!v.is_number() || !(v.as_number() >= 0)) return std::nullopt;
  return number_to_size(v.as_number());
}

struct FractionDigits {
  uint32_t min = 0, max = 3;
};

FractionDigits fraction_digits_of(const Value& options, FractionDigits fallback) {
  const std::optional<uint64_t> asked_min = fraction_digits_option(options, "minimumFractionDigits");
  const std::optional<uint64_t> asked_max = fraction_digits_option(options, "maximumFractionDigits");
  const uint64_t min = asked_min.value_or(fallback.min);
  uint64_t max = asked_max.value_or(std::max<uint64_t>(fallback.max, min));
  max = std::min<uint64_t>(max, kMaxFractionDigits);
  return {static_cast<uint32_t>(std::min(min, max)), static_cast<uint32_t>(max)};
}

// ISO 4217 codes with a symbol of their own; any other text is written
// before the number with a blank after it.
std::string currency_prefix(const std::string& code) {
  if (code == "USD") return "$";
  if (code == "EUR") return "\u20AC";
  if (code == "GBP") return "\u00A3";
  if (code == "JPY") return "\u00A5";
  return code + " ";
}

}  // namespace

std::string format_number_locale(double x, uint32_t min_fd, uint32_t max_fd) {
  if (std::isnan(x)) return "NaN";
  if (std::isinf(x)) return x < 0 ? "-\u221E" : "\u221E";
  const std::string fixed = format_fixed(std::fabs(x), max_fd);
  const size_t point = fixed.find('.');
  const std::string_view whole = std::string_view(fixed).substr(0, point);
  std::string_view fraction =
      point == std::string::npos ? std::string_view() : std::string_view(fixed).substr(point + 1);
  while (fraction.size() > min_fd && fraction.back() == '0') fraction.remove_suffix(1);
  std::string out;
  out.reserve(whole.size() + whole.size() / 3 + fraction.size() + min_fd + 2);
  if (x < 0) out += '-';
  append_grouped(out, whole);
  if (!fraction.empty() || min_fd > 0) {
    out += '.';
    out += fraction;
    out.append(min_fd - std::min<size_t>(min_fd, fraction.size()), '0');
  }
  return out;
}

std::optional<std::string> intl_option_string(const Value& options, std::string_view name) {
  if (options.is_nullish()) return std::nullopt;
  const Value v = get_member(options, name);
  if (!v.is_str()) return std::nullopt;
  return std::string(v.str());
}

Completion intl_number_format(const Value& self, const Value* args, size_t argc) {
  const double v = arg_at(args, argc, 0).to_number();
  const Value options = get_member(self, "__intl_opts__");
  const std::string style = intl_option_string(options, "style").value_or("decimal");
  const bool currency = style == "currency";
  const FractionDigits digits = fraction_digits_of(options, currency ? FractionDigits{2, 2} : FractionDigits{0, 3});
  std::string text;
  if (style == "percent") {
    text = format_number_locale(v * 100, digits.min, digits.max) + "%";
  } else if (currency) {
    const std::string prefix = currency_prefix(intl_option_string(options, "currency").value_or("USD"));
    text = v < 0 ? "-" + prefix + format_number_locale(-v, digits.min, digits.max)
                 : prefix + format_number_locale(v, digits.min, digits.max);
  } else {
    text = format_number_locale(v, digits.min, digits.max);
  }
  return Completion::normal(Value::from_string(std::move(text)));
}

Completion number_to_locale_string(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::from_string(format_number_locale(self.to_number(), 0, 3)));
}

}  // namespace js
