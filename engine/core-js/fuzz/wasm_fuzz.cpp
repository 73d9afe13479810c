// Decodes any bytes as a WebAssembly module, instantiates it with stub
// imports (functions answer zeros of their result types, globals are zero,
// an imported memory or table is fresh) and calls every exported function
// with zero arguments under a small budget. Then the same bytes go through
// the script API in a fresh realm: WebAssembly.Module and Instance with
// imports that throw or call the exports again, and every export called.
// Nothing may crash, leak or allocate without a bound. Seed modules:
// fuzz/seeds/wasm_fuzz/*.wasm (built from the .wat files beside them).
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/thread.h"
#include "js/buffers.h"
#include "js/vm.h"
#include "js/wasm.h"
#include "js/wasm_api.h"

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

// Every import of the module answers: odd ones throw, even ones call every
// export again (three levels at most) and return 0; imported globals are 1
// or Global objects (each read and written back when exported),
// an imported memory is a page made by script and an imported table one
// table made by script; the exported tables are read, written with the
// exports, and grown.
constexpr std::string_view kThroughScript = R"(
var m = null;
try { m = new WebAssembly.Module(bytes); } catch (e) {}
if (m) {
  var ex = {}, depth = 0, imp = {};
  var holder = function (name) { return imp[name] || (imp[name] = {}); };
  var callAll = function () {
    for (var n in ex) if (typeof ex[n] === "function") try { ex[n](1, 2n, 0.5) } catch (e) {}
  };
  var id = __wasm_instantiate(bytes);
  __wasm_import_names(id).forEach(function (p, k) {
    holder(p[0])[p[1]] = function () {
      if (k % 2) throw new Error("import " + k);
      if (depth < 3) { depth++; callAll(); depth--; }
      return 0;
    };
  });
  __wasm_global_imports(id).forEach(function (p, k) {
    holder(p[0])[p[1]] = k % 2 ? 1 : new WebAssembly.Global({value: "i32", mutable: (k & 2) !== 0}, 1);
  });
  var mi = __wasm_memory_import(id);
  if (mi.length) holder(mi[0])[mi[1]] = new WebAssembly.Memory({initial: 1});
  var table = new WebAssembly.Table({element: "anyfunc", initial: 4, maximum: 64});
  __wasm_table_imports(bytes).forEach(function (p) { holder(p[0])[p[1]] = table; });
  try {
    ex = new WebAssembly.Instance(m, imp).exports;
    callAll();
    if (ex.memory) { new Uint8Array(ex.memory.buffer)[0] = 1; ex.memory.grow(1); }
    var fns = [];
    for (var n in ex) if (typeof ex[n] === "function") fns.push(ex[n]);
    for (var n in ex) if (ex[n] instanceof WebAssembly.Global) try { ex[n].value = ex[n].valueOf(); } catch (e) {}
    for (var n in ex) if (ex[n] instanceof WebAssembly.Table) {
      var t = ex[n];
      try { t.grow(2, fns[0] || null); } catch (e) {}
      for (var i = 0; i < t.length && i < 16; i++) { t.set(i, fns[i % (fns.length || 1)] || null); t.get(i); }
    }
    callAll();
  } catch (e) {}
}
)";

void run_through_script(const uint8_t* data, size_t size) {
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::EvalOptions options;
    options.step_limit = 200'000;
    options.extra_globals = [&](js::Vm& vm) {
      (void)js::run_wasm_prelude(vm);
      vm.globals.insert_or_assign(js::BindingKey("bytes"),
                                  js::array_buffer_from_bytes(std::vector<uint8_t>(data, data + size)));
    };
    js::EvalResult r = js::eval_in_fresh_realm(kThroughScript, options);
    if (!r.ok && r.error.empty()) __builtin_trap();
    (void)js::take_console_lines();
    // What the realm left in the thread's tables goes with it.
    js::wasm_tables_reset();
    js::bytes_table_reset();
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run_through_script(data, size);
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
