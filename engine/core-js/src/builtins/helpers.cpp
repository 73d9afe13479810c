// Small shared helpers of the built-in library.
#include <unordered_map>

#include "js/builtins.h"
#include "js/conversions.h"
#include "js/env.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

// Supplies built-ins with value conversions, parameter binding, dynamic function construction and
// cached values. Wrapper objects yield their stored primitive, functions yield text, and
// constructor arguments become source that is compiled in a new root scope. The native, intrinsic,
// text and single-character caches are thread_local and filled on first request, so repeated
// requests on one thread get the same cached Value and threads share no cells.
Value primitive_of(Value v) {
  switch (v.kind()) {
    case ValueKind::Function:
    case ValueKind::Array: return Value::from_string(v.to_string());
    case ValueKind::Native:
    case ValueKind::Intrinsic: return Value::from_string(function_source_text(v));
    case ValueKind::Object:
      if (auto p = get_own(v, "__primitive__")) return *p;
      return Value::from_string(v.to_string());
    default: return v;
  }
}

// With parameters a and a marked rest name r, and three arguments, a gets args[0] and r gets a new
// array of args[1] and args[2]. A plain parameter past argc is declared as undefined, and a rest
// one as an empty array.
void bind_parameters(Env& env, const std::vector<std::string>& params, const Value* args, size_t argc) {
  // The length is given because the marker begins with a NUL byte: measured as a C string it would
  // be empty, and every parameter would then match it.
  static constexpr std::string_view kRest("\0rest:", 6);
  for (size_t i = 0; i < params.size(); ++i) {
    const std::string& p = params[i];
    if (std::string_view(p).starts_with(kRest)) {
      std::vector<Value> rest;
      for (size_t j = i; j < argc; ++j) rest.push_back(args[j]);
      env.declare(std::string_view(p).substr(kRest.size()), Value::new_array(std::move(rest)));
      continue;
    }
    env.declare(p, i < argc ? args[i] : Value());
  }
}

Completion construct_dynamic_function(Vm& vm, const Value* args, size_t argc, FunctionKind kind) {
  // Steps 8-11: the texts in order, each ToString able to run script or throw.
  std::string params, body;
  for (size_t i = 0; i < argc; ++i) {
    Completion text = coerce_to_string(vm, args[i]);
    if (text.thrown) return text;
    // The last argument is the body and the earlier ones are parameters: "a", "b", "return a"
    // gives params "a,b". With no arguments both texts stay empty.
    if (i + 1 == argc) {
      text.value.to_string(body);
      break;
    }
    if (i) params += ",";
    text.value.to_string(params);
  }
  // The kind is the index here, so the order of these prefixes must follow the enumerators of
  // FunctionKind.
  static constexpr const char* kPrefixes[] = {"(function", "(async function", "(function*", "(async function*"};
  // The newline before the closing parenthesis ends a line comment in the last parameter text,
  // which would otherwise swallow the rest of the header. The one after the body does the same for
  // the closing brace.
  return compile_and_run(vm, kPrefixes[static_cast<size_t>(kind)] + std::string(" anonymous(") + params + "\n) {\n" +
                                 body + "\n})",
                         Env::new_root());
}

Completion noop_native(const Value&, const Value*, size_t) { return Completion::normal(Value()); }

Value shared_native(NativeFn fn) {
  thread_local std::unordered_map<NativeFn, Value> cells;
  auto it = cells.find(fn);
  if (it == cells.end()) it = cells.emplace(fn, Value::new_native(fn)).first;
  return it->second;
}

Value shared_intrinsic(IntrinsicId id) {
  thread_local Value cells[kIntrinsicCount];
  Value& cell = cells[static_cast<uint8_t>(id)];
  // Undefined marks a cell that has not been filled yet.
  if (cell.is_undefined()) cell = Value::new_intrinsic(id);
  return cell;
}

// One shared string per text and thread: typeof results and the like cost a
// probe, and allocate only the first time a text is seen.
Value intern_str(std::string_view text) {
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  thread_local std::unordered_map<std::string, Value, TextHash, std::equal_to<>> table;
  // The transparent hash and comparison let the view be looked up directly, without building a
  // std::string for a hit.
  auto it = table.find(text);
  if (it == table.end()) it = table.emplace(std::string(text), Value::from_str(text)).first;
  return it->second;
}

Value char_str(std::string_view piece) {
  thread_local Value ascii[128];
  // Longer pieces and bytes from 128 up get a fresh string. The cast to unsigned char matters
  // because a signed char could be negative and index before the array.
  if (piece.size() != 1 || static_cast<unsigned char>(piece[0]) >= 128) return Value::from_str(piece);
  Value& cell = ascii[static_cast<unsigned char>(piece[0])];
  if (cell.is_undefined()) cell = Value::from_str(piece);
  return cell;
}

}  // namespace js
