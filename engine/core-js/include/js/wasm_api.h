#pragma once
// WebAssembly for scripts: the per-thread tables of instances and of the
// script functions bound to their imports, the value crossings between
// script and WebAssembly, the export call with its import host, the
// "__wasm_*" natives and the script prelude that builds `WebAssembly` on
// them. Instances are named from script by a numeric id only.
#include <bit>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/numeric.h"
#include "base/result.h"
#include "js/value.h"
#include "js/wasm.h"

namespace js {

struct Vm;
struct ScriptCaller;

// ---- the tables ----

// The instances of this thread. An id is handed out once, in insertion
// order; the table is emptied when a page's scripts start but its ids keep
// counting, so an id of an earlier page names nothing. An instance is held
// shared: a call running in it keeps it alive and it stays in its slot, so
// script running inside one of its imports still reaches its memory.
class WasmInstanceTable {
 public:
  uint64_t store(std::shared_ptr<WasmInstance> instance);
  // Null when the id names nothing (never issued, or of an earlier page).
  std::shared_ptr<WasmInstance> get(uint64_t id) const;
  // The same without a hold: valid while the table keeps it, that is
  // until script runs.
  WasmInstance* find(uint64_t id) const;
  // The ArrayBuffer over an instance's memory, made again when the memory
  // has changed length since the last one (undefined for an absent id).
  Value memory_buffer(uint64_t id);
  // The id of the slot holding `instance`, or none.
  std::optional<uint64_t> id_of(const WasmInstance* instance) const;
  // The script function for function `index` of instance `id`: one value
  // per function for the instance's life, so every reach for it (an
  // export, a table slot, a reference result) gives the same function.
  // Undefined for an absent id.
  Value function_value(uint64_t id, uint32_t index, uint64_t nparams);
  void clear();
  uint64_t next_id() const { return first_id_ + slots_.size(); }

 private:
  struct Slot {
    std::shared_ptr<WasmInstance> instance;
    Value buffer;  // the last ArrayBuffer over the memory
    uint64_t buffer_bytes = 0;
    std::vector<std::pair<uint32_t, Value>> functions;  // made so far, by function index
  };
  Slot* slot(uint64_t id);
  uint64_t first_id_ = 0;
  std::vector<Slot> slots_;
};

// What each id's function imports are bound to, in import order; a call
// takes the list as it is when it starts and a later binding replaces it.
using WasmBoundImports = std::shared_ptr<const std::vector<Value>>;

uint64_t wasm_store_instance(std::shared_ptr<WasmInstance> instance);
std::shared_ptr<WasmInstance> wasm_instance_by_id(uint64_t id);
WasmInstance* wasm_instance_in_table(uint64_t id);
void wasm_bind_import_functions(uint64_t id, std::vector<Value> functions);
WasmBoundImports wasm_bound_imports(uint64_t id);
// The ArrayBuffer over the id's memory (WasmInstanceTable::memory_buffer).
Value wasm_memory_buffer(uint64_t id);
// Empties both tables and the script tables' list (the page runner, before
// a page's scripts).
void wasm_tables_reset();
void wasm_script_tables_reset();
void wasm_script_globals_reset();
// WasmInstanceTable::function_value of this thread's table.
Value wasm_instance_function(uint64_t id, uint32_t index, uint64_t nparams);
// The id of a live instance, or none.
std::optional<uint64_t> wasm_instance_id(const WasmInstance* instance);

using WasmNamePair = std::pair<std::string, std::string>;
// Function export names in export order; (module, field) of the function
// imports, of the global imports and of the memory import. Empty or none
// for an absent id.
std::vector<std::string> wasm_export_function_names(uint64_t id);
std::vector<WasmNamePair> wasm_import_function_names(uint64_t id);
std::vector<WasmNamePair> wasm_global_import_names(uint64_t id);
std::optional<WasmNamePair> wasm_memory_import_name(uint64_t id);
// Whether script sees a memory: a nonzero minimum or a data segment.
bool wasm_instance_has_memory(uint64_t id);
// Sets the imported globals, in order, from numbers converted by each
// global's type; extra numbers are ignored, globals past the numbers keep
// their values.
void wasm_set_imported_globals(uint64_t id, std::span<const double> numbers);
// Grows the memory by `delta` pages: the old page count, or none for an
// absent id, an instance without memory, or growth beyond the declared
// maximum or 65,536 pages.
std::optional<uint32_t> wasm_grow_memory(uint64_t id, uint32_t delta);
// A copy of the whole memory (empty for an absent id).
std::vector<uint8_t> wasm_memory_snapshot(uint64_t id);

// ---- tables ----

// The tables script names by id: those instances export and those script
// makes. A table has one id for as long as the ids count on (the list is
// emptied with the instance tables, its ids keep counting).
uint64_t wasm_table_id(const std::shared_ptr<WasmTable>& table);
std::shared_ptr<WasmTable> wasm_table_by_id(uint64_t id);
// The cell of script global `id` when it has `type` and mutability
// `is_mutable` (null when it names none or differs).
std::shared_ptr<WasmValue> wasm_global_cell_matching(uint64_t id, uint8_t type, bool is_mutable);
// (export name, table id) of each exported table of instance `id`.
std::vector<std::pair<std::string, uint64_t>> wasm_export_table_ids(uint64_t id);
// The table imports of a decoded module taken from `ids` (one table id per
// table import, in order): a link failure text when one is missing, of
// another element type, shorter than the import's minimum, or without a
// maximum at or below the import's declared one.
base::Result<std::vector<std::shared_ptr<WasmTable>>> wasm_link_tables(const WasmModule& module,
                                                                        std::span<const uint64_t> ids);

// ---- memories ----

// The memories script names by id: those script makes and those instances
// export or import. A memory has one id for as long as the ids count on
// (the list is emptied with the instance tables, its ids keep counting).
uint64_t wasm_memory_id(const std::shared_ptr<WasmMemory>& memory);
std::shared_ptr<WasmMemory> wasm_memory_by_id(uint64_t id);
void wasm_script_memories_reset();
// The memory import of a decoded module taken from memory `id`: a link
// failure text when it names none, is smaller than the import's minimum, or
// may grow past the import's maximum.
base::Result<std::shared_ptr<WasmMemory>> wasm_link_memory(const WasmModule& module, uint64_t id);

// ---- crossings ----

// WebAssembly values as script values: i32 and f32/f64 as Numbers (NaN
// canonical), i64 as a BigInt, a null reference as null, a function
// reference as its exported function; appended to `out`.
void wasm_values_to_script(std::span<const WasmValue> values, std::vector<Value>& out);
Value wasm_value_to_script(const WasmValue& value);
// A script value as a WebAssembly value of `type`: i32 by ToInt32, i64 from
// a BigInt's low 64 bits only, f32 and f64 by ToNumber, a function
// reference from null or an exported function. A thrown completion when the
// conversion throws or the type cannot take the value.
Completion script_to_wasm_value(const Value& v, uint8_t type, WasmValue& out);
// The Number an i32, f32 or f64 value crosses as (NaN canonical); false
// for an i64 or a reference, which cross otherwise.
inline bool wasm_value_as_number(const WasmValue& value, double& out) {
  switch (value.tag) {
    case kWasmI32: out = static_cast<double>(static_cast<int32_t>(value.narrow)); return true;
    case kWasmF32: out = static_cast<double>(std::bit_cast<float>(value.narrow)); break;
    case kWasmF64: out = std::bit_cast<double>(value.wide); break;
    default: return false;
  }
  if (out != out) out = std::bit_cast<double>(uint64_t{0x7ff8000000000000});
  return true;
}
// A number as an i32 (ToInt32), f32 or f64 value of `type`; any other type
// gives its zero. Inline: every numeric argument and result crosses here.
[[gnu::always_inline]] inline WasmValue wasm_value_of_number(double d, uint8_t type) {
  switch (type) {
    case kWasmF32: return WasmValue::f32_bits(std::bit_cast<uint32_t>(static_cast<float>(d)));
    case kWasmF64: return WasmValue::f64_bits(std::bit_cast<uint64_t>(d));
    case kWasmI32: return WasmValue::i32(base::to_uint32(d));
    default: return WasmValue::zero(type);
  }
}
// A table entry as a script value (null for the null entry or an entry
// whose instance is gone) and back; the second is false when `v` is
// neither null nor an exported function of a live instance.
Value wasm_ref_to_script(const WasmRef& ref);
bool script_to_wasm_ref(const Value& v, WasmRef& out);

// The three WebAssembly error classes. An error of one is made with the
// prototype the prelude registers for it (`__wasm_error_prototypes`), so
// script catches it by class; before that it is an Error named after it.
enum class WasmErrorKind : uint8_t { Compile, Link, Runtime };
Value wasm_error_object(WasmErrorKind kind, std::string message);

// The `__wasm_call` intrinsic: (id, export name, argument array), or
// (id, export name, null, arguments...). Runs the export with the id's
// bound imports answering its imported calls; a trap becomes a
// "RuntimeError" with the trap text, a throw from an import passes through
// unchanged.
Completion wasm_call_export(const Value* args, size_t argc, const ScriptCaller& caller);
// An exported function as a script value (the prelude's, through the
// `__wasm_export_function` native): a built-in that carries the id and the
// function index (with the parameter count, its length, above it), so a
// call finds its export with no lookup by name (undefined when the id names
// nothing or exports no such function).
Value wasm_export_function(uint64_t id, std::string_view name);
// The call of such a value, as `__wasm_call` with the arguments spread.
Completion wasm_call_export_function(const Value& callee, const Value* args, size_t argc, const ScriptCaller& caller);

// The import host of one export call: the bound functions, the caller's
// means of calling script, and the value the last throwing import threw.
// The bound functions of instance `id` are taken at the first imported
// call (no script runs in the call before it), so a call that makes none
// never looks them up.
class WasmScriptImports final : public WasmHostHandler {
 public:
  WasmScriptImports(const WasmInstance& instance, uint64_t id, const ScriptCaller& caller)
      : instance_(instance), id_(id), caller_(caller) {}
  base::Result<std::vector<WasmValue>> call(uint32_t import_index, std::span<const WasmValue> args,
                                            WasmRunLimits& limits) override;
  base::Result<size_t> call_into(uint32_t import_index, std::span<const WasmValue> args, std::span<WasmValue> results,
                                 WasmRunLimits& limits) override;
  const WasmInstance& instance() const { return instance_; }
  const std::vector<Value>* functions() {
    if (!fetched_) {
      functions_ = wasm_bound_imports(id_);
      fetched_ = true;
    }
    return functions_.get();
  }
  const ScriptCaller& caller() const { return caller_; }
  // Takes a hold on the instance before the first script of the call runs
  // (an import, or an argument's valueOf), so it outlives whatever that
  // script does to the table; a call that runs none never takes one.
  void hold_instance() {
    if (!held_) held_ = wasm_instance_by_id(id_);
  }
  // The bound function of import `index` and the import's result types;
  // false when it is not callable. The last import asked for is kept (the
  // bound list does not change during the call), so a loop calling one
  // import checks it once.
  bool import_target(uint32_t index, const Value*& callee, std::span<const uint8_t>& result_types);
  // Kept until the export call rethrows it.
  std::optional<Value> pending_exception;

 private:
  const WasmInstance& instance_;
  uint64_t id_;
  bool fetched_ = false;
  WasmBoundImports functions_;
  const ScriptCaller& caller_;
  std::shared_ptr<WasmInstance> held_;
  uint32_t target_index_ = UINT32_MAX;
  const Value* target_callee_ = nullptr;
  std::span<const uint8_t> target_types_;
};

// The host an instance of script keeps for itself (WasmInstance::own_host):
// it answers the instance's imported calls with the functions bound to id
// `id` through the running script's realm, for its start function and for
// calls that reach the instance from another one through a shared table.
// A throw of an import is kept for the one that started the call.
class WasmInstanceHost final : public WasmHostHandler {
 public:
  explicit WasmInstanceHost(uint64_t id) : id_(id) {}
  base::Result<std::vector<WasmValue>> call(uint32_t import_index, std::span<const WasmValue> args,
                                            WasmRunLimits& limits) override;
  base::Result<size_t> call_into(uint32_t import_index, std::span<const WasmValue> args, std::span<WasmValue> results,
                                 WasmRunLimits& limits) override;
  std::optional<Value> pending_exception;

 private:
  uint64_t id_;
};

// Calls the script function bound to import `index` with the converted
// arguments; its result converted by the import's result type.
base::Result<std::vector<WasmValue>> wasm_call_js_import(WasmScriptImports& context, uint32_t index,
                                                         std::span<const WasmValue> args);
// The same with the results written to `results` (as many as fit): how many
// were written.
base::Result<size_t> wasm_call_js_import_into(WasmScriptImports& context, uint32_t index,
                                              std::span<const WasmValue> args, std::span<WasmValue> results);

// Gives `instance` a thunk for each function import bound to a bytecode
// function whose parameters (at most eight) and result are numbers: once
// the function is hot and its body computes with numbers only, the module's
// call runs it as machine code on the numbers it passes, with no script
// values made; until then, and whenever it cannot, the call goes the
// ordinary way. Imports bound otherwise get none.
void wasm_choose_import_thunks(WasmInstance& instance, const std::vector<Value>& functions);

// ---- the natives ----

// Answers imported calls made before the imports are bound (a start
// function's): every one fails as not callable.
WasmHostHandler& wasm_unbound_import_host();

Completion wasm_validate_native(const Value& self, const Value* args, size_t argc);
Completion wasm_instantiate_native(const Value& self, const Value* args, size_t argc);
Completion wasm_link_native(const Value& self, const Value* args, size_t argc);
Completion wasm_start_native(const Value& self, const Value* args, size_t argc);
Completion wasm_export_names_native(const Value& self, const Value* args, size_t argc);
Completion wasm_has_memory_native(const Value& self, const Value* args, size_t argc);
Completion wasm_memory_native(const Value& self, const Value* args, size_t argc);
Completion wasm_import_names_native(const Value& self, const Value* args, size_t argc);
Completion wasm_bind_imports_native(const Value& self, const Value* args, size_t argc);
Completion wasm_global_imports_native(const Value& self, const Value* args, size_t argc);
Completion wasm_set_import_globals_native(const Value& self, const Value* args, size_t argc);
Completion wasm_memory_import_native(const Value& self, const Value* args, size_t argc);
Completion wasm_seed_memory_native(const Value& self, const Value* args, size_t argc);
Completion wasm_grow_native(const Value& self, const Value* args, size_t argc);
Completion wasm_export_function_native(const Value& self, const Value* args, size_t argc);
Completion wasm_table_new_native(const Value& self, const Value* args, size_t argc);
Completion wasm_table_length_native(const Value& self, const Value* args, size_t argc);
Completion wasm_table_get_native(const Value& self, const Value* args, size_t argc);
Completion wasm_table_set_native(const Value& self, const Value* args, size_t argc);
Completion wasm_table_grow_native(const Value& self, const Value* args, size_t argc);
Completion wasm_export_tables_native(const Value& self, const Value* args, size_t argc);
Completion wasm_table_imports_native(const Value& self, const Value* args, size_t argc);
Completion wasm_module_global_imports_native(const Value& self, const Value* args, size_t argc);
Completion wasm_memory_new_native(const Value& self, const Value* args, size_t argc);
Completion wasm_export_memory_native(const Value& self, const Value* args, size_t argc);
Completion wasm_memory_buffer_native(const Value& self, const Value* args, size_t argc);
Completion wasm_memory_grow_native(const Value& self, const Value* args, size_t argc);
Completion wasm_module_imports_native(const Value& self, const Value* args, size_t argc);
Completion wasm_module_exports_native(const Value& self, const Value* args, size_t argc);
Completion wasm_custom_sections_native(const Value& self, const Value* args, size_t argc);
Completion wasm_error_prototypes_native(const Value& self, const Value* args, size_t argc);
Completion wasm_global_new_native(const Value& self, const Value* args, size_t argc);
Completion wasm_global_get_native(const Value& self, const Value* args, size_t argc);
Completion wasm_global_set_native(const Value& self, const Value* args, size_t argc);
Completion wasm_export_globals_native(const Value& self, const Value* args, size_t argc);
Completion wasm_share_import_global_native(const Value& self, const Value* args, size_t argc);

// ---- the prelude ----

// The script text that defines `WebAssembly` over the natives (it does
// nothing when the realm already has a `WebAssembly` object).
std::string_view wasm_prelude_text();
// Runs the prelude in `vm`'s realm; a throw is its completion.
Completion run_wasm_prelude(Vm& vm);
// The one global it makes.
inline constexpr std::string_view kWasmPreludeGlobals = "WebAssembly";

}  // namespace js
