#pragma once
// The regular-expression methods of regex values and strings, and the
// RegExp constructor.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "js/env.h"
#include "js/value.h"

namespace js {

struct Vm;

// A new regex value, or the SyntaxError of bad flags or a bad pattern.
Completion new_regex_value(std::string pattern, std::string flags);
// new RegExp(pattern, flags) and RegExp(pattern, flags).
Completion regexp_construct(const Value& self, const Value* args, size_t argc);
// The global RegExp: the constructor above with a prototype holding exec,
// test and toString.
Value make_regexp_constructor(const GlobalBindings& built);
// test and exec, or undefined.
Value regex_method_native(std::string_view name);
// match and search, or undefined.
Value string_regex_method_native(std::string_view name);
// An object argument's own or inherited method under `key` ("@@match",
// "@@split", ...) called with (self, extra) (`nargs` of them), or none
// when it has none (ECMA-262 §22.1.3.13 step 2 and its kin).
std::optional<Completion> delegate_to_method(const Value& arg, std::string_view key, const Value& self,
                                             const Value& extra, size_t nargs);
// String.prototype.split with a regex separator.
Completion string_regex_split(const Value& self, const Value& separator, const Value& limit);
// String.prototype.replace (`all` false) and replaceAll, with a string or
// regex pattern and a string (with $ substitutions) or function replacement.
Completion string_replace(Vm& vm, const Value& self, const Value* args, size_t argc, bool all);

}  // namespace js
