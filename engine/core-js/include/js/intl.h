#pragma once
// The script global Intl with one built-in locale: every object formats as
// en-US with the gregory calendar, latn digits and the UTC time zone,
// whatever locales are asked for, from built-in English data. Options are
// read from the object given at construction each time a method runs; no
// Intl native throws, an unusable option counts as absent.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "js/realm.h"
#include "js/value.h"

namespace js {

// A new namespace: DateTimeFormat, NumberFormat, Collator, PluralRules,
// RelativeTimeFormat, ListFormat and getCanonicalLocales, in that order.
Value make_intl_namespace();
// Binds "Intl" to a new namespace.
void install_intl(GlobalBindings& globals);
// The constructor object of `name` ("__construct__", "__call__",
// "supportedLocalesOf" and its prototype); a name that is none of the
// others gives PluralRules.
Value intl_constructor_object(std::string_view name);
// A new instance of constructor `name`: its options (the argument after the
// locales, kept by reference) and the realm's Intl.NAME.prototype, which
// holds "resolvedOptions" and its methods.
Value intl_construct(std::string_view name, const Value* args, size_t argc);

// en-US number text: "NaN", "∞", "-∞", else |x| rounded to max_fd fraction
// digits (exact value, ties to even), trailing zeros dropped down to min_fd,
// the integer digits grouped by "," in threes, "-" when x < 0 (so -0 has
// none, while a negative value that rounds to zero keeps it). The callers
// pass min_fd <= max_fd <= 20.
std::string format_number_locale(double x, uint32_t min_fd, uint32_t max_fd);
// The text of option `name` of `options` when its value is a string; none
// for any other value, and for every name of undefined or null options.
std::optional<std::string> intl_option_string(const Value& options, std::string_view name);

// The instance methods, each reading its options from `self`.
Completion intl_number_format(const Value& self, const Value* args, size_t argc);
Completion intl_datetime_format(const Value& self, const Value* args, size_t argc);
Completion intl_collator_compare(const Value& self, const Value* args, size_t argc);
Completion intl_plural_select(const Value& self, const Value* args, size_t argc);
Completion intl_relative_time_format(const Value& self, const Value* args, size_t argc);
Completion intl_list_format(const Value& self, const Value* args, size_t argc);
// formatToParts: the text format gives, as {type, value} parts.
Completion intl_datetime_format_to_parts(const Value& self, const Value* args, size_t argc);
Completion intl_number_format_to_parts(const Value& self, const Value* args, size_t argc);
Completion intl_resolved_options(const Value& self, const Value* args, size_t argc);
Completion intl_supported_locales_of(const Value& self, const Value* args, size_t argc);
Completion intl_get_canonical_locales(const Value& self, const Value* args, size_t argc);

// Number.prototype.toLocaleString: format_number_locale(ToNumber(this), 0, 3);
// its arguments are ignored.
Completion number_to_locale_string(const Value& self, const Value* args, size_t argc);

}  // namespace js
