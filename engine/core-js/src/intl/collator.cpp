// Intl.Collator (ECMA-402 §10) on ICU's collator: usage, sensitivity,
// ignorePunctuation, numeric and caseFirst become the collator's attributes,
// and compare runs the cached collator of the locale and attributes.
// String.prototype.localeCompare compares through the same steps.
#include <memory>

#include <unicode/coll.h>

#include "builtins/argument_conversions.h"
#include "intl/icu_bridge.h"
#include "intl/intl_record.h"
#include "intl/locale_resolution.h"
#include "js/builtins.h"
#include "js/intl.h"

namespace js {

namespace {

// The key's parts: "Collator|<locale>|<sensitivity>|<punctuation>".
icu::Collator* collator_of(const std::string& key) {
  // The builder works from the key text alone, so a setting that is to change how texts compare
  // has to be written into the key by initialize_collator.
  return cached_icu_object<icu::Collator>(key, [&]() -> std::unique_ptr<icu::Collator> {
    // For "Collator|de|base|true" the three fields after the kind are "de", "base" and "true".
    const std::vector<std::string> parts = key_fields(key, 3);
    const std::string &tag = parts[0], &sensitivity = parts[1];
    const bool ignore_punctuation = parts[2] == "true";
    UErrorCode status = U_ZERO_ERROR;
    // Numeric, caseFirst and collation have no attribute call below. The language tag is the one
    // part of the key that can carry them, as Unicode extension keywords.
    const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    // ICU calls do nothing once status holds a failure, so this one check covers both the tag and
    // the creation.
    if (U_FAILURE(status) || !collator) return nullptr;
    // Canonically equivalent texts compare equal (ECMA-402 §10.3.3.1).
    collator->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
    // Primary strength looks at base letters alone: a, á and A are all equal. Secondary strength
    // adds accents, so a and á differ while a and A stay equal.
    if (sensitivity == "base") collator->setStrength(icu::Collator::PRIMARY);
    if (sensitivity == "accent") collator->setStrength(icu::Collator::SECONDARY);
    // Primary strength with the case level switched on: a equals á, but a differs from A.
    if (sensitivity == "case") {
      collator->setStrength(icu::Collator::PRIMARY);
      collator->setAttribute(UCOL_CASE_LEVEL, UCOL_ON, status);
    }
    // Tertiary strength tells both accents and case apart.
    if (sensitivity == "variant") collator->setStrength(icu::Collator::TERTIARY);
    // Shifted handling makes blanks and punctuation ignorable at the strengths set above, so
    // "co-op" equals "coop".
    if (ignore_punctuation) collator->setAttribute(UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, status);
    // The attribute calls share one status, so a refused attribute gives no collator instead of a
    // partly configured one.
    return U_SUCCESS(status) ? std::move(collator) : nullptr;
  });
}

// Both public entries end here. A key that yields no collator becomes a RangeError, and ICU's
// result is mapped to exactly -1, 0 or 1.
Completion compare_with(const std::string& key, std::string_view a, std::string_view b) {
  icu::Collator* collator = collator_of(key);
  if (!collator) return throw_error("RangeError: Unsupported collator options");
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult order = collator->compareUTF8(icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
                                                        icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
  return Completion::normal(Value::number(order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0));
}

}  // namespace

// Reads the options in a fixed order, which script can observe through getters, and returns at the
// first throw; an empty result means success. Nothing is added to the record until the last option
// has been read.
IntlThrow initialize_collator(const Value& locales, const Value& options_arg, IntlRecord& out) {
  std::vector<std::string> requested;
  if (IntlThrow t = canonical_locale_list(locales, requested)) return t;
  Value options;
  if (IntlThrow t = coerce_intl_options(options_arg, options)) return t;
  std::optional<std::string> usage, matcher, collation, case_first, sensitivity;
  std::optional<bool> numeric, ignore_punctuation;
  if (IntlThrow t = string_option(options, "usage", {"sort", "search"}, usage)) return t;
  if (IntlThrow t = string_option(options, "localeMatcher", {"lookup", "best fit"}, matcher)) return t;
  if (IntlThrow t = string_option(options, "collation", {}, collation)) return t;
  if (IntlThrow t = bool_option(options, "numeric", numeric)) return t;
  if (IntlThrow t = string_option(options, "caseFirst", {"upper", "lower", "false"}, case_first)) return t;
  std::optional<std::string> numeric_text;
  // The kn keyword takes text. An option left out stays empty, so that it differs from an explicit
  // false when the locale is resolved.
  if (numeric) numeric_text = *numeric ? "true" : "false";
  ResolvedLocale locale = resolve_locale(requested, {{"co", collation}, {"kf", case_first}, {"kn", numeric_text}});
  if (IntlThrow t = string_option(options, "sensitivity", {"base", "accent", "case", "variant"}, sensitivity)) return t;
  if (IntlThrow t = bool_option(options, "ignorePunctuation", ignore_punctuation)) return t;
  const std::string usage_v = usage.value_or("sort");
  const std::string kf = locale.value_of("kf");
  const std::string kn = locale.value_of("kn");
  const std::string co = locale.value_of("co");
  out.add("locale", locale.tag);
  out.add("usage", usage_v);
  out.add("sensitivity", sensitivity.value_or("variant"));
  out.add("ignorePunctuation", Value::boolean(ignore_punctuation.value_or(false)));
  out.add("collation", co.empty() ? "default" : co);
  out.add("numeric", Value::boolean(kn == "true"));
  out.add("caseFirst", kf.empty() ? "false" : kf);
  // A copy, so that the search keyword goes into the key while the reported locale tag stays as
  // resolved.
  icu::Locale icu_locale = locale.icu;
  UErrorCode status = U_ZERO_ERROR;
  if (usage_v == "search") icu_locale.setUnicodeKeywordValue("co", "search", status);
  // Reset, since a failure left over from the keyword would otherwise stop the tag conversion
  // below.
  status = U_ZERO_ERROR;
  // Must keep the field order collator_of splits. Locale "de" with usage "search" and no other
  // options gives "Collator|de-u-co-search|variant|false".
  out.key = "Collator|" + icu_locale.toLanguageTag<std::string>(status) + "|" + sensitivity.value_or("variant") + "|" +
            (ignore_punctuation.value_or(false) ? "true" : "false");
  return std::nullopt;
}

// The receiver is checked before either argument is converted, and the first argument is converted
// before the second, which fixes the error thrown when several are bad.
Completion intl_collator_compare(const Value& self, const Value* args, size_t argc) {
  std::string key;
  if (IntlThrow t = intl_key_of(self, "Collator", "compare", key)) return std::move(*t);
  std::string a, b;
  if (IntlThrow t = text_of_arg(arg_at(args, argc, 0), a)) return std::move(*t);
  if (IntlThrow t = text_of_arg(arg_at(args, argc, 1), b)) return std::move(*t);
  return compare_with(key, a, b);
}

// Takes texts already converted. It needs just the key, which initialize_collator builds from the
// locales and options.
Completion locale_compare(std::string_view a, std::string_view b, const Value& locales, const Value& options) {
  std::string key;
  if (IntlThrow t = key_for_locales("Collator", locales, options, initialize_collator, key)) return std::move(*t);
  return compare_with(key, a, b);
}

}  // namespace js
