// Intl.ListFormat (ECMA-402 §13) on ICU's list formatter: conjunction,
// disjunction and unit lists in long, short and narrow widths.
#include <memory>

#include <unicode/listformatter.h>

#include "intl/icu_bridge.h"
#include "intl/intl_record.h"
#include "intl/locale_resolution.h"
#include "js/builtins.h"
#include "js/intl.h"
#include "js/iteration.h"
#include "js/vm.h"

namespace js {

namespace {

// Formats lists by way of a text key that names the ICU formatter. Initialisation validates the
// options and writes locale, type and style into the key; each later call reads the key back from
// the instance, gathers the strings and fetches the formatter from the cache, which builds it by
// splitting that same key. The field order must therefore agree between list_formatter and
// initialize_list_format. Both public methods share format_list and differ only in how they
// present its result.
icu::ListFormatter* list_formatter(const std::string& key) {
  return cached_icu_object<icu::ListFormatter>(key, [&]() -> std::unique_ptr<icu::ListFormatter> {
    // "ListFormat|<locale>|<type>|<style>"
    const std::vector<std::string> parts = key_fields(key, 3);
    const std::string &type = parts[1], &style = parts[2];
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(parts[0], status);
    std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(
        locale, type == "disjunction" ? ULISTFMT_TYPE_OR : type == "unit" ? ULISTFMT_TYPE_UNITS : ULISTFMT_TYPE_AND,
        style == "narrow" ? ULISTFMT_WIDTH_NARROW : style == "short" ? ULISTFMT_WIDTH_SHORT : ULISTFMT_WIDTH_WIDE,
        status));
    // One check covers both ICU calls, since an ICU function given a failed status does nothing
    // and leaves it failed. The null result becomes a RangeError in format_list.
    return U_SUCCESS(status) ? std::move(formatter) : nullptr;
  });
}

// ECMA-402 §13.5.3 StringListFromIterable: undefined is the empty list; each
// value the iterable gives must be a string.
IntlThrow strings_of(const Value& list, std::vector<icu::UnicodeString>& out) {
  if (list.is_undefined()) return std::nullopt;
  Vm* vm = current_vm();
  if (!vm) return throw_error("TypeError: no script is running");
  // A string counts as iterable, so "ab" is a list of its characters; other primitives, such as
  // numbers, are refused before iteration begins.
  if (!list.is_str() && !list.is_object_type()) return throw_error("TypeError: " + list.to_string() + " is not iterable");
  CollectedValues values = collect_iterable(*vm, list);
  if (values.thrown) return Completion::thrown_value(values.error);
  out.reserve(values.values.size());
  for (const Value& v : values.values) {
    if (!v.is_str()) return throw_error("TypeError: Iterable yielded " + v.to_string() + " which is not a string");
    out.push_back(icu_text(v.str()));
  }
  return std::nullopt;
}

IntlThrow format_list(const Value& self, std::string_view method, const Value* args, size_t argc,
                      icu::FormattedList& out) {
  std::string key;
  // The receiver is checked before the argument is iterated, so a call on the wrong kind of object
  // throws without running the iterable's code.
  if (IntlThrow t = intl_key_of(self, "ListFormat", method, key)) return t;
  std::vector<icu::UnicodeString> items;
  if (IntlThrow t = strings_of(arg_at(args, argc, 0), items)) return t;
  icu::ListFormatter* formatter = list_formatter(key);
  if (!formatter) return throw_error("RangeError: No list patterns for the locale");
  UErrorCode status = U_ZERO_ERROR;
  out = formatter->formatStringsToValue(items.data(), static_cast<int32_t>(items.size()), status);
  if (U_FAILURE(status)) return throw_error("RangeError: The list could not be formatted");
  return std::nullopt;
}

}  // namespace

IntlThrow initialize_list_format(const Value& locales, const Value& options_arg, IntlRecord& out) {
  std::vector<std::string> requested;
  Value options;
  if (IntlThrow t = begin_initialization(locales, options_arg, requested, options)) return t;
  std::optional<std::string> type, style;
  // No extension keys are wanted here, so the resolved tag carries none: "de-u-nu-latn" resolves
  // to plain "de" where ICU has German.
  const ResolvedLocale locale = resolve_locale(requested, {});
  // Getters make the order of reads visible to script, so `type` must stay ahead of `style`.
  if (IntlThrow t = string_option(options, "type", {"conjunction", "disjunction", "unit"}, type)) return t;
  if (IntlThrow t = string_option(options, "style", {"long", "short", "narrow"}, style)) return t;
  out.add("locale", locale.tag);
  out.add("type", type.value_or("conjunction"));
  out.add("style", style.value_or("long"));
  UErrorCode status = U_ZERO_ERROR;
  // With no options and locale "en" the key is "ListFormat|en|conjunction|long". Type and style
  // come from the fixed sets above, so neither can contain the "|" separator.
  out.key = "ListFormat|" + locale.icu.toLanguageTag<std::string>(status) + "|" + type.value_or("conjunction") + "|" +
            style.value_or("long");
  return std::nullopt;
}

Completion intl_list_format(const Value& self, const Value* args, size_t argc) {
  icu::FormattedList formatted;
  if (IntlThrow t = format_list(self, "format", args, argc, formatted)) return std::move(*t);
  UErrorCode status = U_ZERO_ERROR;
  return Completion::normal(Value::from_string(utf8_text(formatted.toString(status))));
}

Completion intl_list_format_to_parts(const Value& self, const Value* args, size_t argc) {
  icu::FormattedList formatted;
  if (IntlThrow t = format_list(self, "formatToParts", args, argc, formatted)) return std::move(*t);
  UErrorCode status = U_ZERO_ERROR;
  const icu::UnicodeString text = formatted.toString(status);
  std::vector<Value> parts;
  auto push = [&](std::string_view type, int32_t a, int32_t b) {
    // Empty ranges add no part, which avoids a blank literal before an element that starts the
    // text or after one that ends it.
    if (b > a)
      parts.push_back(Value::object_from_plain_pairs(
          {{"type", Value::from_str(type)}, {"value", Value::from_string(utf8_text(text.tempSubStringBetween(a, b)))}}));
  };
  icu::ConstrainedFieldPosition position;
  // ICU is asked for element spans alone; the literals are the gaps between them. For "a, b, and
  // c" the elements are [0,1), [3,4) and [10,11), so the gaps [1,3) and [4,10) become ", " and ",
  // and ". Offsets count UTF-16 units, which is why `text` is sliced before its conversion to
  // UTF-8.
  position.constrainField(UFIELD_CATEGORY_LIST, ULISTFMT_ELEMENT_FIELD);
  int32_t at = 0;
  while (formatted.nextPosition(position, status) && U_SUCCESS(status)) {
    push("literal", at, position.getStart());
    push("element", position.getStart(), position.getLimit());
    at = position.getLimit();
  }
  // Text after the last element, or the whole text when there were no elements, becomes the
  // closing literal.
  push("literal", at, text.length());
  return Completion::normal(Value::new_array(std::move(parts)));
}

}  // namespace js
