// Intl.PluralRules (ECMA-402 §16) on ICU's plural rules: select formats the
// number with the digit options first, so "1.0" with one fraction digit
// selects as ICU's rules say for that text.
#include <memory>

#include <unicode/plurrule.h>

#include "builtins/argument_conversions.h"
#include "intl/icu_bridge.h"
#include "intl/intl_record.h"
#include "intl/locale_resolution.h"
#include "intl/number_digits.h"
#include "js/builtins.h"
#include "js/intl.h"

namespace js {

namespace {

// The locale and the type both go into the cache key, since a locale's cardinal and ordinal rules
// are separate ICU objects. The result is null when ICU reports a failure, so both callers test it
// before use. Any type but "ordinal" gets the cardinal rules.
icu::PluralRules* plural_rules_of(const std::string& locale, const std::string& type) {
  return cached_icu_object<icu::PluralRules>("plurals|" + locale + "|" + type, [&]() -> std::unique_ptr<icu::PluralRules> {
    UErrorCode status = U_ZERO_ERROR;
    // A failure here stays in status, and ICU calls do nothing once it holds an error, so the one
    // check after forLocale covers both steps.
    const icu::Locale loc = icu::Locale::forLanguageTag(locale, status);
    std::unique_ptr<icu::PluralRules> rules(
        icu::PluralRules::forLocale(loc, type == "ordinal" ? UPLURAL_TYPE_ORDINAL : UPLURAL_TYPE_CARDINAL, status));
    return U_SUCCESS(status) ? std::move(rules) : nullptr;
  });
}

}  // namespace

IntlThrow initialize_plural_rules(const Value& locales, const Value& options_arg, IntlRecord& out) {
  std::vector<std::string> requested;
  Value options;
  if (IntlThrow t = begin_initialization(locales, options_arg, requested, options)) return t;
  std::optional<std::string> type;
  if (IntlThrow t = string_option(options, "type", {"cardinal", "ordinal"}, type)) return t;
  DigitOptions digits;
  if (IntlThrow t = read_digit_options(options, 0, 3, false, digits)) return t;
  const ResolvedLocale locale = resolve_locale(requested, {});
  UErrorCode status = U_ZERO_ERROR;
  const std::string tag = locale.icu.toLanguageTag<std::string>(status);
  const std::string type_v = type.value_or("cardinal");
  // Fetching the rules here makes a locale without them fail at construction. It also uses the
  // same tag and type that select later takes from the key.
  icu::PluralRules* rules = plural_rules_of(tag, type_v);
  if (!rules) return throw_error("RangeError: No plural rules for the locale");
  out.add("locale", locale.tag);
  out.add("type", type_v);
  out.add("minimumIntegerDigits", Value::number(digits.min_integer));
  if (digits.show_fraction) {
    out.add("minimumFractionDigits", Value::number(digits.min_fraction));
    out.add("maximumFractionDigits", Value::number(digits.max_fraction));
  }
  if (digits.show_significant) {
    out.add("minimumSignificantDigits", Value::number(digits.min_significant));
    out.add("maximumSignificantDigits", Value::number(digits.max_significant));
  }
  std::vector<Value> categories;
  // The caller owns the enumeration. A keyword it hands out lasts only until the next snext, so
  // each is converted to UTF-8 inside the loop.
  std::unique_ptr<icu::StringEnumeration> keywords(rules->getKeywords(status));
  while (keywords && U_SUCCESS(status)) {
    const icu::UnicodeString* keyword = keywords->snext(status);
    if (!keyword) break;
    categories.push_back(Value::from_string(utf8_text(*keyword)));
  }
  out.add("pluralCategories", Value::new_array(std::move(categories)));
  std::string skeleton = precision_stem(digits, false) + " rounding-mode-half-up";
  // A minimum of 3 adds " integer-width/+000", one zero for each required digit; a minimum of 1
  // adds nothing.
  if (digits.min_integer > 1) skeleton += " integer-width/+" + std::string(static_cast<size_t>(digits.min_integer), '0');
  // The key is all that select gets of these settings, so its field order must match the positions
  // select reads.
  out.key = "PluralRules|" + tag + "|" + type_v + "|" + skeleton;
  return std::nullopt;
}

// The number is formatted before the rules see it, because visible digits can change the category:
// in English 1 is "one", but with a minimum of one fraction digit it is "1.0" and gives "other".
Completion intl_plural_select(const Value& self, const Value* args, size_t argc) {
  std::string key;
  if (IntlThrow t = intl_key_of(self, "PluralRules", "select", key)) return std::move(*t);
  double n = 0;
  if (IntlThrow t = number_of_arg(arg_at(args, argc, 0), n)) return std::move(*t);
  // "PluralRules|<locale>|<type>|<skeleton>"
  const std::vector<std::string> parts = key_fields(key, 3);
  icu::PluralRules* rules = plural_rules_of(parts[0], parts[1]);
  // The formatter's key carries the locale and the skeleton but not the type, as cardinal and
  // ordinal selection format the number alike.
  const icu::number::LocalizedNumberFormatter* formatter = number_formatter("NumberFormat|" + parts[0] + "|" + parts[2]);
  if (!rules || !formatter) return throw_error("RangeError: No plural rules for the locale");
  UErrorCode status = U_ZERO_ERROR;
  const icu::number::FormattedNumber formatted = formatter->formatDouble(n, status);
  const icu::UnicodeString category = rules->select(formatted, status);
  // A failed format or selection shares this status and answers "other", the category every plural
  // rule set has.
  if (U_FAILURE(status)) return Completion::normal(Value::from_str("other"));
  return Completion::normal(Value::from_string(utf8_text(category)));
}

}  // namespace js
