#pragma once
// BCP 47 language tags as Intl takes them (ECMA-402 §6.2, §9.2): the
// canonical form ICU gives a well-formed tag, the list a constructor's
// locales argument names, and the locale a constructor resolves to by the
// lookup matcher over the locales ICU holds data for. The default locale is
// always "en-US", whatever the machine's environment says, so text is the
// same on every machine.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <unicode/locid.h>

#include "intl/intl_options.h"

namespace js {

inline constexpr std::string_view kDefaultLocale = "en-US";

// The canonical form of `tag`, or none when it is not a well-formed
// Unicode BCP 47 locale identifier.
std::optional<std::string> canonical_locale_tag(std::string_view tag);
// ECMA-402 §9.2.1 CanonicalizeLocaleList: undefined gives none, a string
// itself, an array its elements (each a string or an object); a malformed
// tag is a RangeError, any other element a TypeError. Repeats are dropped.
IntlThrow canonical_locale_list(const Value& locales, std::vector<std::string>& out);

// One Unicode extension key a constructor looks at ("nu", "ca", "hc", "co",
// "kn", "kf") and the value its options give for it, if any.
struct LocaleKeyOption {
  std::string_view key;
  std::optional<std::string> option;
};

struct ResolvedLocale {
  // The resolved tag: the matched locale with the extension keys it keeps.
  std::string tag;
  // The same locale with every key in force, options' included.
  icu::Locale icu;
  // The value in force for a key, or empty.
  std::string value_of(std::string_view key) const;
  std::vector<std::pair<std::string, std::string>> keys;
};

// ECMA-402 §9.2.7 ResolveLocale with the lookup matcher (§9.2.3): the first
// requested locale that ICU has data for, itself or cut back a subtag at a
// time; else the default. Of the requested tag's -u- keys, those listed
// with a valid value are kept; an option's value wins over the tag's, and
// the key then leaves the tag unless both agree.
ResolvedLocale resolve_locale(const std::vector<std::string>& requested, std::vector<LocaleKeyOption> keys);
// The numbering system in force: the "nu" key's, else the locale's own.
std::string numbering_system_of(const ResolvedLocale& locale);
// ECMA-402 §9.2.8 LookupSupportedLocales: the requested locales with data.
std::vector<std::string> supported_locales(const std::vector<std::string>& requested);
// Whether `value` is a value ICU takes for extension key `key`.
bool valid_locale_key_value(std::string_view key, std::string_view value);

}  // namespace js
