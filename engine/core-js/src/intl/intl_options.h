#pragma once
// Reading an Intl constructor's options (ECMA-402 §9.2.12 GetOption, §9.2.14
// DefaultNumberOption): each read runs the object's getters and
// conversions, and a value outside the allowed set throws a RangeError.
// Every reader answers none on success (leaving `out` unset for an absent
// option) or the thrown completion.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "js/value.h"

namespace js {

using IntlThrow = std::optional<Completion>;

// ECMA-402 §9.2.13 CoerceOptionsToObject: undefined as an empty object, null
// a TypeError, anything else itself.
IntlThrow coerce_intl_options(const Value& options, Value& out);
// Get(options, name) with the object's getters; undefined when `options` is
// not an object.
IntlThrow read_intl_option(const Value& options, std::string_view name, Value& out);
// A string option: ToString, then one of `allowed` (any text when empty).
IntlThrow string_option(const Value& options, std::string_view name, std::initializer_list<std::string_view> allowed,
                        std::optional<std::string>& out);
// A boolean option: ToBoolean.
IntlThrow bool_option(const Value& options, std::string_view name, std::optional<bool>& out);
// ECMA-402 §9.2.15 DefaultNumberOption of option `name`: ToNumber, then a
// RangeError unless within [lo, hi]; floored.
IntlThrow default_number_option(const Value& v, std::string_view name, int lo, int hi, std::optional<int>& out);
// GetNumberOption: Get, then DefaultNumberOption.
IntlThrow number_option(const Value& options, std::string_view name, int lo, int hi, std::optional<int>& out);
// The RangeError "Value V out of range for Intl.KIND options property NAME".
Completion option_range_error(std::string_view kind, std::string_view name, std::string_view value);

}  // namespace js
