// Symbol.for and Symbol.keyFor: a registered symbol is one whose key text
// carries the reserved prefix, so equal registration keys give equal symbols
// with no registry table.
#include "builtins/argument_conversions.h"
#include "js/buffers.h"
#include "js/builtins.h"

namespace js {

namespace {
constexpr std::string_view kRegisteredSymbolPrefix = "@@for:";
}

Completion symbol_for(const Value&, const Value* args, size_t argc) {
  std::string text;
  if (std::optional<Completion> failed = text_of_arg(arg_at(args, argc, 0), text)) return *failed;
  std::string key(kRegisteredSymbolPrefix);
  key += text;
  return Completion::normal(Value::new_symbol_from_str(key));
}

bool is_registered_symbol(const Value& v) {
  return v.is_heap_kind(HeapKind::Symbol) && v.str().starts_with(kRegisteredSymbolPrefix);
}

Completion symbol_key_for(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  if (!v.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: " + v.to_string() + " is not a symbol");
  std::string_view key = v.str();
  if (!key.starts_with(kRegisteredSymbolPrefix)) return Completion::normal(Value());
  return Completion::normal(Value::from_str(key.substr(kRegisteredSymbolPrefix.size())));
}

}  // namespace js
