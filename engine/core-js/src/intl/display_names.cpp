// Intl.DisplayNames (ECMA-402 §12) on ICU's locale display names: the names
// of languages, regions, scripts, currencies, calendars and date-time
// fields in the locale, with the code itself (fallback "code") or undefined
// (fallback "none") where the locale has no name.
#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/locdspnm.h>
#include <unicode/ucurr.h>

#include "builtins/argument_conversions.h"
#include "intl/icu_bridge.h"
#include "intl/intl_record.h"
#include "intl/locale_resolution.h"
#include "js/builtins.h"
#include "js/intl.h"

namespace js {

namespace {

// "DisplayNames|<locale>|<style>|<type>|<fallback>|<languageDisplay>"
constexpr size_t kDisplayKeyFields = 5;

// Gets the ICU object for parts, which holds locale, style, type, fallback and languageDisplay in
// that order. The cache key leaves out type and fallback because they don't change how the object
// is built, so a region and a script instance can share "names|en|long|dialect". The cache owns
// the object and drops it when a later miss finds the cache full, so use the pointer at once and
// don't keep it. Null means ICU built nothing; that result isn't cached.
icu::LocaleDisplayNames* display_names(const std::vector<std::string>& parts) {
  const std::string key = "names|" + parts[0] + "|" + parts[1] + "|" + parts[4];
  return cached_icu_object<icu::LocaleDisplayNames>(key, [&]() -> std::unique_ptr<icu::LocaleDisplayNames> {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(parts[0], status);
    // "narrow" and "short" both ask for the short names. UDISPCTX_NO_SUBSTITUTE makes ICU give no
    // text for a code it can't name; otherwise it would hand back the code itself, and fallback
    // "none" could never take effect.
    UDisplayContext contexts[] = {
        parts[4] == "standard" ? UDISPCTX_STANDARD_NAMES : UDISPCTX_DIALECT_NAMES,
        parts[1] == "long" ? UDISPCTX_LENGTH_FULL : UDISPCTX_LENGTH_SHORT,
        UDISPCTX_NO_SUBSTITUTE,
    };
    // The 3 is the length of contexts and must change with it.
    return std::unique_ptr<icu::LocaleDisplayNames>(icu::LocaleDisplayNames::createInstance(locale, contexts, 3));
  });
}

bool all_of_class(std::string_view s, bool (*ok)(char)) {
  for (char c : s)
    if (!ok(c)) return false;
  // Without this an empty string would pass, since the loop finds no character to refuse.
  return !s.empty();
}
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit_char(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_alpha(c) || is_digit_char(c); }

std::string upper(std::string s) {
  // Only ASCII letters change, whatever the C locale: 'u' (117) becomes 'U' (85), while the digits
  // of a region such as "419" stay as they are.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// ECMA-402 §12.5.1 CanonicalCodeForDisplayNames: the canonical code, or
// none for a malformed one (a RangeError).
std::optional<std::string> canonical_code(std::string_view type, const std::string& code) {
  if (type == "language") {
    // A display name is for a bare language tag, so "de-u-co-phonebk" is refused before it is
    // canonicalized.
    if (code.find("-u-") != std::string::npos || code.find("-x-") != std::string::npos) return std::nullopt;
    return canonical_locale_tag(code);
  }
  if (type == "region") {
    // Two letters or three digits: "us" gives "US", "419" stays "419", and "usa" or "41" is
    // malformed.
    if ((code.size() == 2 && all_of_class(code, is_alpha)) || (code.size() == 3 && all_of_class(code, is_digit_char)))
      return upper(code);
    return std::nullopt;
  }
  if (type == "script") {
    if (code.size() != 4 || !all_of_class(code, is_alpha)) return std::nullopt;
    // Title case, so "LATN" becomes "Latn". The casts to unsigned char matter because toupper and
    // tolower are undefined for negative char values.
    std::string out = code;
    out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    for (size_t i = 1; i < out.size(); ++i) out[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(out[i])));
    return out;
  }
  if (type == "currency") {
    if (code.size() != 3 || !all_of_class(code, is_alpha)) return std::nullopt;
    return upper(code);
  }
  if (type == "calendar") {
    if (!valid_locale_key_value("ca", code) && !(code.size() >= 3 && code.size() <= 8 && all_of_class(code, is_alnum)))
      return std::nullopt;
    // Both spellings end as "gregory", which is also what the caller sees when the fallback
    // returns the code; name_of turns it back for ICU.
    return code == "gregorian" ? "gregory" : code;
  }
  // dateTimeField
  static constexpr std::string_view kFields[] = {"era",  "year",   "quarter", "month",  "weekOfYear", "weekday",
                                                 "day",  "dayPeriod", "hour", "minute", "second",     "timeZoneName"};
  // The match is exact, so "Year" is refused. Each name here needs an entry in date_field_of too.
  for (std::string_view f : kFields)
    if (f == code) return code;
  return std::nullopt;
}

// Expects a code that canonical_code has accepted. Both tables hold the same twelve names, so the
// final return isn't reached for such a code; a name added only to canonical_code would silently
// be shown as the era.
UDateTimePatternField date_field_of(std::string_view code) {
  static constexpr std::pair<std::string_view, UDateTimePatternField> kFields[] = {
      {"era", UDATPG_ERA_FIELD},         {"year", UDATPG_YEAR_FIELD},     {"quarter", UDATPG_QUARTER_FIELD},
      {"month", UDATPG_MONTH_FIELD},     {"weekOfYear", UDATPG_WEEK_OF_YEAR_FIELD},
      {"weekday", UDATPG_WEEKDAY_FIELD}, {"day", UDATPG_DAY_FIELD},       {"dayPeriod", UDATPG_DAYPERIOD_FIELD},
      {"hour", UDATPG_HOUR_FIELD},       {"minute", UDATPG_MINUTE_FIELD}, {"second", UDATPG_SECOND_FIELD},
      {"timeZoneName", UDATPG_ZONE_FIELD}};
  for (const auto& [name, field] : kFields)
    if (name == code) return field;
  return UDATPG_ERA_FIELD;
}

// The locale's name of the canonical code, or empty.
icu::UnicodeString name_of(const std::vector<std::string>& parts, const std::string& code) {
  const std::string& type = parts[2];
  icu::UnicodeString out;
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(parts[0], status);
  if (type == "currency") {
    // ucurr_getName wants a NUL-terminated UTF-16 code, so iso has to stay alive through the call.
    icu::UnicodeString iso = icu_text(code);
    UBool is_choice = false;
    int32_t length = 0;
    const UChar* name = ucurr_getName(iso.getTerminatedBuffer(), locale.getName(),
                                      parts[1] == "long" ? UCURR_LONG_NAME : parts[1] == "narrow" ? UCURR_NARROW_SYMBOL_NAME : UCURR_SYMBOL_NAME,
                                      &is_choice, &length, &status);
    // For a currency it doesn't know, ICU returns the code itself with U_USING_DEFAULT_WARNING,
    // which still counts as success. Treating that as no name leaves the choice to the instance's
    // fallback option. setTo copies the text out of ICU's own storage.
    if (U_SUCCESS(status) && status != U_USING_DEFAULT_WARNING && name) out.setTo(name, length);
    return out;
  }
  if (type == "dateTimeField") {
    UErrorCode g = U_ZERO_ERROR;
    // Built anew on each call, unlike the names below, which come from the per-thread cache.
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, g));
    if (U_FAILURE(g) || !generator) return out;
    return generator->getFieldDisplayName(date_field_of(code), parts[1] == "long" ? UDATPG_WIDE : parts[1] == "short"
                                                                                      ? UDATPG_ABBREVIATED
                                                                                      : UDATPG_NARROW);
  }
  icu::LocaleDisplayNames* names = display_names(parts);
  if (!names) return out;
  // A code without a name leaves out empty or bogus, and isEmpty is true for both. The calendar
  // branch needs ICU's older key "calendar" and value "gregorian" in place of "gregory".
  if (type == "language") names->localeDisplayName(code.c_str(), out);
  else if (type == "region") names->regionDisplayName(code.c_str(), out);
  else if (type == "script") names->scriptDisplayName(code.c_str(), out);
  else if (type == "calendar") names->keyValueDisplayName("calendar", code == "gregory" ? "gregorian" : code.c_str(), out);
  return out;
}

}  // namespace

// Reads the options in a fixed order, which a script can observe through getters on the options
// object, and fills out only after every check has passed.
IntlThrow initialize_display_names(const Value& locales, const Value& options_arg, IntlRecord& out) {
  std::vector<std::string> requested;
  if (IntlThrow t = canonical_locale_list(locales, requested)) return t;
  if (!options_arg.is_object_type()) return throw_error("TypeError: Options must be an object");
  const Value& options = options_arg;
  std::optional<std::string> matcher, style, type, fallback, language_display;
  // The matcher is read only to be validated; resolve_locale isn't given it.
  if (IntlThrow t = string_option(options, "localeMatcher", {"lookup", "best fit"}, matcher)) return t;
  const ResolvedLocale locale = resolve_locale(requested, {});
  if (IntlThrow t = string_option(options, "style", {"narrow", "short", "long"}, style)) return t;
  if (IntlThrow t = string_option(options, "type",
                                  {"language", "region", "script", "currency", "calendar", "dateTimeField"}, type))
    return t;
  // type is the one option without a default, so its absence is an error.
  if (!type) return throw_error("TypeError: Required option type is missing");
  if (IntlThrow t = string_option(options, "fallback", {"code", "none"}, fallback)) return t;
  if (IntlThrow t = string_option(options, "languageDisplay", {"dialect", "standard"}, language_display)) return t;
  out.add("locale", locale.tag);
  out.add("style", style.value_or("long"));
  out.add("type", *type);
  out.add("fallback", fallback.value_or("code"));
  // Reported only for type "language", though the key below always carries a value for it.
  if (*type == "language") out.add("languageDisplay", language_display.value_or("dialect"));
  UErrorCode status = U_ZERO_ERROR;
  // For example "DisplayNames|en|long|region|code|dialect". The order must match the indexes used
  // on parts, and the number of fields after the kind must equal kDisplayKeyFields.
  out.key = "DisplayNames|" + locale.icu.toLanguageTag<std::string>(status) + "|" + style.value_or("long") + "|" + *type +
            "|" + fallback.value_or("code") + "|" + language_display.value_or("dialect");
  return std::nullopt;
}

Completion intl_display_names_of(const Value& self, const Value* args, size_t argc) {
  std::string key;
  if (IntlThrow t = intl_key_of(self, "DisplayNames", "of", key)) return std::move(*t);
  std::string code;
  if (IntlThrow t = text_of_arg(arg_at(args, argc, 0), code)) return std::move(*t);
  // key_fields returns exactly the count asked for, so parts[0] to parts[4] exist even for a
  // shorter key.
  const std::vector<std::string> parts = key_fields(key, kDisplayKeyFields);
  std::optional<std::string> canonical = canonical_code(parts[2], code);
  if (!canonical) return throw_error("RangeError: invalid_argument");
  const icu::UnicodeString name = name_of(parts, *canonical);
  // An empty name stands for every way of having none: an unknown code, an ICU failure or a
  // missing ICU object.
  if (!name.isEmpty()) return Completion::normal(Value::from_string(utf8_text(name)));
  if (parts[3] == "none") return Completion::normal(Value::undefined());
  // The canonical code is returned, not the caller's spelling: an unnamed "us" comes back as "US".
  return Completion::normal(Value::from_string(*canonical));
}

}  // namespace js
