#pragma once
// What an Intl constructor resolves its locales and options to (ECMA-402's
// internal slots): the members resolvedOptions gives, in its order, and the
// text naming the ICU object that does the work, which begins with the
// constructor's name and a "|". An instance keeps both as hidden members.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "intl/intl_options.h"
#include "js/intl.h"
#include "js/value.h"

namespace js {

struct IntlRecord {
  std::vector<std::pair<std::string, Value>> resolved;
  std::string key;
  void add(std::string name, Value v) { resolved.emplace_back(std::move(name), std::move(v)); }
  void add(std::string name, std::string_view text) { add(std::move(name), Value::from_str(text)); }
};

// The record's key of an instance of constructor `kind`, or the TypeError
// for a receiver that is no such instance.
IntlThrow intl_key_of(const Value& self, std::string_view kind, std::string_view method, std::string& key);

// The `count` fields of a key after its constructor's name, the last one
// holding the rest of the text.
std::vector<std::string> key_fields(const std::string& key, size_t count);

// The steps that begin most initialisations: CanonicalizeLocaleList,
// CoerceOptionsToObject and the localeMatcher option.
IntlThrow begin_initialization(const Value& locales, const Value& options_arg, std::vector<std::string>& requested,
                               Value& options);

// The key `initialize` gives for (locales, undefined options), cached per
// thread by `kind` and the locales text when locales is undefined or a
// string: the toLocaleString methods called in a loop resolve once. The
// resolved options are not kept.
using Initialize = IntlThrow (*)(const Value& locales, const Value& options, IntlRecord& out);
IntlThrow key_for_locales(std::string_view kind, const Value& locales, const Value& options, Initialize initialize,
                          std::string& key);

// The initialisations, each from the constructor's (locales, options).
IntlThrow initialize_number_format(const Value& locales, const Value& options, IntlRecord& out);
IntlThrow initialize_date_time_format(const Value& locales, const Value& options, IntlRecord& out);
IntlThrow initialize_collator(const Value& locales, const Value& options, IntlRecord& out);
IntlThrow initialize_plural_rules(const Value& locales, const Value& options, IntlRecord& out);
IntlThrow initialize_relative_time_format(const Value& locales, const Value& options, IntlRecord& out);
IntlThrow initialize_list_format(const Value& locales, const Value& options, IntlRecord& out);
IntlThrow initialize_segmenter(const Value& locales, const Value& options, IntlRecord& out);
IntlThrow initialize_display_names(const Value& locales, const Value& options, IntlRecord& out);
// The same with the component defaults of Date's locale texts.
IntlThrow initialize_date_time_format(const Value& locales, const Value& options, DateTimeDefaults defaults,
                                      IntlRecord& out);

}  // namespace js
