// The member names of the kinds' prototypes, and their installation.
#include "builtins/prototype_members.h"

#include <algorithm>
#include <string>

#include "builtins/property_attributes.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

namespace {

// Lists the built-in method names of arrays and strings and copies those methods onto the kinds'
// prototype objects as own properties. The installer walks a name list, reads each function from a
// sample value of the kind and defines it on the prototype, so the lists hold names only and no
// function pointers. The same lists then answer whether a given name is a built-in member.
constexpr std::string_view kArrayMembers[] = {
    "at",          "concat",   "copyWithin", "entries",   "every",   "fill",        "filter",        "find",
    "findIndex",   "findLast", "findLastIndex", "flat",   "flatMap", "forEach",     "includes",      "indexOf",
    "join",        "keys",     "lastIndexOf", "map",      "pop",     "push",        "reduce",        "reduceRight",
    "reverse",     "shift",    "slice",      "some",      "sort",    "splice",      "toLocaleString", "toReversed",
    "toSorted",    "toSpliced", "toString",  "unshift",   "values",  "with",        "@@iterator"};

constexpr std::string_view kStringMembers[] = {
    "at",          "charAt",      "charCodeAt",  "codePointAt", "concat",      "endsWith",  "includes",
    "indexOf",     "isWellFormed", "lastIndexOf", "localeCompare", "match",    "matchAll",  "normalize",
    "padEnd",      "padStart",    "repeat",      "replace",     "replaceAll",  "search",    "slice",
    "split",       "startsWith",  "substring",   "toLocaleLowerCase", "toLocaleUpperCase", "toLowerCase",
    "toString",    "toUpperCase", "toWellFormed", "trim",       "trimEnd",     "trimStart", "valueOf",
    "@@iterator",  "substr",      "anchor",      "big",         "blink",       "bold",      "fixed",
    "fontcolor",   "fontsize",    "italics",     "link",        "small",       "strike",    "sub",
    "sup",         "trimLeft",    "trimRight"};

}  // namespace

// The span points at a constant array with static storage, so a caller may keep it for the whole
// run.
std::span<const std::string_view> array_prototype_member_names() { return kArrayMembers; }
std::span<const std::string_view> string_prototype_member_names() { return kStringMembers; }

// A name for which the probe yields nothing callable is skipped silently, so a misspelt table
// entry leaves no property and no error.
void install_prototype_members(const Value& proto, const Value& probe, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    Value method = get_member(probe, name);
    // A key that the prototype already owns stays as it is, which also makes a second call with
    // the same names harmless.
    if (!is_callable(method) || has_own(proto, name)) continue;
    define_data_property(proto, name, std::move(method), false, false);
  }
}

// An exact, case-sensitive linear search: "trimLeft" is found among the string names, "trimleft"
// is not.
bool names_prototype_member(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace js
