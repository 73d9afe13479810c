// The JSON global (ECMA-262 §25.5): parse and stringify, not enumerable,
// its tag, and the raw JSON texts of JSON.rawJSON and JSON.isRawJSON
// (TC39 "JSON.parse source text access"): a frozen object with a null
// prototype whose "rawJSON" text JSON.stringify writes as it is.
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/json.h"
#include "js/object.h"
#include "js/vm.h"
#include "builtins/native_names.h"
#include "realm/global_natives.h"

namespace js {

namespace {

// Only the four whitespace characters of the JSON grammar; any other Unicode space is left for
// json_parse to judge.
bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Takes the text of one JSON primitive: "1e2" passes, " 1" fails on its leading space, and "[1]"
// parses but is refused as an array.
Completion raw_json_native(const Value&, const Value* args, size_t argc) {
  const Value& arg = arg_at(args, argc, 0);
  if (arg.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a string");
  Vm* vm = current_vm();
  // With a current Vm the conversion can end in a throw, which goes back to the caller unchanged.
  Completion text = vm ? coerce_to_string(*vm, arg) : Completion::normal(Value::from_string(arg.to_string()));
  if (text.thrown) return text;
  // A view only, so text has to outlive every use of s.
  std::string_view s = text.value.str();
  // The empty test comes first because front() and back() need at least one character. JSON itself
  // allows outer whitespace, so parsing alone would not refuse it.
  if (s.empty() || is_json_space(s.front()) || is_json_space(s.back()))
    return throw_error("SyntaxError: Invalid value for JSON.rawJSON");
  // Parsed only to check the syntax and the kind of value. The object below keeps the source text,
  // so 1.0 is not shortened to 1 and long digits are not rounded.
  Completion parsed = json_parse(s);
  if (parsed.thrown) return parsed;
  if (parsed.value.is_array() || parsed.value.is_object())
    return throw_error("SyntaxError: Invalid value for JSON.rawJSON");
  return Completion::normal(Value::object_from_pairs({{"__proto_override__", Value::null()},
                                                      {"rawJSON", text.value},
                                                      {std::string(kRawJsonSlot), Value::boolean(true)},
                                                      {"__frozen__", Value::boolean(true)}}));
}

Completion is_raw_json_native(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(is_raw_json(arg_at(args, argc, 0))));
}

}  // namespace

// Ignores the bindings, so the result does not depend on what was bound earlier.
Value make_json_object(const GlobalBindings&) {
  // Each "__nonenum_" key must repeat its member's name exactly, so a new member needs both
  // entries.
  return Value::object_from_pairs({{"parse", Value::new_intrinsic(IntrinsicId::JsonParse)},
                                   {"stringify", Value::new_intrinsic(IntrinsicId::JsonStringify)},
                                   {"rawJSON", named_native(raw_json_native, "rawJSON", 1)},
                                   {"isRawJSON", named_native(is_raw_json_native, "isRawJSON", 1)},
                                   {"__nonenum_parse", Value::boolean(true)},
                                   {"__nonenum_stringify", Value::boolean(true)},
                                   {"__nonenum_rawJSON", Value::boolean(true)},
                                   {"__nonenum_isRawJSON", Value::boolean(true)},
                                   {"@@toStringTag", Value::from_str("JSON")},
                                   {"__nonenum_@@toStringTag", Value::boolean(true)},
                                   {"__nonwritable_@@toStringTag", Value::boolean(true)}});
}

}  // namespace js
