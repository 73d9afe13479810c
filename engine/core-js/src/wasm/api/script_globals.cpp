// Globals as script sees them: the per-thread list of global cells named by
// id, with each one's type and mutability, and their natives (made, read,
// written, exported, shared into an instance that imports one). A cell is
// one value wherever it is seen: every instance that imports it and the
// script object that names it read and write the same storage.
#include "base/thread_cell.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/wasm_api.h"

namespace js {

namespace {

struct GlobalCell {
  std::shared_ptr<WasmValue> cell;
  uint8_t type = kWasmI32;
  bool is_mutable = false;
};

// Globals by id, counted from `first_id`; a cell keeps its id while listed.
struct GlobalCells {
  uint64_t first_id = 0;
  std::vector<GlobalCell> globals;
};

thread_local base::ThreadCell<GlobalCells> t_globals;

uint64_t global_id(std::shared_ptr<WasmValue> cell, uint8_t type, bool is_mutable) {
  auto list = t_globals.borrow_mut();
  for (size_t i = 0; i < list->globals.size(); ++i)
    if (list->globals[i].cell == cell) return list->first_id + i;
  list->globals.push_back({std::move(cell), type, is_mutable});
  return list->first_id + list->globals.size() - 1;
}

std::optional<GlobalCell> global_by_id(uint64_t id) {
  auto list = t_globals.borrow();
  if (id < list->first_id || id - list->first_id >= list->globals.size()) return std::nullopt;
  return list->globals[id - list->first_id];
}

bool is_value_type(uint64_t code) { return code <= kWasmExternRef; }

Completion answer(Value v = Value()) { return Completion::normal(std::move(v)); }

}  // namespace

std::shared_ptr<WasmValue> wasm_global_cell_matching(uint64_t id, uint8_t type, bool is_mutable) {
  std::optional<GlobalCell> g = global_by_id(id);
  if (!g || g->type != type || g->is_mutable != is_mutable) return nullptr;
  return g->cell;
}

void wasm_script_globals_reset() {
  std::vector<GlobalCell> gone;
  {
    auto list = t_globals.borrow_mut();
    list->first_id += list->globals.size();
    gone = std::move(list->globals);
    list->globals.clear();
  }
  // `gone` lets go outside the borrow.
}

// (type code, mutable, whether a value is given, value): the new global's
// id. Without a value the type's default (0, 0n, null); a value that does
// not convert to the type throws as the conversion does (a TypeError for
// an i64 that is not a BigInt).
Completion wasm_global_new_native(const Value&, const Value* args, size_t argc) {
  const uint64_t type = value_to_size(arg_at(args, argc, 0));
  if (!is_value_type(type)) return throw_error("TypeError: wasm: not a value type");
  WasmValue value = WasmValue::zero(static_cast<uint8_t>(type));
  if (arg_at(args, argc, 2).to_boolean()) {
    Completion c = script_to_wasm_value(arg_at(args, argc, 3), static_cast<uint8_t>(type), value);
    if (c.thrown) return c;
  }
  const uint64_t id = global_id(std::make_shared<WasmValue>(value), static_cast<uint8_t>(type),
                                arg_at(args, argc, 1).to_boolean());
  return answer(Value::number(static_cast<double>(id)));
}

// The value of global `id` (undefined for an id that names none).
Completion wasm_global_get_native(const Value&, const Value* args, size_t argc) {
  std::optional<GlobalCell> g = global_by_id(value_to_size(arg_at(args, argc, 0)));
  if (!g) return answer();
  return answer(wasm_value_to_script(*g->cell));
}

// (id, value): true when written; false for an immutable global or an id
// that names none. A value that does not convert throws and writes nothing.
Completion wasm_global_set_native(const Value&, const Value* args, size_t argc) {
  std::optional<GlobalCell> g = global_by_id(value_to_size(arg_at(args, argc, 0)));
  if (!g || !g->is_mutable) return answer(Value::boolean(false));
  WasmValue value;
  Completion c = script_to_wasm_value(arg_at(args, argc, 1), g->type, value);
  if (c.thrown) return c;
  *g->cell = value;
  return answer(Value::boolean(true));
}

// [name, global id, type code, mutable] of each exported global of
// instance `id`, in export order.
Completion wasm_export_globals_native(const Value&, const Value* args, size_t argc) {
  std::vector<Value> rows;
  std::shared_ptr<WasmInstance> inst = wasm_instance_by_id(value_to_size(arg_at(args, argc, 0)));
  if (!inst) return answer(Value::new_array({}));
  for (const WasmExport& e : inst->module.exports) {
    if (e.kind != kWasmExternGlobal || e.index >= inst->globals.size() || e.index >= inst->module.globals.size())
      continue;
    const WasmGlobalDef& def = inst->module.globals[e.index];
    const uint64_t id = global_id(inst->globals[e.index], def.type, def.is_mutable);
    rows.push_back(Value::new_array({Value::from_str(e.name), Value::number(static_cast<double>(id)),
                                     Value::number(def.type), Value::boolean(def.is_mutable)}));
  }
  return answer(Value::new_array(std::move(rows)));
}

// (instance id, global import index, global id): the instance's imported
// global becomes that cell. 0 when shared; 1 when the global's type or
// mutability is not the import's (nothing changes); 2 when either id or
// the index names nothing.
Completion wasm_share_import_global_native(const Value&, const Value* args, size_t argc) {
  std::shared_ptr<WasmInstance> inst = wasm_instance_by_id(value_to_size(arg_at(args, argc, 0)));
  const uint64_t index = value_to_size(arg_at(args, argc, 1));
  std::optional<GlobalCell> g = global_by_id(value_to_size(arg_at(args, argc, 2)));
  if (!inst || !g || index >= inst->module.global_imports.size() || index >= inst->globals.size() ||
      index >= inst->module.globals.size())
    return answer(Value::number(2));
  const WasmGlobalDef& def = inst->module.globals[index];
  if (def.type != g->type || def.is_mutable != g->is_mutable) return answer(Value::number(1));
  inst->globals[index] = g->cell;
  return answer(Value::number(0));
}

}  // namespace js
