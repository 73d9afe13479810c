#pragma once
// The script global Intl (ECMA-402) on ICU's locale data. Locales resolve
// by BCP 47 lookup over the locales ICU holds, with "en-US" the default on
// every machine; options are read and checked once, at construction, and
// ICU's formatters are made on first use and cached per thread by locale
// and options.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "js/realm.h"
#include "js/value.h"

namespace js {

// A new namespace: DateTimeFormat, NumberFormat, Collator, PluralRules,
// RelativeTimeFormat, ListFormat, Segmenter, DisplayNames and
// getCanonicalLocales.
Value make_intl_namespace();
// Binds "Intl" to a new namespace.
void install_intl(GlobalBindings& globals);
// The constructor object of `name` ("__construct__", "__call__",
// "supportedLocalesOf" and its prototype); a name that is none of the
// others gives PluralRules.
Value intl_constructor_object(std::string_view name);
// A new instance of constructor `name` from (locales, options), with the
// realm's Intl.NAME.prototype, which holds "resolvedOptions" and its
// methods; a bad locale or option throws.
Completion intl_construct(std::string_view name, const Value* args, size_t argc);
// The instance methods, each working with the ICU object of `self`'s key (a
// TypeError for a receiver that is no instance of the kind).
Completion intl_number_format(const Value& self, const Value* args, size_t argc);
Completion intl_datetime_format(const Value& self, const Value* args, size_t argc);
Completion intl_collator_compare(const Value& self, const Value* args, size_t argc);
Completion intl_plural_select(const Value& self, const Value* args, size_t argc);
Completion intl_relative_time_format(const Value& self, const Value* args, size_t argc);
Completion intl_list_format(const Value& self, const Value* args, size_t argc);
// formatToParts: the text format gives, as {type, value} parts.
Completion intl_datetime_format_to_parts(const Value& self, const Value* args, size_t argc);
Completion intl_number_format_to_parts(const Value& self, const Value* args, size_t argc);
Completion intl_datetime_format_range(const Value& self, const Value* args, size_t argc);
Completion intl_relative_time_format_to_parts(const Value& self, const Value* args, size_t argc);
Completion intl_list_format_to_parts(const Value& self, const Value* args, size_t argc);
// DisplayNames' of: the locale's name of a code.
Completion intl_display_names_of(const Value& self, const Value* args, size_t argc);
// Segmenter's segment: a Segments object over the text.
Completion intl_segmenter_segment(const Value& self, const Value* args, size_t argc);
Completion intl_resolved_options(const Value& self, const Value* args, size_t argc);
Completion intl_supported_locales_of(const Value& self, const Value* args, size_t argc);
Completion intl_get_canonical_locales(const Value& self, const Value* args, size_t argc);

// Which components a date text needs and which it shows when none is
// asked (ECMA-402 §11.1.2 CreateDateTimeFormat's required and defaults).
struct DateTimeDefaults {
  enum Kind : uint8_t { Any, Date, Time, All };
  Kind required = Any;
  Kind defaults = Date;
};
// Date.prototype.toLocaleString, toLocaleDateString and toLocaleTimeString
// (ECMA-402 §21.4.4) of time value `t` with (locales, options).
Completion date_to_locale_text(double t, const Value* args, size_t argc, DateTimeDefaults defaults);

// String.prototype.localeCompare's order of `a` and `b` (ECMA-402 §19.1.1):
// -1, 0 or 1 by an Intl.Collator of (locales, options).
Completion locale_compare(std::string_view a, std::string_view b, const Value& locales, const Value& options);

// toLocaleUpperCase (`upper`) and toLocaleLowerCase of `text` in the case
// rules of the first of `locales`.
Completion locale_case_map(std::string_view text, const Value& locales, bool upper);

// Number.prototype.toLocaleString(locales, options) (ECMA-402 §20.2.1) and
// BigInt.prototype.toLocaleString (§20.3.1, `big` a BigInt value): the text
// of a NumberFormat of the same arguments.
Completion number_to_locale_string(const Value& self, const Value* args, size_t argc);
Completion bigint_to_locale_string(const Value& big, const Value* args, size_t argc);

}  // namespace js
