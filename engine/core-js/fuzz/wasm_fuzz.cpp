// Decodes any bytes as a WebAssembly module, instantiates it with stub
// imports (functions answer zeros of their result types, globals are zero,
// an imported memory or table is fresh) and calls every exported function
// with zero arguments under a small budget. Nothing may crash, leak or
// allocate without a bound. Seed modules: fuzz/seeds/wasm_fuzz/*.wasm (built
// from the .wat files beside them).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "js/wasm.h"

namespace {

struct WasmFuzzHost final : js::WasmHostHandler {
  std::vector<js::WasmFuncType> types;
  std::vector<uint32_t> import_types;
  base::Result<std::vector<js::WasmValue>> call(uint32_t index, std::span<const js::WasmValue>,
                                                js::WasmRunLimits&) override {
    if (index >= import_types.size() || import_types[index] >= types.size()) return base::fail("wasm: stub");
    std::vector<js::WasmValue> out;
    for (uint8_t t : types[import_types[index]].results) out.push_back(js::WasmValue::zero(t));
    return out;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto module = js::wasm_decode_module(std::span<const uint8_t>(data, size));
  if (!module) return 0;
  WasmFuzzHost host;
  host.types = module->types;
  for (const js::WasmFuncImport& imp : module->function_imports) host.import_types.push_back(imp.type_index);
  js::WasmInstantiateOptions options;
  options.max_memory_pages = 16;
  options.max_table_size = 10000;
  js::WasmImports imports;
  imports.globals.assign(module->global_imports.size(), js::WasmValue{});
  if (module->memory_import) {
    auto memory = js::WasmMemory::create(std::min<uint32_t>(module->memory_limits.min, 16), 16);
    if (memory) imports.memory = std::move(*memory);
  }
  for (const js::WasmTableDef& t : module->tables) {
    if (!t.import) continue;
    auto table = std::make_shared<js::WasmTable>();
    table->elem_type = t.elem_type;
    table->limit = 10000;
    table->slots.resize(std::min<uint32_t>(t.limits.min, 10000));
    imports.tables.push_back(std::move(table));
  }
  js::WasmRunLimits limits;
  limits.steps_left = 100'000;
  auto inst = js::wasm_instantiate(std::move(*module), imports, host, limits, options);
  if (!inst) return 0;
  for (const js::WasmExport& e : (*inst)->module.exports) {
    if (e.kind != js::kWasmExternFunc) continue;
    auto type = js::wasm_func_type(**inst, e.index);
    if (!type) continue;
    std::vector<js::WasmValue> args;
    for (uint8_t t : type->params) args.push_back(js::WasmValue::zero(t));
    js::WasmRunLimits call_limits;
    call_limits.steps_left = 100'000;
    (void)js::wasm_run_function(**inst, e.index, args, host, call_limits);
  }
  return 0;
}
