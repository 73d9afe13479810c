#pragma once
// The regular-expression methods of regex values and strings, and the
// RegExp constructor.
#include <cstddef>
#include <string_view>

#include "js/value.h"

namespace js {

struct Vm;

// new RegExp(pattern, flags) and RegExp(pattern, flags).
Completion regexp_construct(const Value& self, const Value* args, size_t argc);
// test and exec, or undefined.
Value regex_method_native(std::string_view name);
// match and search, or undefined.
Value string_regex_method_native(std::string_view name);
// String.prototype.split with a regex separator.
Completion string_regex_split(const Value& self, const Value& separator, const Value& limit);
// String.prototype.replace (`all` false) and replaceAll, with a string or
// regex pattern and a string (with $ substitutions) or function replacement.
Completion string_replace(Vm& vm, const Value& self, const Value* args, size_t argc, bool all);

}  // namespace js
