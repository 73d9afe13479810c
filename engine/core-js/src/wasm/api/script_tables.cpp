// Tables as script sees them: the per-thread list of tables named by id,
// their natives (made, read, written, grown, exported, linked into an
// instance), the crossing of a function reference between a table entry
// and a script function, and the error classes' registered prototypes.
#include <algorithm>

#include "base/thread_cell.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/wasm_api.h"

namespace js {

namespace {

// Tables by id, counted from `first_id`; a table keeps its id while listed.
struct ScriptTables {
  uint64_t first_id = 0;
  std::vector<std::shared_ptr<WasmTable>> tables;
};

thread_local base::ThreadCell<ScriptTables> t_tables;

// The prototypes of CompileError, LinkError and RuntimeError the prelude
// registered in this thread's realm (undefined until it has).
struct ErrorPrototypes {
  Value of[3];
};

thread_local base::ThreadCell<ErrorPrototypes> t_error_prototypes;

// The most slots a table may hold (the largest a module may declare too).
constexpr uint32_t kMaxTableSlots = WasmInstantiateOptions{}.max_table_size;

uint64_t table_id_arg(const Value* args, size_t argc, size_t i) { return value_to_size(arg_at(args, argc, i)); }

Completion table_answer(Value v = Value()) { return Completion::normal(std::move(v)); }

// A slot index argument already checked by the prelude as an unsigned
// 32-bit integer; anything else names no slot.
std::optional<uint32_t> slot_index(const Value& v) {
  if (!v.is_number()) return std::nullopt;
  double d = v.as_number();
  if (!(d >= 0) || d > 4294967295.0) return std::nullopt;
  return static_cast<uint32_t>(d);
}

// The entry a script value makes in a table of `elem_type`: null (or no
// value), or for a function table an exported function. False when it fits
// neither.
bool entry_of(const Value& v, uint8_t elem_type, WasmRef& out) {
  if (v.is_nullish()) {
    out = WasmRef{};
    return true;
  }
  return elem_type == kWasmFuncRef && script_to_wasm_ref(v, out);
}

}  // namespace

uint64_t wasm_table_id(const std::shared_ptr<WasmTable>& table) {
  auto list = t_tables.borrow_mut();
  for (size_t i = 0; i < list->tables.size(); ++i)
    if (list->tables[i] == table) return list->first_id + i;
  list->tables.push_back(table);
  return list->first_id + list->tables.size() - 1;
}

std::shared_ptr<WasmTable> wasm_table_by_id(uint64_t id) {
  auto list = t_tables.borrow();
  if (id < list->first_id || id - list->first_id >= list->tables.size()) return nullptr;
  return list->tables[id - list->first_id];
}

void wasm_script_tables_reset() {
  std::vector<std::shared_ptr<WasmTable>> gone;
  {
    auto list = t_tables.borrow_mut();
    list->first_id += list->tables.size();
    gone = std::move(list->tables);
    list->tables.clear();
  }
  ErrorPrototypes old;
  {
    auto prototypes = t_error_prototypes.borrow_mut();
    std::swap(old, *prototypes);
  }
  // `gone` and `old` let go outside the borrows.
}

std::vector<std::pair<std::string, uint64_t>> wasm_export_table_ids(uint64_t id) {
  std::vector<std::pair<std::string, uint64_t>> out;
  std::shared_ptr<WasmInstance> inst = wasm_instance_by_id(id);
  if (!inst) return out;
  for (const WasmExport& e : inst->module.exports)
    if (e.kind == kWasmExternTable && e.index < inst->tables.size() && inst->tables[e.index])
      out.emplace_back(e.name, wasm_table_id(inst->tables[e.index]));
  return out;
}

base::Result<std::vector<std::shared_ptr<WasmTable>>> wasm_link_tables(const WasmModule& module,
                                                                        std::span<const uint64_t> ids) {
  std::vector<std::shared_ptr<WasmTable>> linked;
  size_t next = 0;
  for (const WasmTableDef& t : module.tables) {
    if (!t.import) continue;
    std::shared_ptr<WasmTable> table = next < ids.size() ? wasm_table_by_id(ids[next]) : nullptr;
    ++next;
    if (!table) return base::fail("wasm: table import missing");
    if (table->elem_type != t.elem_type) return base::fail("wasm: table import has another element type");
    if (table->slots.size() < t.limits.min) return base::fail("wasm: table import is smaller than its minimum");
    if (t.limits.max && (!table->declared_max || *table->declared_max > *t.limits.max))
      return base::fail("wasm: table import may grow past its maximum");
    linked.push_back(std::move(table));
  }
  return linked;
}

Value wasm_ref_to_script(const WasmRef& ref) {
  if (ref.index == kWasmNullRef || !ref.owner) return Value::null();
  std::optional<uint64_t> id = wasm_instance_id(ref.owner);
  const WasmInstance& owner = *ref.owner;
  if (!id || ref.index >= owner.callees.size() || !owner.callees[ref.index].type_ok) return Value::null();
  const uint64_t nparams = owner.module.types[owner.callees[ref.index].type_index].params.size();
  return wasm_instance_function(*id, ref.index, nparams);
}

bool script_to_wasm_ref(const Value& v, WasmRef& out) {
  if (v.is_null()) {
    out = WasmRef{};
    return true;
  }
  if (!v.is_heap_kind(HeapKind::Intrinsic) || v.intrinsic_id() != IntrinsicId::WasmExport) return false;
  std::shared_ptr<WasmInstance> inst = wasm_instance_by_id(v.intrinsic_first_word());
  if (!inst) return false;
  // The instance stays listed (and alive) for as long as the entry's page.
  out = WasmRef{static_cast<uint32_t>(v.intrinsic_second_word()), inst.get()};
  return true;
}

Value wasm_error_object(WasmErrorKind kind, std::string message) {
  static constexpr std::string_view kNames[] = {"CompileError", "LinkError", "RuntimeError"};
  const auto k = static_cast<size_t>(kind);
  Value m = Value::from_string(std::move(message));
  Value error = new_error_object(kNames[k], &m, 1);
  Value prototype = t_error_prototypes.borrow()->of[k];
  if (prototype.is_object()) {
    // The class's prototype carries the name; the error keeps only its
    // message, as one made by the constructor does.
    delete_property(error, "name");
    set_property(error, "__proto__", std::move(prototype));
  }
  return error;
}

Completion wasm_error_prototypes_native(const Value&, const Value* args, size_t argc) {
  ErrorPrototypes old;
  {
    auto prototypes = t_error_prototypes.borrow_mut();
    old = *prototypes;
    for (size_t k = 0; k < 3; ++k) prototypes->of[k] = arg_at(args, argc, k);
  }
  return table_answer();
}

// (element type code, initial, maximum or undefined, entry) with the
// counts already checked as unsigned 32-bit integers and initial <=
// maximum: the new table's id, -1 past the slot bound, -2 when the entry
// does not fit the table.
Completion wasm_table_new_native(const Value&, const Value* args, size_t argc) {
  const uint8_t elem = value_to_size(arg_at(args, argc, 0)) == kWasmExternRef ? kWasmExternRef : kWasmFuncRef;
  const uint64_t initial = value_to_size(arg_at(args, argc, 1));
  const Value& maximum = arg_at(args, argc, 2);
  if (initial > kMaxTableSlots) return table_answer(Value::number(-1));
  WasmRef entry;
  if (!entry_of(arg_at(args, argc, 3), elem, entry)) return table_answer(Value::number(-2));
  auto table = std::make_shared<WasmTable>();
  table->elem_type = elem;
  if (!maximum.is_undefined()) table->declared_max = static_cast<uint32_t>(std::min<uint64_t>(value_to_size(maximum), UINT32_MAX));
  table->limit = std::min(table->declared_max.value_or(UINT32_MAX), kMaxTableSlots);
  table->slots.resize(static_cast<size_t>(initial), entry);
  return table_answer(Value::number(static_cast<double>(wasm_table_id(table))));
}

Completion wasm_table_length_native(const Value&, const Value* args, size_t argc) {
  std::shared_ptr<WasmTable> table = wasm_table_by_id(table_id_arg(args, argc, 0));
  return table_answer(Value::number(table ? static_cast<double>(table->slots.size()) : 0.0));
}

// The entry at an index, or undefined past the end.
Completion wasm_table_get_native(const Value&, const Value* args, size_t argc) {
  std::shared_ptr<WasmTable> table = wasm_table_by_id(table_id_arg(args, argc, 0));
  std::optional<uint32_t> i = slot_index(arg_at(args, argc, 1));
  if (!table || !i || *i >= table->slots.size()) return table_answer();
  return table_answer(wasm_ref_to_script(table->slots[*i]));
}

// 0 when written, 1 past the end, 2 when the value does not fit the table.
Completion wasm_table_set_native(const Value&, const Value* args, size_t argc) {
  std::shared_ptr<WasmTable> table = wasm_table_by_id(table_id_arg(args, argc, 0));
  std::optional<uint32_t> i = slot_index(arg_at(args, argc, 1));
  if (!table || !i || *i >= table->slots.size()) return table_answer(Value::number(1));
  WasmRef entry;
  if (!entry_of(arg_at(args, argc, 2), table->elem_type, entry)) return table_answer(Value::number(2));
  table->slots[*i] = entry;
  return table_answer(Value::number(0));
}

// The old length, -1 when the table cannot grow that far, -2 when the value
// does not fit the table.
Completion wasm_table_grow_native(const Value&, const Value* args, size_t argc) {
  std::shared_ptr<WasmTable> table = wasm_table_by_id(table_id_arg(args, argc, 0));
  std::optional<uint32_t> delta = slot_index(arg_at(args, argc, 1));
  if (!table || !delta) return table_answer(Value::number(-1));
  WasmRef entry;
  if (!entry_of(arg_at(args, argc, 2), table->elem_type, entry)) return table_answer(Value::number(-2));
  const uint64_t old = table->slots.size();
  if (old + *delta > table->limit) return table_answer(Value::number(-1));
  table->slots.resize(static_cast<size_t>(old + *delta), entry);
  return table_answer(Value::number(static_cast<double>(old)));
}

Completion wasm_export_tables_native(const Value&, const Value* args, size_t argc) {
  std::vector<Value> pairs;
  for (auto& [name, table_id] : wasm_export_table_ids(table_id_arg(args, argc, 0)))
    pairs.push_back(Value::new_array({Value::from_string(std::move(name)), Value::number(static_cast<double>(table_id))}));
  return table_answer(Value::new_array(std::move(pairs)));
}

}  // namespace js
