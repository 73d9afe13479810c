// Values crossing between script and WebAssembly, after the WebAssembly
// JavaScript Interface's ToJSValue and ToWebAssemblyValue.
#include <bit>

#include "js/builtins.h"
#include "js/wasm_api.h"
#include "realm/global_natives.h"

namespace js {

// Converts single values between script and WebAssembly, choosing the rule by type tag. Outward,
// an i64 becomes a signed BigInt, a function reference goes through wasm_ref_to_script, and the
// rest become numbers or null; wasm_values_to_script appends a whole list of such results. Inward,
// script_to_wasm_value follows the wanted type and writes `out` only on success, so the completion
// has to be checked before `out` is read.
Value wasm_value_to_script(const WasmValue& value) {
  switch (value.tag) {
    case kWasmI64: return Value::new_bigint(static_cast<i128>(static_cast<int64_t>(value.wide)));
    case kWasmFuncRef:
      // The index in the narrow payload, its instance in the wide one.
      return wasm_ref_to_script({value.narrow, reinterpret_cast<WasmInstance*>(static_cast<uintptr_t>(value.wide))});
    case kWasmExternRef:
      if (value.narrow == kWasmNullRef) return Value::null();
      return Value::number(static_cast<double>(value.narrow));
    default: {
      double d;
      // When the helper yields no number, the narrow payload is read as signed: 0xFFFFFFFF comes
      // out as -1, not 4294967295.
      if (!wasm_value_as_number(value, d)) d = static_cast<double>(static_cast<int32_t>(value.narrow));
      return Value::number(d);
    }
  }
}

void wasm_values_to_script(std::span<const WasmValue> values, std::vector<Value>& out) {
  for (const WasmValue& v : values) out.push_back(wasm_value_to_script(v));
}

Completion script_to_wasm_value(const Value& v, uint8_t type, WasmValue& out) {
  if (type == kWasmI64) {
    if (!v.is_heap_kind(HeapKind::BigInt)) return throw_error("TypeError: wasm: i64 argument requires a BigInt");
    // The cast keeps the low 64 bits, so -1n is stored as 0xFFFFFFFFFFFFFFFF.
    out = WasmValue::i64(static_cast<uint64_t>(v.bigint()));
    return Completion::normal(Value());
  }
  if (type == kWasmFuncRef) {
    WasmRef ref;
    if (!script_to_wasm_ref(v, ref))
      return throw_error("TypeError: wasm: a function reference must be null or an exported function");
    out = {kWasmFuncRef, ref.index, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ref.owner))};
    return Completion::normal(Value());
  }
  if (type == kWasmExternRef) {
    // Only the null reference crosses: script values have no handles here.
    if (!v.is_nullish()) return throw_error("TypeError: wasm: only null crosses as a reference");
    out = WasmValue::zero(type);
    return Completion::normal(Value());
  }
  double d;
  if (v.is_number()) {
    d = v.as_number();
  } else {
    Completion n = to_number_value(v);
    // Conversion can throw; that completion is handed back unchanged.
    if (n.thrown) return n;
    d = n.value.as_number();
  }
  out = wasm_value_of_number(d, type);
  return Completion::normal(Value());
}

}  // namespace js
