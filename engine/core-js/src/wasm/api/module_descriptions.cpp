// What a module's bytes declare, for WebAssembly.Module's statics: its
// imports and exports with their kinds, and the contents of its custom
// sections of one name. Bytes that are no module describe nothing.
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/wasm_api.h"

namespace js {

namespace {

std::optional<WasmModule> described_module(const Value* args, size_t argc, std::vector<uint8_t>& bytes) {
  std::optional<std::vector<uint8_t>> given = buffer_source_bytes(arg_at(args, argc, 0));
  if (!given) return std::nullopt;
  bytes = std::move(*given);
  auto module = wasm_decode_module(bytes);
  if (!module) return std::nullopt;
  return std::move(*module);
}

// The JavaScript Interface's names of the four extern kinds.
Value kind_name(uint8_t kind) {
  static constexpr std::string_view kNames[] = {"function", "table", "memory", "global"};
  return Value::from_str(kind < 4 ? kNames[kind] : std::string_view("unknown"));
}

}  // namespace

// [module, name, kind] of each import, in import order.
Completion wasm_module_imports_native(const Value&, const Value* args, size_t argc) {
  std::vector<uint8_t> bytes;
  std::vector<Value> out;
  if (std::optional<WasmModule> m = described_module(args, argc, bytes)) {
    size_t next[4] = {0, 0, 0, 0};
    std::vector<const WasmTableDef*> table_imports;
    for (const WasmTableDef& t : m->tables)
      if (t.import) table_imports.push_back(&t);
    for (uint8_t kind : m->import_kinds) {
      const std::pair<std::string, std::string>* names = nullptr;
      std::pair<std::string, std::string> pair;
      const size_t k = next[kind & 3]++;
      if (kind == kWasmExternFunc && k < m->function_imports.size()) {
        pair = {m->function_imports[k].module, m->function_imports[k].field};
        names = &pair;
      } else if (kind == kWasmExternTable && k < table_imports.size()) {
        names = &*table_imports[k]->import;
      } else if (kind == kWasmExternMemory && m->memory_import) {
        names = &*m->memory_import;
      } else if (kind == kWasmExternGlobal && k < m->global_imports.size()) {
        pair = {m->global_imports[k].module, m->global_imports[k].field};
        names = &pair;
      }
      if (!names) continue;
      out.push_back(Value::new_array({Value::from_str(names->first), Value::from_str(names->second), kind_name(kind)}));
    }
  }
  return Completion::normal(Value::new_array(std::move(out)));
}

// [name, kind] of each export, in export order.
Completion wasm_module_exports_native(const Value&, const Value* args, size_t argc) {
  std::vector<uint8_t> bytes;
  std::vector<Value> out;
  if (std::optional<WasmModule> m = described_module(args, argc, bytes))
    for (const WasmExport& e : m->exports) out.push_back(Value::new_array({Value::from_str(e.name), kind_name(e.kind)}));
  return Completion::normal(Value::new_array(std::move(out)));
}

// A new ArrayBuffer of the content of each custom section named by the
// second argument (a string), in order.
Completion wasm_custom_sections_native(const Value&, const Value* args, size_t argc) {
  std::vector<uint8_t> bytes;
  std::vector<Value> out;
  const Value& name = arg_at(args, argc, 1);
  if (std::optional<WasmModule> m = described_module(args, argc, bytes); m && name.is_str())
    for (const WasmModule::CustomSection& c : m->custom_sections)
      if (c.name == name.str() && c.offset <= bytes.size() && c.size <= bytes.size() - c.offset)
        out.push_back(array_buffer_from_bytes(std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(c.offset),
                                                                   bytes.begin() + static_cast<std::ptrdiff_t>(c.offset + c.size))));
  return Completion::normal(Value::new_array(std::move(out)));
}

}  // namespace js
