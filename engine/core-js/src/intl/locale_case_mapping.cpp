// String.prototype.toLocaleUpperCase and toLocaleLowerCase (ECMA-402
// §19.1.2-3 TransformCase): the first requested locale's language picks the
// case rules, Turkish, Azeri and Lithuanian having their own (dotted and
// dotless i, the Lithuanian dot above); every other language maps as the
// root does.
#include <unicode/unistr.h>

#include "intl/icu_bridge.h"
#include "intl/locale_resolution.h"
#include "js/builtins.h"
#include "js/intl.h"

namespace js {

Completion locale_case_map(std::string_view text, const Value& locales, bool upper) {
  std::vector<std::string> requested;
  if (IntlThrow t = canonical_locale_list(locales, requested)) return std::move(*t);
  const std::string tag = requested.empty() ? std::string(kDefaultLocale) : requested.front();
  const std::string language = tag.substr(0, tag.find('-'));
  const icu::Locale rules(language == "tr" || language == "az" || language == "lt" ? language.c_str() : "");
  icu::UnicodeString mapped = icu_text(text);
  if (upper) mapped.toUpper(rules);
  else mapped.toLower(rules);
  return Completion::normal(Value::from_string(utf8_text(mapped)));
}

}  // namespace js
