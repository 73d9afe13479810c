// Instantiation: memory, table and globals from a decoded module and its
// imports, the element and data segments in module order, then the start
// function.
#include <algorithm>
#include <cstring>
#include <map>

#include "js/wasm.h"

namespace js {

namespace {

// Equal function types share one signature number, so call_indirect
// compares a pair of numbers.
void wasm_link_callees(WasmInstance& inst) {
  const WasmModule& m = inst.module;
  std::map<std::pair<std::vector<uint8_t>, std::vector<uint8_t>>, uint32_t> numbers;
  inst.type_signatures.reserve(m.types.size());
  for (const WasmFuncType& t : m.types) {
    // The size is read before the insertion, so a new type takes the next number from 0 and a
    // repeated one keeps its first. Types (i32)->i32, ()->(), (i32)->i32 get signatures 0, 1, 0.
    auto [it, fresh] = numbers.try_emplace({t.params, t.results}, static_cast<uint32_t>(numbers.size()));
    inst.type_signatures.push_back(it->second);
  }
  // Imports and the module's own functions share one index space, imports first.
  size_t count = m.function_imports.size() + m.functions.size();
  inst.callees.resize(count);
  auto fill = [&](WasmCallee& c, uint32_t type_index) {
    c.type_index = type_index;
    // A function whose type index is out of range still gets a callee entry, with type_ok false,
    // which wasm_func_type turns into an error.
    c.type_ok = type_index < m.types.size();
    if (!c.type_ok) return;
    c.signature = inst.type_signatures[type_index];
    c.params = static_cast<uint32_t>(m.types[type_index].params.size());
    c.results = static_cast<uint32_t>(m.types[type_index].results.size());
  };
  for (size_t i = 0; i < m.function_imports.size(); ++i) fill(inst.callees[i], m.function_imports[i].type_index);
  for (const WasmFunction& f : m.functions) {
    WasmCallee& c = inst.callees[f.function_index];
    // This points into inst.module, so the module's function list must stay in place once callees
    // are linked.
    c.function = &f;
    fill(c, f.type_index);
  }
}

}  // namespace

// The index is paired with its instance because a table can be shared between instances, where an
// index alone would not name one function. The null index gives an empty reference with no owner.
WasmRef wasm_ref_of(WasmInstance& inst, uint32_t function_index) {
  if (function_index == kWasmNullRef) return {};
  return {function_index, &inst};
}

namespace {

// The steps of instantiation over a fresh instance that holds its module.
base::Result<void> build_instance(std::unique_ptr<WasmInstance>& inst, const WasmImports& imports,
                                  WasmHostHandler& host, WasmRunLimits& limits,
                                  const WasmInstantiateOptions& options) {
  const WasmModule& m = inst->module;

  if (m.has_memory) {
    const WasmLimits& lim = m.memory_limits;
    if (lim.min > WasmMemory::kMaxPages || (lim.max && *lim.max > WasmMemory::kMaxPages))
      return base::fail("wasm: memory size must be at most 65536 pages");
    if (lim.max && lim.min > *lim.max) return base::fail("wasm: memory minimum exceeds its maximum");
    if (m.memory_import) {
      if (!imports.memory) return base::fail("wasm: memory import missing");
      inst->memory = imports.memory;
    } else {
      // The smaller of the declared maximum and the host's cap wins: a declared 100 under a cap of
      // 16 gives 16, and a minimum of 20 then makes create fail.
      uint32_t max_pages = std::min(lim.max.value_or(WasmMemory::kMaxPages), options.max_memory_pages);
      auto memory = WasmMemory::create(lim.min, max_pages);
      if (!memory) return std::unexpected(memory.error());
      inst->memory = std::move(*memory);
    }
  }

  inst->host = &host;
  // Counts imported tables only, since imports.tables holds no entries for the module's own. With
  // tables own, import, import, the last one takes imports.tables[1].
  size_t table_import = 0;
  for (const WasmTableDef& t : m.tables) {
    if (t.import) {
      if (table_import >= imports.tables.size() || !imports.tables[table_import])
        return base::fail("wasm: table import missing");
      inst->tables.push_back(imports.tables[table_import++]);
      continue;
    }
    if (t.limits.min > options.max_table_size) return base::fail("wasm: table too large");
    auto table = std::make_shared<WasmTable>();
    table->elem_type = t.elem_type;
    // The working limit is capped by the options, while declared_max keeps what the module stated,
    // or nothing if it gave no maximum.
    table->limit = std::min(t.limits.max.value_or(UINT32_MAX), options.max_table_size);
    table->declared_max = t.limits.max;
    table->slots.resize(t.limits.min);
    inst->tables.push_back(std::move(table));
  }

  if (imports.globals.size() < m.global_imports.size()) return base::fail("wasm: global import missing");
  size_t imported = 0;
  inst->globals.reserve(m.globals.size());
  for (const WasmGlobalDef& g : m.globals) {
    if (g.imported) {
      // The counter moves on for both kinds of import, so global_cells and globals stay aligned by
      // position. A supplied cell is shared, and writes through it are seen on both sides; a plain
      // value is copied into a new cell under the declared type.
      const size_t k = imported++;
      if (k < imports.global_cells.size() && imports.global_cells[k]) {
        inst->globals.push_back(imports.global_cells[k]);
        continue;
      }
      WasmValue v = imports.globals[k];
      v.tag = g.type;
      inst->globals.push_back(std::make_shared<WasmValue>(v));
    } else if (g.init_global) {
      // Only globals already built can be read here: global 2 may start from 0 or 1, while naming
      // itself or a later one fails.
      if (*g.init_global >= inst->globals.size()) return base::fail("wasm: global oob");
      WasmValue v = *inst->globals[*g.init_global];
      v.tag = g.type;
      inst->globals.push_back(std::make_shared<WasmValue>(v));
    } else if (g.type == kWasmFuncRef) {
      // A function reference is stored as in wasm_value_of_ref, with the index in the narrow
      // payload and the owner's address in the wide one.
      WasmRef ref = wasm_ref_of(*inst, static_cast<uint32_t>(g.init));
      inst->globals.push_back(std::make_shared<WasmValue>(
          WasmValue{g.type, ref.index, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ref.owner))}));
    } else {
      inst->globals.push_back(std::make_shared<WasmValue>(WasmValue{g.type, static_cast<uint32_t>(g.init), g.init}));
    }
  }
  // A segment offset is either a constant or the low 32 bits of a global, so the globals must be
  // complete before the segments are applied.
  auto offset_of = [&](uint32_t offset, const std::optional<uint32_t>& global) -> base::Result<uint32_t> {
    if (!global) return offset;
    if (*global >= inst->globals.size()) return base::fail("wasm: global oob");
    return static_cast<uint32_t>(inst->globals[*global]->bits());
  };

  wasm_link_callees(*inst);

  // Segments apply in order; the first that does not fit ends instantiation
  // and what earlier ones wrote stays (it matters for an imported memory).
  inst->elem_dropped.assign(m.elem_segments.size(), 0);
  for (size_t i = 0; i < m.elem_segments.size(); ++i) {
    const WasmElemSegment& seg = m.elem_segments[i];
    inst->elem_dropped[i] = 1;  // applied now, or declarative
    if (!seg.active) {
      // A passive segment stays available with flag 0; a declarative one counts as dropped from
      // the start.
      inst->elem_dropped[i] = seg.declarative;
      continue;
    }
    auto offset = offset_of(seg.offset, seg.offset_global);
    if (!offset) return std::unexpected(offset.error());
    if (seg.table >= inst->tables.size()) return base::fail("wasm: element segment out of bounds");
    std::vector<WasmRef>& slots = inst->tables[seg.table]->slots;
    // The sum is taken in 64 bits so a large offset cannot wrap, and the whole range is checked
    // before the first slot is written. An empty segment may sit exactly at the table's end, but
    // not past it.
    if (static_cast<uint64_t>(*offset) + seg.functions.size() > slots.size())
      return base::fail("wasm: element segment out of bounds");
    for (size_t k = 0; k < seg.functions.size(); ++k)
      slots[*offset + k] = wasm_ref_of(*inst, seg.functions[k]);
  }
  inst->data_dropped.assign(m.data_segments.size(), 0);
  for (size_t i = 0; i < m.data_segments.size(); ++i) {
    const WasmDataSegment& seg = m.data_segments[i];
    if (seg.passive) continue;
    inst->data_dropped[i] = 1;
    auto offset = offset_of(seg.offset, seg.offset_global);
    if (!offset) return std::unexpected(offset.error());
    // An absent memory counts as length 0, so an empty segment at offset 0 passes. The test for
    // empty bytes below then keeps the missing memory from being dereferenced.
    uint64_t length = inst->memory ? inst->memory->size() : 0;
    if (static_cast<uint64_t>(*offset) + seg.bytes.size() > length)
      return base::fail("wasm: data segment out of bounds");
    if (!seg.bytes.empty()) std::memcpy(inst->memory->data() + *offset, seg.bytes.data(), seg.bytes.size());
  }

  // With defer_start the instance is returned fully linked and filled, and the start function runs
  // only when wasm_run_start is called.
  if (options.defer_start) return {};
  return wasm_run_start(*inst, host, limits);
}

}  // namespace

base::Result<void> wasm_run_start(WasmInstance& instance, WasmHostHandler& host, WasmRunLimits& limits) {
  // A module without a start function succeeds here. Otherwise the function runs with no
  // arguments, and only its error is passed on.
  if (!instance.module.start) return {};
  auto ran = wasm_run_function(instance, *instance.module.start, {}, host, limits);
  if (!ran) return std::unexpected(ran.error());
  return {};
}

base::Result<std::unique_ptr<WasmInstance>> wasm_instantiate(WasmModule module, const WasmImports& imports,
                                                             WasmHostHandler& host, WasmRunLimits& limits,
                                                             const WasmInstantiateOptions& options) {
  auto inst = std::make_unique<WasmInstance>();
  // The module moves in before anything is built, because callees keep pointers into it. Moving
  // the unique_ptr later leaves the instance at the same address.
  inst->module = std::move(module);
  auto built = build_instance(inst, imports, host, limits, options);
  if (built) return inst;
  // What the segments wrote before the failure stays, and a table entry or a
  // start function's writes may name this instance's functions: whoever
  // keeps the shared tables and memory keeps the instance too.
  if (options.failed) *options.failed = std::move(inst);
  return std::unexpected(std::move(built.error()));
}

}  // namespace js
