#pragma once
// The legacy static properties of RegExp ($1 to $9, lastMatch, lastParen,
// leftContext, rightContext, input and their $-spellings): the last
// successful match of the thread's script, as the web's engines keep it.
#include <string_view>
#include <utility>
#include <vector>

#include "js/regex.h"
#include "js/value.h"

namespace js {

// Keeps `match` of the script string `subject` as the last successful match
// (the string is held, not copied; the properties read it when asked).
void remember_last_match(const Value& subject, const RegexMatch& match);
// The accessor pairs ("__get_$1", getter) the RegExp constructor carries.
std::vector<std::pair<std::string, Value>> regex_legacy_static_accessors();

}  // namespace js
