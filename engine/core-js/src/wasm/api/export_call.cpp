// Calls across the script boundary: an exported function run for script
// (the `__wasm_call` intrinsic) and the imported script functions it calls.
#include <algorithm>
#include <memory>
#include <new>

#include "interp/debugger_hook.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/jit.h"
#include "js/vm.h"
#include "js/wasm_api.h"

namespace js {

namespace {

// The most parameters an import taking the number route may have.
constexpr size_t kMaxNumberArgs = 8;

// Instantiation and start functions run before any import is bound.
WasmRefusingHost& unbound_import_host() {
  static WasmRefusingHost host("wasm: JS-imported function is not callable");
  return host;
}

// The limits of the outermost export call on this thread: a call made by
// script running inside an import shares them, so frames, steps and the
// nesting through imports are bounded across the whole chain.
thread_local WasmRunLimits* t_active_limits = nullptr;

Completion runtime_error(std::string message) {
  return Completion::thrown_value(wasm_error_object(WasmErrorKind::Runtime, std::move(message)));
}

struct ActiveLimits {
  WasmRunLimits* saved;
  explicit ActiveLimits(WasmRunLimits* limits) : saved(std::exchange(t_active_limits, limits)) {}
  ~ActiveLimits() { t_active_limits = saved; }
};

}  // namespace

WasmHostHandler& wasm_unbound_import_host() { return unbound_import_host(); }

base::Result<std::vector<WasmValue>> WasmInstanceHost::call(uint32_t import_index, std::span<const WasmValue> args,
                                                            WasmRunLimits& limits) {
  std::vector<WasmValue> results(8);
  auto written = call_into(import_index, args, results, limits);
  if (!written) return std::unexpected(std::move(written.error()));
  results.resize(*written);
  return results;
}

base::Result<size_t> WasmInstanceHost::call_into(uint32_t import_index, std::span<const WasmValue> args,
                                                 std::span<WasmValue> results, WasmRunLimits& limits) {
  Vm* vm = current_vm();
  std::shared_ptr<WasmInstance> instance = wasm_instance_by_id(id_);
  if (!vm || !instance) return base::fail("wasm: JS-imported function is not callable");
  const ScriptCaller caller{*vm};
  WasmScriptImports imports(*instance, id_, caller);
  auto written = imports.call_into(import_index, args, results, limits);
  if (imports.pending_exception) pending_exception = std::move(imports.pending_exception);
  return written;
}

base::Result<std::vector<WasmValue>> WasmScriptImports::call(uint32_t import_index, std::span<const WasmValue> args,
                                                             WasmRunLimits& limits) {
  ActiveLimits active(&limits);
  hold_instance();
  return wasm_call_js_import(*this, import_index, args);
}

base::Result<size_t> WasmScriptImports::call_into(uint32_t import_index, std::span<const WasmValue> args,
                                                  std::span<WasmValue> results, WasmRunLimits& limits) {
  ActiveLimits active(&limits);
  hold_instance();
  return wasm_call_js_import_into(*this, import_index, args, results);
}

namespace {

// The script values of a few arguments, made in place: only as many as
// there are arguments are made and released.
class ScriptArgs {
 public:
  static constexpr size_t kInline = 8;
  explicit ScriptArgs(std::span<const WasmValue> args) : count_(args.size()) {
    for (size_t i = 0; i < count_; ++i) new (data() + i) Value(wasm_value_to_script(args[i]));
  }
  ~ScriptArgs() { std::destroy_n(data(), count_); }
  ScriptArgs(const ScriptArgs&) = delete;
  ScriptArgs& operator=(const ScriptArgs&) = delete;
  Value* data() { return reinterpret_cast<Value*>(room_); }

 private:
  alignas(Value) unsigned char room_[kInline * sizeof(Value)];
  size_t count_;
};

// The result types of function import `index` (none when it has none or
// names nothing).
std::span<const uint8_t> import_result_types(const WasmModule& module, uint32_t index) {
  if (index >= module.function_imports.size()) return {};
  uint32_t type = module.function_imports[index].type_index;
  if (type >= module.types.size()) return {};
  return module.types[type].results;
}

// Whether import `index` bound to `callee` takes the number route: a
// bytecode function, at most kMaxNumberArgs parameters and each one, like
// the one result if any, an i32, f32 or f64.
bool takes_number_route(const WasmModule& module, uint32_t index, const Value& callee) {
  if (!callee.is_function() || index >= module.function_imports.size()) return false;
  const uint32_t type = module.function_imports[index].type_index;
  if (type >= module.types.size()) return false;
  const WasmFuncType& sig = module.types[type];
  auto is_number = [](uint8_t t) { return t == kWasmI32 || t == kWasmF32 || t == kWasmF64; };
  return sig.params.size() <= kMaxNumberArgs && sig.results.size() <= 1 &&
         std::ranges::all_of(sig.params, is_number) && std::ranges::all_of(sig.results, is_number);
}

// One import on the number route: the function (held), its machine code
// once there is some, and the import's type.
struct NumberImport {
  Value callee;
  const NativeEntry* code = nullptr;
  uint32_t nparams = 0;
  bool has_result = false;
  uint8_t result_type = kWasmI32;
};

// The thunk: no script runs, so neither the limits nor the debugger's
// state change on the way; the debugger hook, when armed, sends the call
// the ordinary way, where its breakpoints are.
bool call_number_import(void* data, const WasmValue* args, WasmValue* result) {
  NumberImport& route = *static_cast<NumberImport*>(data);
  Vm* vm = current_vm();
  if (!vm || debugger_hook_armed()) return false;
  if (!route.code) {
    const NativeEntry* code = jit_number_entry(*vm, *route.callee.fn_def());
    if (!code || jit_number_entry_params(*code) > route.nparams) return false;
    route.code = code;
  }
  double numbers[kMaxNumberArgs];
  for (uint32_t i = 0; i < route.nparams; ++i)
    if (!wasm_value_as_number(args[i], numbers[i])) return false;
  const NumberCallOffer ran = jit_run_number_entry(*vm, *route.code, numbers);
  if (!ran.handled) return false;
  if (route.has_result) *result = wasm_value_of_number(ran.value, route.result_type);
  return true;
}

}  // namespace

base::Result<std::vector<WasmValue>> wasm_call_js_import(WasmScriptImports& context, uint32_t index,
                                                         std::span<const WasmValue> args) {
  std::vector<WasmValue> answer(import_result_types(context.instance().module, index).size());
  auto written = wasm_call_js_import_into(context, index, args, answer);
  if (!written) return std::unexpected(std::move(written.error()));
  answer.resize(*written);
  return answer;
}

bool WasmScriptImports::import_target(uint32_t index, const Value*& callee, std::span<const uint8_t>& result_types) {
  if (index != target_index_) {
    const std::vector<Value>* list = functions();
    if (!list || index >= list->size() || !is_callable((*list)[index])) return false;
    target_index_ = index;
    target_callee_ = &(*list)[index];
    target_types_ = import_result_types(instance_.module, index);
  }
  callee = target_callee_;
  result_types = target_types_;
  return true;
}

base::Result<size_t> wasm_call_js_import_into(WasmScriptImports& context, uint32_t index,
                                              std::span<const WasmValue> args, std::span<WasmValue> results) {
  // Borrowed: the context holds the bound list for the whole export call,
  // so a rebinding while the import runs replaces the list but frees
  // nothing; the caller holds the instance, so its module's types stay
  // where they are.
  const Value* target = nullptr;
  std::span<const uint8_t> types;
  if (!context.import_target(index, target, types)) return base::fail("wasm: JS-imported function is not callable");
  const Value& callee = *target;
  Completion c = [&] {
    if (args.size() <= ScriptArgs::kInline) {
      ScriptArgs script_args(args);
      return call_function(context.caller().vm, callee, Value(), script_args.data(), args.size());
    }
    std::vector<Value> script_args;
    script_args.reserve(args.size());
    wasm_values_to_script(args, script_args);
    return call_function(context.caller().vm, callee, Value(), script_args.data(), script_args.size());
  }();
  if (c.thrown) {
    context.pending_exception = std::move(c.value);
    return base::fail("wasm: JS import threw");
  }
  if (types.empty()) return size_t{0};
  // A multi-value result would come back as an iterable; only the first
  // result type is taken, so a single value answers it and the others are
  // zero.
  const uint8_t type = types[0];
  WasmValue out = WasmValue::zero(type);
  if (c.value.is_number() && type < kWasmFuncRef && type != kWasmI64) [[likely]] {
    // A number converts without running script.
    out = wasm_value_of_number(c.value.as_number(), type);
  } else {
    if (type == kWasmI64 && !c.value.is_heap_kind(HeapKind::BigInt))
      return base::fail("wasm: JS import must return a BigInt for an i64 result");
    Completion converted = script_to_wasm_value(c.value, type, out);
    if (converted.thrown) {
      context.pending_exception = std::move(converted.value);
      return base::fail("wasm: JS import threw");
    }
  }
  const size_t written = std::min(results.size(), types.size());
  for (size_t i = 0; i < written; ++i) results[i] = WasmValue::zero(types[i]);
  if (written) results[0] = out;
  return written;
}

namespace {

// Runs export `function_index` of instance `id` (held by the caller) with
// the given script values converted by its parameter types; missing ones
// are undefined, extra ones ignored. `given` is a list no script can change
// while an argument's conversion (valueOf) runs.
Completion run_export(uint64_t id, WasmInstance& instance, uint32_t function_index, const Value* given,
                      size_t given_count, const ScriptCaller& caller) {
  const WasmFuncType& type = instance.module.types[instance.callees[function_index].type_index];
  const size_t nparams = type.params.size();
  WasmScriptImports imports(instance, id, caller);
  constexpr size_t kInlineArgs = 8;
  // Left unwritten (each used one is set below): zeroing the whole row
  // would cost more than the call's own conversions.
  union InlineArgs {
    InlineArgs() {}
    WasmValue values[kInlineArgs];
  } inline_args;
  std::vector<WasmValue> many_args;
  std::span<WasmValue> wasm_args(inline_args.values, std::min(nparams, kInlineArgs));
  if (nparams > kInlineArgs) {
    many_args.resize(nparams);
    wasm_args = many_args;
  }
  for (size_t i = 0; i < nparams; ++i) {
    const uint8_t param = type.params[i];
    // A number converts without running script.
    if (i < given_count && given[i].is_number() && param < kWasmFuncRef && param != kWasmI64) [[likely]] {
      wasm_args[i] = wasm_value_of_number(given[i].as_number(), param);
      continue;
    }
    imports.hold_instance();
    Completion c = script_to_wasm_value(i < given_count ? given[i] : Value(), param, wasm_args[i]);
    if (c.thrown) return c;
  }

  WasmRunLimits fresh;
  WasmRunLimits& limits = t_active_limits ? *t_active_limits : fresh;
  // Only the first result crosses (a multi-value result is not an array).
  WasmValue result;
  auto ran = wasm_run_function_into(instance, function_index, wasm_args, std::span<WasmValue>(&result, 1), imports,
                                    limits);
  if (!ran) {
    if (imports.pending_exception) return Completion::thrown_value(std::move(*imports.pending_exception));
    return runtime_error(ran.error());
  }
  if (*ran == 0) return Completion::normal(Value());
  return Completion::normal(wasm_value_to_script(result));
}

bool is_callable_export(const WasmInstance& instance, uint32_t function_index) {
  return function_index < instance.callees.size() && instance.callees[function_index].type_ok;
}

}  // namespace

Completion wasm_call_export(const Value* args, size_t argc, const ScriptCaller& caller) {
  const uint64_t id = value_to_size(arg_at(args, argc, 0));
  const Value& name_value = arg_at(args, argc, 1);
  std::shared_ptr<WasmInstance> instance = wasm_instance_by_id(id);
  if (!instance) return runtime_error("wasm: no such instance");
  std::string name_text;
  std::string_view name;
  if (name_value.is_str()) {
    name = name_value.str();
  } else {
    name_text = name_value.to_string();
    name = name_text;
  }
  const WasmExport* e = wasm_find_export(instance->module, name, kWasmExternFunc);
  if (!e || !is_callable_export(*instance, e->index)) return runtime_error("wasm: no export " + std::string(name));
  const size_t nparams = instance->module.types[instance->callees[e->index].type_index].params.size();

  // Converting an object argument may run script (valueOf) that changes the
  // list, so with one among them the arguments are copied first.
  const Value& list = arg_at(args, argc, 2);
  const Value* given = nullptr;
  size_t given_count = 0;
  std::vector<Value> copied;
  if (list.is_null() && argc > 3) {
    // The spread form (id, name, null, ...arguments): the call's own list.
    given = args + 3;
    given_count = std::min(argc - 3, nparams);
  } else if (list.is_array()) {
    const std::vector<Value>& items = list.array_data()->items;
    given_count = std::min(items.size(), nparams);
    given = items.data();
    for (size_t i = 0; i < given_count; ++i) {
      if (!items[i].is_object()) continue;
      copied.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(given_count));
      given = copied.data();
      break;
    }
  }
  return run_export(id, *instance, e->index, given, given_count, caller);
}

void wasm_choose_import_thunks(WasmInstance& instance, const std::vector<Value>& functions) {
  const WasmModule& module = instance.module;
  auto routes = std::make_shared<std::vector<NumberImport>>();
  std::vector<WasmImportThunk> thunks(std::min(functions.size(), module.function_imports.size()));
  routes->reserve(thunks.size());
  for (uint32_t i = 0; i < thunks.size(); ++i) {
    if (!takes_number_route(module, i, functions[i])) continue;
    const WasmFuncType& sig = module.types[module.function_imports[i].type_index];
    routes->push_back({functions[i], nullptr, static_cast<uint32_t>(sig.params.size()), !sig.results.empty(),
                       sig.results.empty() ? uint8_t{kWasmI32} : sig.results[0]});
    thunks[i] = {call_number_import, &routes->back()};
  }
  instance.import_thunks = std::move(thunks);
  instance.import_thunk_data = std::move(routes);
}

Value wasm_export_function(uint64_t id, std::string_view name) {
  std::shared_ptr<WasmInstance> instance = wasm_instance_by_id(id);
  if (!instance) return Value();
  const WasmExport* e = wasm_find_export(instance->module, name, kWasmExternFunc);
  if (!e || !is_callable_export(*instance, e->index)) return Value();
  const uint64_t nparams = instance->module.types[instance->callees[e->index].type_index].params.size();
  return wasm_instance_function(id, e->index, nparams);
}

Completion wasm_call_export_function(const Value& callee, const Value* args, size_t argc, const ScriptCaller& caller) {
  const uint64_t id = callee.intrinsic_first_word();
  // Unheld: the call takes a hold before any script of its own runs.
  WasmInstance* instance = wasm_instance_in_table(id);
  if (!instance) return runtime_error("wasm: no such instance");
  // The second word: the function index, with the parameter count above it.
  const auto function_index = static_cast<uint32_t>(callee.intrinsic_second_word());
  if (!is_callable_export(*instance, function_index)) return runtime_error("wasm: no such export");
  const size_t nparams = instance->callees[function_index].params;
  // The arguments are the call's own list, which no script holds.
  return run_export(id, *instance, function_index, args, std::min(argc, nparams), caller);
}

}  // namespace js
