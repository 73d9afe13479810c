// The "__wasm_*" natives the WebAssembly prelude is written on. Ids arrive
// as script values and go through ToNumber to an unsigned 64-bit integer
// (NaN and negatives 0); an id that names no instance gives the native's
// empty answer.
#include <algorithm>
#include <cmath>

#include "js/buffers.h"
#include "js/builtins.h"
#include "js/wasm_api.h"

namespace js {

namespace {

uint64_t id_arg(const Value* args, size_t argc) { return value_to_size(arg_at(args, argc, 0)); }

std::vector<uint8_t> bytes_arg(const Value* args, size_t argc, size_t i) {
  std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(arg_at(args, argc, i));
  return bytes ? std::move(*bytes) : std::vector<uint8_t>{};
}

Value name_pair(const WasmNamePair& pair) {
  return Value::new_array({Value::from_str(pair.first), Value::from_str(pair.second)});
}

Value name_pairs(const std::vector<WasmNamePair>& pairs) {
  std::vector<Value> items;
  items.reserve(pairs.size());
  for (const WasmNamePair& p : pairs) items.push_back(name_pair(p));
  return Value::new_array(std::move(items));
}

// The elements of an Array argument, or none for anything else.
std::vector<Value> array_items(const Value& v) {
  if (!v.is_array()) return {};
  return v.array_data()->items;
}

Completion done(Value v = Value()) { return Completion::normal(std::move(v)); }

// Script binds imports after instantiation, so what the module imports is
// made here in its place: zero globals (set later from script) and a memory
// of the declared limits (seeded later from a script memory). Its tables
// are those `table_ids` name, linked by their limits; with no ids given
// (a module checked, not yet instantiated for script) they are empty ones.
base::Result<WasmImports> placeholder_imports(const WasmModule& module, const WasmInstantiateOptions& options,
                                              const std::optional<std::vector<uint64_t>>& table_ids,
                                              std::optional<uint64_t> memory_id) {
  WasmImports imports;
  // The imported globals come first among the module's globals.
  for (size_t j = 0; j < module.global_imports.size(); ++j)
    imports.globals.push_back(WasmValue::zero(j < module.globals.size() ? module.globals[j].type : uint8_t{kWasmI32}));
  if (module.has_memory && module.memory_import && memory_id) {
    auto linked = wasm_link_memory(module, *memory_id);
    if (!linked) return std::unexpected(std::move(linked.error()));
    imports.memory = std::move(*linked);
  } else if (module.has_memory && module.memory_import) {
    const WasmLimits& lim = module.memory_limits;
    uint32_t max_pages = std::min(lim.max.value_or(WasmMemory::kMaxPages), options.max_memory_pages);
    auto memory = WasmMemory::create(lim.min, max_pages);
    if (!memory) return std::unexpected(memory.error());
    imports.memory = std::move(*memory);
  }
  if (table_ids) {
    auto linked = wasm_link_tables(module, *table_ids);
    if (!linked) return std::unexpected(std::move(linked.error()));
    imports.tables = std::move(*linked);
    return imports;
  }
  for (const WasmTableDef& t : module.tables) {
    if (!t.import) continue;
    if (t.limits.min > options.max_table_size) return base::fail("wasm: table too large");
    auto table = std::make_shared<WasmTable>();
    table->elem_type = t.elem_type;
    table->limit = std::min(t.limits.max.value_or(UINT32_MAX), options.max_table_size);
    table->declared_max = t.limits.max;
    table->slots.resize(t.limits.min);
    imports.tables.push_back(std::move(table));
  }
  return imports;
}

}  // namespace

Completion wasm_validate_native(const Value&, const Value* args, size_t argc) {
  std::vector<uint8_t> bytes = bytes_arg(args, argc, 0);
  return done(Value::boolean(wasm_decode_module(bytes).has_value()));
}

namespace {

// The imported globals of a decoded module from script: per import, a
// script global's cell (its id in `cells`, which must have the import's
// type and mutability) or the value in `values` converted to the type. A
// link failure text for a cell that does not match; a thrown completion
// when a conversion throws.
base::Result<Completion> import_globals(const WasmModule& module, const Value& values, const Value& cells,
                                        WasmImports& imports) {
  const std::vector<Value> given = array_items(values);
  const std::vector<Value> cell_ids = array_items(cells);
  imports.global_cells.resize(module.global_imports.size());
  for (size_t j = 0; j < module.global_imports.size() && j < module.globals.size(); ++j) {
    const WasmGlobalDef& def = module.globals[j];
    if (j < cell_ids.size() && cell_ids[j].is_number() && cell_ids[j].as_number() >= 0) {
      imports.global_cells[j] = wasm_global_cell_matching(value_to_size(cell_ids[j]), def.type, def.is_mutable);
      if (!imports.global_cells[j]) return base::fail("wasm: imported global does not match its type or mutability");
      continue;
    }
    Completion c = script_to_wasm_value(j < given.size() ? given[j] : Value(), def.type, imports.globals[j]);
    if (c.thrown) return c;
  }
  return Completion::normal(Value());
}

// The steps of both instantiating natives: the bytes decoded, the tables and
// the memory linked by id, and the instance made and kept in the page's
// table (also one that failed, as long as the tables its segments may have
// written into live). With `link`, the globals and functions come from
// script too, the instance keeps a host of its own that answers its imports
// from them, and its start function waits for `__wasm_start`.
Completion instantiate_for_script(const Value* args, size_t argc, bool link) {
  std::optional<std::vector<uint8_t>> bytes = buffer_source_bytes(arg_at(args, argc, 0));
  if (!bytes) return done(Value::number(-1));
  auto module = wasm_decode_module(*bytes);
  if (!module) return done(Value::number(-1));
  std::unique_ptr<WasmInstance> failed;
  WasmInstantiateOptions options;
  options.failed = &failed;
  options.defer_start = link;
  std::optional<std::vector<uint64_t>> table_ids;
  if (const Value& ids = arg_at(args, argc, 1); ids.is_array()) {
    table_ids.emplace();
    for (const Value& v : ids.array_data()->items) table_ids->push_back(value_to_size(v));
  }
  std::optional<uint64_t> memory_id;
  if (const Value& mid = arg_at(args, argc, 2); mid.is_number()) memory_id = value_to_size(mid);
  auto imports = placeholder_imports(*module, options, table_ids, memory_id);
  if (!imports) return done(Value::number(-2));
  if (link) {
    auto globals = import_globals(*module, arg_at(args, argc, 4), arg_at(args, argc, 5), *imports);
    if (!globals) return done(Value::number(-2));
    if (globals->thrown) return *globals;
  }
  WasmRunLimits limits;
  auto instance = wasm_instantiate(std::move(*module), *imports, wasm_unbound_import_host(), limits, options);
  std::shared_ptr<WasmInstance> made(instance ? std::move(*instance) : std::move(failed));
  if (!made) return done(Value::number(-3));
  const uint64_t id = wasm_store_instance(made);
  if (link) {
    wasm_bind_import_functions(id, array_items(arg_at(args, argc, 3)));
    made->own_host = std::make_shared<WasmInstanceHost>(id);
    made->host = made->own_host.get();
  }
  return done(Value::number(instance ? static_cast<double>(id) : -3));
}

}  // namespace

// (bytes, table ids?, memory id?): the new instance's id; -1 for bytes that
// are no module, -2 when the tables or the memory do not link, -3 when
// instantiation fails (a segment out of bounds, a trap in the start
// function). The instance imports the memory the id names, shared.
Completion wasm_instantiate_native(const Value&, const Value* args, size_t argc) {
  return instantiate_for_script(args, argc, false);
}

// (bytes, table ids, memory id, functions, global values, global cell ids):
// the same, with every import bound before the segments apply and the start
// function left for `__wasm_start`; -2 also for a global cell of another
// type or mutability. A value that does not convert to its global's type
// throws.
Completion wasm_link_native(const Value&, const Value* args, size_t argc) {
  return instantiate_for_script(args, argc, true);
}

// (id): runs the start function of an instance `__wasm_link` made. A trap is
// a RuntimeError; what an import threw passes through.
Completion wasm_start_native(const Value&, const Value* args, size_t argc) {
  std::shared_ptr<WasmInstance> instance = wasm_instance_by_id(id_arg(args, argc));
  if (!instance) return done();
  auto* own = dynamic_cast<WasmInstanceHost*>(instance->own_host.get());
  WasmRunLimits limits;
  auto ran = wasm_run_start(*instance, own ? static_cast<WasmHostHandler&>(*own) : wasm_unbound_import_host(), limits);
  if (ran) return done();
  if (own && own->pending_exception) return Completion::thrown_value(*std::exchange(own->pending_exception, std::nullopt));
  return Completion::thrown_value(wasm_error_object(WasmErrorKind::Runtime, ran.error()));
}

Completion wasm_export_names_native(const Value&, const Value* args, size_t argc) {
  std::vector<Value> names;
  for (const std::string& name : wasm_export_function_names(id_arg(args, argc))) names.push_back(Value::from_str(name));
  return done(Value::new_array(std::move(names)));
}

Completion wasm_has_memory_native(const Value&, const Value* args, size_t argc) {
  return done(Value::boolean(wasm_instance_has_memory(id_arg(args, argc))));
}

Completion wasm_memory_native(const Value&, const Value* args, size_t argc) {
  Value buffer = wasm_memory_buffer(id_arg(args, argc));
  return done(buffer.is_undefined() ? array_buffer_from_bytes({}) : std::move(buffer));
}

Completion wasm_import_names_native(const Value&, const Value* args, size_t argc) {
  return done(name_pairs(wasm_import_function_names(id_arg(args, argc))));
}

Completion wasm_global_imports_native(const Value&, const Value* args, size_t argc) {
  return done(name_pairs(wasm_global_import_names(id_arg(args, argc))));
}

Completion wasm_memory_import_native(const Value&, const Value* args, size_t argc) {
  std::optional<WasmNamePair> pair = wasm_memory_import_name(id_arg(args, argc));
  return done(pair ? name_pair(*pair) : Value::new_array({}));
}

Completion wasm_bind_imports_native(const Value&, const Value* args, size_t argc) {
  wasm_bind_import_functions(id_arg(args, argc), array_items(arg_at(args, argc, 1)));
  return done();
}

Completion wasm_set_import_globals_native(const Value&, const Value* args, size_t argc) {
  std::vector<double> numbers;
  for (const Value& v : array_items(arg_at(args, argc, 1))) numbers.push_back(v.to_number());
  wasm_set_imported_globals(id_arg(args, argc), numbers);
  return done();
}

Completion wasm_seed_memory_native(const Value&, const Value* args, size_t argc) {
  std::vector<uint8_t> bytes = bytes_arg(args, argc, 1);
  if (auto instance = wasm_instance_by_id(id_arg(args, argc))) instance->seed_memory(bytes);
  return done();
}

Completion wasm_grow_native(const Value&, const Value* args, size_t argc) {
  double d = arg_at(args, argc, 1).to_number();
  uint32_t delta = !(d > 0) ? 0 : d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
  std::optional<uint32_t> old = wasm_grow_memory(id_arg(args, argc), delta);
  return done(Value::number(old ? static_cast<double>(*old) : -1.0));
}

// (module, field) of each table import of the module the bytes hold (none
// for bytes that are no module).
Completion wasm_table_imports_native(const Value&, const Value* args, size_t argc) {
  std::vector<WasmNamePair> pairs;
  if (auto module = wasm_decode_module(bytes_arg(args, argc, 0)))
    for (const WasmTableDef& t : module->tables)
      if (t.import) pairs.push_back(*t.import);
  return done(name_pairs(pairs));
}

// [type code, mutable] of each global import of the module the bytes hold,
// in import order (none for bytes that are no module).
Completion wasm_module_global_imports_native(const Value&, const Value* args, size_t argc) {
  std::vector<Value> rows;
  if (auto module = wasm_decode_module(bytes_arg(args, argc, 0)))
    for (const WasmGlobalDef& g : module->globals)
      if (g.imported) rows.push_back(Value::new_array({Value::number(g.type), Value::boolean(g.is_mutable)}));
  return done(Value::new_array(std::move(rows)));
}

Completion wasm_export_function_native(const Value&, const Value* args, size_t argc) {
  const Value& name = arg_at(args, argc, 1);
  return done(wasm_export_function(id_arg(args, argc), name.is_str() ? std::string(name.str()) : name.to_string()));
}

}  // namespace js
