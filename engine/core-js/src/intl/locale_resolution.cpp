// Locale tags and the lookup matcher over ICU's locales (ECMA-402 §9.2).
#include "intl/locale_resolution.h"

#include <algorithm>
#include <memory>
#include <unordered_set>

#include <unicode/numsys.h>

#include "builtins/argument_conversions.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/vm.h"

namespace js {

namespace {

// The tags of every locale ICU holds data for, made once.
const std::unordered_set<std::string>& available_locales() {
  // Initialisation of a function-local static runs once even when several threads arrive together,
  // and the set is only read afterwards.
  static const std::unordered_set<std::string> tags = [] {
    std::unordered_set<std::string> out;
    int32_t count = 0;
    const icu::Locale* all = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
      UErrorCode status = U_ZERO_ERROR;
      std::string tag = all[i].toLanguageTag<std::string>(status);
      if (U_SUCCESS(status)) out.insert(std::move(tag));
    }
    // The default locale is added by hand so that lookup finds it whatever data ICU was built
    // with.
    out.insert(std::string(kDefaultLocale));
    return out;
  }();
  return tags;
}

// `tag` up to its first extension or private-use singleton.
std::string_view base_of(std::string_view tag) {
  // A singleton is one character between two hyphens, so "de-DE-u-co-phonebk" is cut at index 5 to
  // "de-DE". Writing the bound as i + 2 < size avoids unsigned wraparound on very short tags.
  for (size_t i = 0; i + 2 < tag.size(); ++i)
    if (tag[i] == '-' && tag[i + 2] == '-') return tag.substr(0, i);
  if (tag.size() >= 2 && tag[tag.size() - 2] == '-') return tag.substr(0, tag.size() - 2);
  return tag;
}

// ECMA-402 §9.2.2 BestAvailableLocale.
std::optional<std::string> best_available(std::string candidate) {
  const auto& available = available_locales();
  // Subtags are dropped from the right until a known locale is left: "zh-Hant-TW", then "zh-Hant",
  // then "zh". The comparison is exact, so the candidate must already have canonical casing.
  while (!candidate.empty()) {
    if (available.count(candidate)) return candidate;
    size_t cut = candidate.rfind('-');
    if (cut == std::string::npos) return std::nullopt;
    // A singleton left at the end would be meaningless, so it goes with the subtag after it:
    // "en-a-foo" shrinks to "en", not "en-a".
    if (cut >= 2 && candidate[cut - 2] == '-') cut -= 2;
    candidate.resize(cut);
  }
  return std::nullopt;
}

// The key/value pairs of the tag's -u- extension (a key with no value as
// "true"'s empty form).
std::vector<std::pair<std::string, std::string>> unicode_keys_of(std::string_view tag) {
  std::vector<std::pair<std::string, std::string>> out;
  const size_t u = tag.find("-u-");
  if (u == std::string_view::npos) return out;
  std::string_view rest = tag.substr(u + 3);
  std::pair<std::string, std::string>* current = nullptr;
  while (!rest.empty()) {
    const size_t dash = rest.find('-');
    const std::string_view sub = rest.substr(0, dash);
    rest = dash == std::string_view::npos ? std::string_view() : rest.substr(dash + 1);
    // Another singleton starts a different extension and ends this one. Two-character subtags are
    // keys and longer ones extend the current key's value, so "ca-islamic-civil-kn" gives ca =
    // "islamic-civil" and kn = "". Longer subtags ahead of the first key are skipped.
    if (sub.size() == 1) break;
    if (sub.size() == 2) {
      out.emplace_back(std::string(sub), std::string());
      // Growing the vector can move its elements, so the pointer is taken afresh after each
      // insertion.
      current = &out.back();
    } else if (current) {
      if (!current->second.empty()) current->second += '-';
      current->second += sub;
    }
  }
  return out;
}

bool is_one_of(std::string_view v, std::initializer_list<std::string_view> all) {
  return std::find(all.begin(), all.end(), v) != all.end();
}

}  // namespace

bool valid_locale_key_value(std::string_view key, std::string_view value) {
  if (key == "nu") {
    if (value.empty() || value.size() > 8) return false;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberingSystem> ns(
        icu::NumberingSystem::createInstanceByName(std::string(value).c_str(), status));
    // Algorithmic systems are refused because they spell numbers by rules instead of mapping ten
    // digits.
    return U_SUCCESS(status) && ns && !ns->isAlgorithmic();
  }
  if (key == "ca")
    return is_one_of(value, {"buddhist", "chinese", "coptic", "dangi", "ethioaa", "ethiopic", "gregory", "hebrew",
                             "indian", "islamic", "islamic-civil", "islamic-rgsa", "islamic-tbla", "islamic-umalqura",
                             "iso8601", "japanese", "persian", "roc"});
  if (key == "hc") return is_one_of(value, {"h11", "h12", "h23", "h24"});
  if (key == "kn") return is_one_of(value, {"true", "false", ""});
  if (key == "kf") return is_one_of(value, {"upper", "lower", "false"});
  if (key == "co")
    return is_one_of(value, {"big5han", "compat", "dict", "direct", "ducet", "emoji", "eor", "gb2312", "phonebk",
                             "phonetic", "pinyin", "reformed", "searchjl", "stroke", "trad", "unihan", "zhuyin"});
  return false;
}

std::optional<std::string> canonical_locale_tag(std::string_view tag) {
  // ICU accepts "_" and a bare "root"; BCP 47 takes neither.
  if (tag.empty() || tag.find('_') != std::string_view::npos || tag.size() > 1000) return std::nullopt;
  // Limiting the text to ASCII letters, digits and hyphens keeps ICU's own keyword syntax, such as
  // "@", away from the parser.
  for (char c : tag)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale loc = icu::Locale::forLanguageTag(icu::StringPiece(tag.data(), static_cast<int32_t>(tag.size())), status);
  if (U_FAILURE(status) || loc.isBogus()) return std::nullopt;
  loc.canonicalize(status);
  if (U_FAILURE(status)) return std::nullopt;
  std::string out = loc.toLanguageTag<std::string>(status);
  if (U_FAILURE(status) || out.empty()) return std::nullopt;
  // Language subtags of 4 letters, or of 1, are not in BCP 47's grammar.
  const size_t first = out.find('-');
  const size_t lang = first == std::string::npos ? out.size() : first;
  // ICU can reduce a tag to "und", so that result is accepted only when the input itself began
  // with "und".
  if (lang == 1 || lang == 4 || lang > 8 || out == "und" && tag.substr(0, 3) != "und") return std::nullopt;
  return out;
}

IntlThrow canonical_locale_list(const Value& locales, std::vector<std::string>& out) {
  out.clear();
  if (locales.is_undefined()) return std::nullopt;
  std::vector<Value> items;
  if (locales.is_str()) {
    items.push_back(locales);
  } else if (locales.is_array()) {
    const ArrayData& data = *locales.array_data();
    ReadBorrow reading(data.borrow);
    // The elements are copied out first because converting them below can run script, which could
    // change the array during the walk.
    items = data.items;
  } else if (locales.is_null()) {
    return throw_error("TypeError: Cannot convert undefined or null to object");
  } else if (locales.is_object_type()) {
    // An array-like: its length and indexed members.
    Value length;
    if (IntlThrow thrown = read_intl_option(locales, "length", length)) return thrown;
    double n = 0;
    if (IntlThrow thrown = number_of_arg(length, n)) return thrown;
    // A NaN length reads nothing: std::min hands back its first argument, NaN, and 0 < NaN is
    // false. At most 1000 indexes are read.
    for (double i = 0; i < std::min(n, 1000.0); ++i) {
      Value item;
      if (IntlThrow thrown = read_intl_option(locales, std::to_string(static_cast<int>(i)), item)) return thrown;
      items.push_back(std::move(item));
    }
  }
  for (const Value& item : items) {
    if (!item.is_str() && !item.is_object_type()) return throw_error("TypeError: Language ID should be string or object.");
    std::string text;
    if (IntlThrow thrown = text_of_arg(item, text)) return thrown;
    std::optional<std::string> tag = canonical_locale_tag(text);
    if (!tag) return throw_error("RangeError: Incorrect locale information provided");
    // Duplicates are compared after canonicalisation, so "en-us" and "en-US" become one entry. The
    // first occurrence keeps its place, since the order is the caller's order of preference.
    if (std::find(out.begin(), out.end(), *tag) == out.end()) out.push_back(std::move(*tag));
  }
  return std::nullopt;
}

std::string ResolvedLocale::value_of(std::string_view key) const {
  for (const auto& [k, v] : keys)
    if (k == key) return v;
  return {};
}

ResolvedLocale resolve_locale(const std::vector<std::string>& requested, std::vector<LocaleKeyOption> wanted) {
  std::string matched;
  std::string_view from_tag;
  for (const std::string& tag : requested) {
    if (std::optional<std::string> found = best_available(std::string(base_of(tag)))) {
      matched = std::move(*found);
      from_tag = tag;
      break;
    }
  }
  // With no match, `from_tag` is still empty, so the default locale takes no extension keys from
  // the rejected tags.
  if (matched.empty()) matched = kDefaultLocale;
  ResolvedLocale out;
  const auto tag_keys = unicode_keys_of(from_tag);
  std::string extension;
  // Only wanted keys are looked at, so other extension keys in the tag reach neither the resolved
  // tag nor the ICU locale.
  for (const LocaleKeyOption& want : wanted) {
    std::optional<std::string> value;
    bool in_tag = false;
    for (const auto& [k, v] : tag_keys) {
      if (k != want.key) continue;
      // A key with no value means "true" where that is a value.
      std::string given = v.empty() && valid_locale_key_value(k, "true") ? "true" : v;
      if (valid_locale_key_value(k, given)) value = given, in_tag = true;
      break;
    }
    // A valid option beats the tag, and an invalid one is ignored without an error. The tag keeps
    // its key only if both agree: "ja-u-ca-japanese" with option "gregory" resolves to tag "ja"
    // and ca = "gregory", while option "japanese" leaves the tag whole.
    if (want.option && valid_locale_key_value(want.key, *want.option)) {
      if (value != want.option) in_tag = false;
      value = want.option;
    }
    if (!value) continue;
    out.keys.emplace_back(std::string(want.key), *value);
    if (in_tag) {
      extension += "-" + std::string(want.key);
      // "true" is written as the bare key, so kn = "true" adds "-kn".
      if (*value != "true") extension += "-" + *value;
    }
  }
  out.tag = extension.empty() ? matched : matched + "-u" + extension;
  UErrorCode status = U_ZERO_ERROR;
  out.icu = icu::Locale::forLanguageTag(matched, status);
  // The ICU locale receives every resolved key, including those set by options that `out.tag`
  // leaves out, so formatters must be built from `icu`, not from `tag`. Each key has its own
  // status because a failed one would make ICU skip the keys after it.
  for (const auto& [k, v] : out.keys) {
    UErrorCode key_status = U_ZERO_ERROR;
    out.icu.setUnicodeKeywordValue(k, v, key_status);
  }
  return out;
}

std::string numbering_system_of(const ResolvedLocale& locale) {
  // A resolved "nu" key wins; otherwise ICU names the locale's default system, with "latn" if that
  // lookup fails.
  std::string name = locale.value_of("nu");
  if (!name.empty()) return name;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberingSystem> ns(icu::NumberingSystem::createInstance(locale.icu, status));
  return U_SUCCESS(status) && ns ? ns->getName() : "latn";
}

std::vector<std::string> supported_locales(const std::vector<std::string>& requested) {
  std::vector<std::string> out;
  // Only the base is matched, but the full tag is returned: "de-DE-u-co-phonebk" is looked up as
  // "de-DE" and keeps its extension in the result.
  for (const std::string& tag : requested)
    if (best_available(std::string(base_of(tag)))) out.push_back(tag);
  return out;
}

}  // namespace js
