#pragma once
// JSON text (ECMA-404, ECMA-262 §25.5): the parser behind JSON.parse, the
// writer behind JSON.stringify, string quoting and the ordered own keys that
// listings, reflection and the JSON walks share. Parser, writer and the
// reviver walk keep their own stacks: nesting never becomes native recursion.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/value.h"

namespace js {

struct Vm;

// Arrays and objects nest at most this deep, in either direction. Parsing
// deeper fails with SyntaxError "JSON nesting too deep", writing with the
// RangeError of the same text.
inline constexpr size_t kJsonMaxDepth = 10'000;

// The value of a JSON text, or the SyntaxError it raises ("Unexpected end of
// JSON input", ...; no positions). Keys go through the script-key rule, so a
// parsed "__proto__" is an own property and no key names an engine slot.
// Dialect: integer parts may have leading zeros ("01" reads as 1).
// With `sources`, the parse also records each value's source text there
// (TC39 "JSON.parse source text access": a reviver's context.source).
struct JsonSourceNode {
  Value value;                          // the value as parsed
  std::string source;                   // a primitive's text in the JSON text
  std::vector<std::string> keys;        // an object's member keys (stored form), beside `children`
  std::vector<JsonSourceNode> children; // an array's elements or an object's members
};
Completion json_parse(std::string_view text, JsonSourceNode* sources = nullptr);

// Appends the JSON string literal of a UTF-8 text (ECMA-262 QuoteJSONString):
// the short escapes \b \t \n \f \r \" \\, other controls as \u00xx; a lone
// surrogate (its WTF-8 bytes) as \udxxx; other ill-formed bytes as U+FFFD.
void json_quote(std::string_view text, std::string& out);
std::string json_quote(std::string_view text);

// The own keys that listings show, as stored (script keys keep their mark;
// `shown_key` gives the text): an Array's indexes; an Object's public keys
// and enumerable accessors, array-index keys first in ascending order, then
// the others in insertion order (ECMA-262 OrdinaryOwnPropertyKeys); a
// function's public own properties in insertion order. Keys marked
// "__nonenum_" are left out.
std::vector<std::string> own_enumerable_keys(const Value& v);
// The same keys with their own values, read without running script (an
// accessor's value is undefined).
std::vector<std::pair<std::string, Value>> value_own_keys(const Value& v);

// The engine slot of a JSON.rawJSON object, whose "rawJSON" text the writer
// puts out as it is.
inline constexpr std::string_view kRawJsonSlot = "__raw_json__";
bool is_raw_json(const Value& v);

// What the JSON.stringify callbacks pass to the writer.
struct StringifyOptions {
  std::string indent;  // at most 10 characters; empty for none
  Value replacer;      // a callable replacer, or undefined
  // The allow-list of an Array replacer (stored keys, in order, no repeats).
  std::optional<std::vector<std::string>> keys;
};

// JSON.stringify of `value` (ECMA-262 §25.5.2.2): a Str, undefined for a
// value JSON leaves out, or the thrown value (a cycle: TypeError
// "Converting circular structure to JSON"). With a Vm, getters, proxies,
// "toJSON" (own or inherited) and the replacer run; without one no script
// runs: only a native own "toJSON" is called and accessors read undefined.
// Dialect: a BigInt writes its decimal digits.
Completion json_stringify_with_callbacks(Vm* vm, const Value& value, const StringifyOptions& options);
// The writer without script: the text, or none for a value JSON leaves out
// (and for a cycle or nesting past the bound).
std::optional<std::string> json_stringify_value(const Value& value, std::string_view indent = {});

// The reviver walk of JSON.parse (ECMA-262 InternalizeJSONProperty) from the
// root `value` held under the empty key: children before their holder, the
// holder as `this`, (key, value, context) as arguments; undefined deletes
// the key.
// With the parse's source records, the reviver's third argument, a context
// object, carries "source" for a primitive that is still the parsed value.
Completion json_parse_revive(Vm& vm, const Value& value, const Value& reviver,
                             const JsonSourceNode* sources = nullptr);

// The JSON intrinsics' arms: JSON.parse(text, reviver) and
// JSON.stringify(value, replacer, space).
Completion json_parse_intrinsic(Vm& vm, const Value* args, size_t argc);
Completion json_stringify_intrinsic(Vm& vm, const Value* args, size_t argc);

}  // namespace js
