// Intl.RelativeTimeFormat (ECMA-402 §17) on ICU's relative date-time
// formatter: numeric "always" writes the number ("in 1 day"), "auto" the
// locale's phrase where it has one ("tomorrow").
#include <cmath>
#include <memory>

#include <unicode/reldatefmt.h>

#include "builtins/argument_conversions.h"
#include "intl/icu_bridge.h"
#include "intl/intl_record.h"
#include "intl/locale_resolution.h"
#include "intl/number_parts.h"
#include "js/builtins.h"
#include "js/intl.h"

namespace js {

namespace {

// "RelativeTimeFormat|<locale>|<style>|<numeric>"
constexpr size_t kRelativeKeyFields = 3;

// The key both names the cache entry and supplies the settings, so nothing else has to be passed
// in. Its third field, numeric, plays no part in building the formatter; format_relative reads it
// on each call to choose the ICU method. Null means ICU could not build a formatter for the
// locale.
icu::RelativeDateTimeFormatter* relative_formatter(const std::string& key) {
  return cached_icu_object<icu::RelativeDateTimeFormatter>(key, [&]() -> std::unique_ptr<icu::RelativeDateTimeFormatter> {
    const std::vector<std::string> parts = key_fields(key, kRelativeKeyFields);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(parts[0], status);
    // Anything but "narrow" and "short" is taken as long, which is also the default written into
    // the key.
    const UDateRelativeDateTimeFormatterStyle style = parts[1] == "narrow"  ? UDAT_STYLE_NARROW
                                                      : parts[1] == "short" ? UDAT_STYLE_SHORT
                                                                            : UDAT_STYLE_LONG;
    // With a null number format ICU creates the locale's default one itself.
    auto formatter =
        std::make_unique<icu::RelativeDateTimeFormatter>(locale, nullptr, style, UDISPCTX_CAPITALIZATION_NONE, status);
    return U_SUCCESS(status) ? std::move(formatter) : nullptr;
  });
}

// ECMA-402 §17.5.1 SingularRelativeTimeUnit and ICU's unit of it.
std::optional<URelativeDateTimeUnit> relative_unit(std::string unit, std::string& singular) {
  // Only one "s" comes off: "days" becomes "day", while "dayss" becomes "days" and matches
  // nothing. The size test keeps a lone "s" from becoming empty. The parameter is a copy, so the
  // caller still has the original text for its error message.
  if (unit.size() > 1 && unit.back() == 's') unit.pop_back();
  static constexpr std::pair<std::string_view, URelativeDateTimeUnit> kUnits[] = {
      {"second", UDAT_REL_UNIT_SECOND}, {"minute", UDAT_REL_UNIT_MINUTE}, {"hour", UDAT_REL_UNIT_HOUR},
      {"day", UDAT_REL_UNIT_DAY},       {"week", UDAT_REL_UNIT_WEEK},     {"month", UDAT_REL_UNIT_MONTH},
      {"quarter", UDAT_REL_UNIT_QUARTER}, {"year", UDAT_REL_UNIT_YEAR}};
  for (const auto& [name, u] : kUnits)
    if (name == unit) {
      // Written only on a match, so that formatToParts reports "day" even when the script passed
      // "days".
      singular = std::string(name);
      return u;
    }
  return std::nullopt;
}

// The formatted value of (value, unit), or the thrown completion.
IntlThrow format_relative(const Value& self, std::string_view method, const Value* args, size_t argc,
                          icu::FormattedRelativeDateTime& out, std::string& unit_out, double& value_out) {
  std::string key;
  if (IntlThrow t = intl_key_of(self, "RelativeTimeFormat", method, key)) return t;
  double value = 0;
  if (IntlThrow t = number_of_arg(arg_at(args, argc, 0), value)) return t;
  std::string unit_text;
  if (IntlThrow t = text_of_arg(arg_at(args, argc, 1), unit_text)) return t;
  // NaN and the infinities are refused only after both arguments have been converted, so an
  // exception from converting the unit comes before this RangeError.
  if (!std::isfinite(value)) return throw_error("RangeError: Invalid number value");
  std::optional<URelativeDateTimeUnit> unit = relative_unit(unit_text, unit_out);
  if (!unit) return throw_error("RangeError: Invalid unit argument for format() '" + unit_text + "'");
  icu::RelativeDateTimeFormatter* formatter = relative_formatter(key);
  if (!formatter) return throw_error("RangeError: No relative time data for the locale");
  UErrorCode status = U_ZERO_ERROR;
  // Field 2 is the numeric setting. For 1 and "day" in English, "auto" can give "tomorrow", while
  // the other branch gives "in 1 day". The ICU result is move-only and is moved into the caller's
  // object.
  out = key_fields(key, kRelativeKeyFields)[2] == "auto" ? formatter->formatToValue(value, *unit, status)
                                                  : formatter->formatNumericToValue(value, *unit, status);
  if (U_FAILURE(status)) return throw_error("RangeError: The relative time could not be formatted");
  value_out = value;
  return std::nullopt;
}

}  // namespace

// Every check returns its thrown completion at once, and the record is filled only after the last
// option has been read, so a rejected option leaves it without any entries or key.
IntlThrow initialize_relative_time_format(const Value& locales, const Value& options_arg, IntlRecord& out) {
  std::vector<std::string> requested;
  Value options;
  if (IntlThrow t = begin_initialization(locales, options_arg, requested, options)) return t;
  std::optional<std::string> numbering, style, numeric;
  if (IntlThrow t = string_option(options, "numberingSystem", {}, numbering)) return t;
  // The name is checked before it takes part in locale resolution; an absent option skips the
  // check and goes on as empty.
  if (numbering && !valid_locale_key_value("nu", *numbering))
    return throw_error("RangeError: Invalid numberingSystem : " + *numbering);
  const ResolvedLocale locale = resolve_locale(requested, {{"nu", numbering}});
  if (IntlThrow t = string_option(options, "style", {"long", "short", "narrow"}, style)) return t;
  if (IntlThrow t = string_option(options, "numeric", {"always", "auto"}, numeric)) return t;
  out.add("locale", locale.tag);
  out.add("style", style.value_or("long"));
  out.add("numeric", numeric.value_or("always"));
  // The reported system comes from the resolved locale, since the option itself may be absent.
  out.add("numberingSystem", numbering_system_of(locale));
  UErrorCode status = U_ZERO_ERROR;
  // Defaults are written out, so omitting the options and passing "long" and "always" give the
  // same key, such as "RelativeTimeFormat|en|long|always". The order of the fields must agree with
  // the indexes used in relative_formatter and format_relative.
  out.key = "RelativeTimeFormat|" + locale.icu.toLanguageTag<std::string>(status) + "|" + style.value_or("long") + "|" +
            numeric.value_or("always");
  return std::nullopt;
}

// Shares its checks and formatting with formatToParts through format_relative; the unit and value
// that come back are needed only there.
Completion intl_relative_time_format(const Value& self, const Value* args, size_t argc) {
  icu::FormattedRelativeDateTime formatted;
  std::string unit;
  double value = 0;
  if (IntlThrow t = format_relative(self, "format", args, argc, formatted, unit, value)) return std::move(*t);
  UErrorCode status = U_ZERO_ERROR;
  return Completion::normal(Value::from_string(utf8_text(formatted.toString(status))));
}

// Formats as format does, then cuts the result into parts, so joining the part values should be
// thought of as the same text seen piece by piece.
Completion intl_relative_time_format_to_parts(const Value& self, const Value* args, size_t argc) {
  icu::FormattedRelativeDateTime formatted;
  std::string unit;
  double value = 0;
  if (IntlThrow t = format_relative(self, "formatToParts", args, argc, formatted, unit, value)) return std::move(*t);
  std::vector<Value> parts;
  for (const NumberPart& part : number_parts(formatted, value)) {
    std::vector<std::pair<std::string, Value>> members = {{"type", Value::from_str(part.type)},
                                                          {"value", Value::from_string(part.text)}};
    // Only parts of the number carry the unit. For 1 and "days" in English, the "1" gets unit
    // "day", while the literals "in " and " day" get none.
    if (!part.literal) members.emplace_back("unit", Value::from_str(unit));
    parts.push_back(Value::object_from_plain_pairs(std::move(members)));
  }
  return Completion::normal(Value::new_array(std::move(parts)));
}

}  // namespace js
