// Intl.Segmenter (ECMA-402 §18) on ICU's break iterators: grapheme, word
// and sentence segments. segment(text) gives a Segments object whose
// iterator yields {segment, index, input} (and isWordLike for words), with
// containing(index); indexes count characters as this engine's strings do
// (code points).
#include <algorithm>
#include <cmath>
#include <memory>

#include <unicode/brkiter.h>

#include "base/utf8.h"
#include "builtins/argument_conversions.h"
#include "builtins/native_names.h"
#include "intl/icu_bridge.h"
#include "intl/intl_record.h"
#include "intl/locale_resolution.h"
#include "js/builtins.h"
#include "js/intl.h"
#include "js/iteration.h"
#include "js/object.h"

namespace js {

namespace {

// Iterators are cached by key, so segmenters with the same locale and granularity share one, along
// with its text and position. A caller must therefore set its own text before iterating. Any
// granularity but "word" and "sentence" gives grapheme boundaries.
icu::BreakIterator* break_iterator(const std::string& key) {
  return cached_icu_object<icu::BreakIterator>(key, [&]() -> std::unique_ptr<icu::BreakIterator> {
    // "Segmenter|<locale>|<granularity>"
    const std::vector<std::string> parts = key_fields(key, 2);
    const std::string& granularity = parts[1];
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(parts[0], status);
    std::unique_ptr<icu::BreakIterator> it(granularity == "word"       ? icu::BreakIterator::createWordInstance(locale, status)
                                           : granularity == "sentence" ? icu::BreakIterator::createSentenceInstance(locale, status)
                                                                       : icu::BreakIterator::createCharacterInstance(locale, status));
    return U_SUCCESS(status) ? std::move(it) : nullptr;
  });
}

// The same name is spelled out again inside the "__nonenum_" entry that segment adds, so the two
// must change together.
constexpr std::string_view kSegmentsSlot = "__segments__";

// The segment records of a Segments object.
std::vector<Value> records_of(const Value& segments) {
  // A script can call these methods on any receiver, so one without an own array in the slot
  // counts as having no segments.
  std::optional<Value> records = segments.is_object() ? get_own(segments, kSegmentsSlot) : std::nullopt;
  if (!records || !records->is_array()) return {};
  const ArrayData& data = *records->array_data();
  ReadBorrow reading(data.borrow);
  // Returns a copy made under the borrow, so callers can read members of the records after the
  // borrow has ended.
  return data.items;
}

// %SegmentsPrototype%.containing (ECMA-402 §18.6.2.1).
Completion segments_containing(const Value& self, const Value* args, size_t argc) {
  double n = 0;
  if (IntlThrow t = number_of_arg(arg_at(args, argc, 0), n)) return std::move(*t);
  // NaN counts as 0 and fractions are dropped toward zero: 2.9 becomes 2, and -0.5 becomes -0,
  // which passes the negative test below and finds the first segment.
  n = std::isnan(n) ? 0 : std::trunc(n);
  const std::vector<Value> records = records_of(self);
  if (records.empty() || n < 0) return Completion::normal(Value::undefined());
  // The last segment starting at or before n.
  auto after = std::upper_bound(records.begin(), records.end(), n, [](double x, const Value& r) {
    return x < get_member(r, "index").to_number();
  });
  if (after == records.begin()) return Completion::normal(Value::undefined());
  const Value& found = *(after - 1);
  // Segments adjoin, so this end matters only past the last one. In "hello world" by words,
  // "world" starts at 6 and ends at 11, so 11 and infinity give undefined.
  const double end = get_member(found, "index").to_number() +
                     static_cast<double>(base::utf8_length(get_member(found, "segment").to_string()));
  if (n >= end) return Completion::normal(Value::undefined());
  return Completion::normal(found);
}

Completion segments_iterator(const Value& self, const Value*, size_t) {
  return Completion::normal(make_list_iterator(records_of(self)));
}

}  // namespace

IntlThrow initialize_segmenter(const Value& locales, const Value& options_arg, IntlRecord& out) {
  std::vector<std::string> requested;
  if (IntlThrow t = canonical_locale_list(locales, requested)) return t;
  Value options = options_arg;
  // Undefined options pass through and yield the defaults.
  if (!options.is_undefined() && !options.is_object_type()) return throw_error("TypeError: Options must be an object");
  std::optional<std::string> matcher, granularity;
  // The value is read for its check alone: a bad one throws, and a good one does not affect the
  // resolution below.
  if (IntlThrow t = string_option(options, "localeMatcher", {"lookup", "best fit"}, matcher)) return t;
  const ResolvedLocale locale = resolve_locale(requested, {});
  if (IntlThrow t = string_option(options, "granularity", {"grapheme", "word", "sentence"}, granularity)) return t;
  out.add("locale", locale.tag);
  out.add("granularity", granularity.value_or("grapheme"));
  UErrorCode status = U_ZERO_ERROR;
  out.key = "Segmenter|" + locale.icu.toLanguageTag<std::string>(status) + "|" + granularity.value_or("grapheme");
  return std::nullopt;
}

// All segments are computed here, up front; containing and the iterator only read the stored
// records, so they never touch the shared break iterator.
Completion intl_segmenter_segment(const Value& self, const Value* args, size_t argc) {
  std::string key;
  if (IntlThrow t = intl_key_of(self, "Segmenter", "segment", key)) return std::move(*t);
  std::string input;
  if (IntlThrow t = text_of_arg(arg_at(args, argc, 0), input)) return std::move(*t);
  icu::BreakIterator* it = break_iterator(key);
  if (!it) return throw_error("RangeError: No break rules for the locale");
  // Granularity is the key's last field, so the suffix identifies it without splitting the key.
  const bool words = key.ends_with("|word");
  const icu::UnicodeString text = icu_text(input);
  // ICU keeps a reference to this string instead of copying it, so text must stay alive and
  // unchanged throughout the loop.
  it->setText(text);
  const Value input_value = Value::from_string(input);
  std::vector<Value> records;
  int32_t start = it->first();
  size_t index = 0;  // in code points
  // Boundaries are UTF-16 offsets, kept apart from index. Empty input reaches DONE at once and
  // leaves no records.
  for (int32_t end = it->next(); end != icu::BreakIterator::DONE; start = end, end = it->next()) {
    const icu::UnicodeString piece = text.tempSubStringBetween(start, end);
    std::vector<std::pair<std::string, Value>> members = {
        {"segment", Value::from_string(utf8_text(piece))},
        {"index", Value::number(static_cast<double>(index))},
        {"input", input_value},
    };
    // The rule status belongs to the boundary next just returned, so it must be read before the
    // loop advances. Values below the limit mark spaces and punctuation.
    if (words) members.emplace_back("isWordLike", Value::boolean(it->getRuleStatus() >= UBRK_WORD_NONE_LIMIT));
    records.push_back(Value::object_from_plain_pairs(std::move(members)));
    // A character outside the basic plane spans two UTF-16 units but moves index by one.
    index += static_cast<size_t>(piece.countChar32());
  }
  // The cached iterator outlives this call while text does not, so it is pointed away from text
  // before returning.
  it->setText(icu::UnicodeString());
  return Completion::normal(Value::object_from_pairs({
      {std::string(kSegmentsSlot), Value::new_array(std::move(records))},
      {"__nonenum___segments__", Value::boolean(true)},
      {"containing", named_native(segments_containing, "containing", 1)},
      {"__nonenum_containing", Value::boolean(true)},
      {"@@iterator", named_native(segments_iterator, "[Symbol.iterator]", 0)},
      {"__nonenum_@@iterator", Value::boolean(true)},
  }));
}

}  // namespace js
