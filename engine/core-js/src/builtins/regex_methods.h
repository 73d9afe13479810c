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
// IsRegExp (ECMA-262 §7.2.8): a truthy @@match (read through getters),
// else a RegExp value.
std::optional<Completion> is_regexp(Vm& vm, const Value& v, bool& out);
// RegExpExec (ECMA-262 §22.2.7.1): the expression's "exec" as it is now
// called with the text (a string), whose result must be an object or null;
// the built-in exec where it has none.
Completion regexp_exec(Vm& vm, const Value& rx, const Value& text);
// After an empty match: lastIndex = ToLength(lastIndex) + 1, set so that a
// read-only one throws (ECMA-262 §22.2.6.8 step 6.e.iii, AdvanceStringIndex
// over a string indexed by code points).
std::optional<Completion> regexp_advance_last_index(Vm& vm, const Value& rx);
// CreateRegExpStringIterator (ECMA-262 §22.2.9.1): the iterator
// RegExp.prototype[@@matchAll] answers, running `matcher` over `text` as
// it is stepped; a global one until no match is left, else once.
Value make_regexp_string_iterator(const Value& matcher, const Value& text, bool global);
// String.prototype.replace (`all` false) and replaceAll, with a string or
// regex pattern and a string (with $ substitutions) or function replacement.
Completion string_replace(Vm& vm, const Value& self, const Value* args, size_t argc, bool all);

}  // namespace js
