// The per-thread tables of WebAssembly instances and of the script functions
// bound to their imports, with the operations the natives perform on them.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "base/thread_cell.h"
#include "js/buffers.h"
#include "js/wasm_api.h"

namespace js {

namespace {

// The bound imports by id, counted from the instance table's first id.
struct WasmImportTable {
  // An instance's entry is at id - first_id, so a reset moves this forward along with the instance
  // table.
  uint64_t first_id = 0;
  // An entry stays null until functions are bound to its instance.
  std::vector<WasmBoundImports> entries;
};

thread_local base::ThreadCell<WasmInstanceTable> t_instances;
thread_local base::ThreadCell<WasmImportTable> t_imports;

}  // namespace

WasmInstanceTable::Slot* WasmInstanceTable::slot(uint64_t id) {
  // The lower bound is tested first because the unsigned subtraction would wrap. With first_id_ 5
  // and three slots, ids 5 to 7 pass, 4 fails the first test and 8 fails the second (3 >= 3).
  if (id < first_id_ || id - first_id_ >= slots_.size()) return nullptr;
  return &slots_[id - first_id_];
}

uint64_t WasmInstanceTable::store(std::shared_ptr<WasmInstance> instance) {
  slots_.push_back({std::move(instance), Value(), 0});
  return first_id_ + slots_.size() - 1;
}

std::shared_ptr<WasmInstance> WasmInstanceTable::get(uint64_t id) const {
  if (id < first_id_ || id - first_id_ >= slots_.size()) return nullptr;
  return slots_[id - first_id_].instance;
}

// The plain pointer holds nothing: it is good only while the table or someone else keeps the
// instance.
WasmInstance* WasmInstanceTable::find(uint64_t id) const {
  if (id < first_id_ || id - first_id_ >= slots_.size()) return nullptr;
  return slots_[id - first_id_].instance.get();
}

Value WasmInstanceTable::memory_buffer(uint64_t id) {
  Slot* s = slot(id);
  if (!s || !s->instance) return Value();
  const std::shared_ptr<WasmMemory>& memory = s->instance->memory;
  // With no memory the length is 0, which a fresh slot's buffer_bytes also is, so the undefined
  // test below is what makes the first call create a buffer.
  uint64_t bytes = memory ? memory->size() : 0;
  // The same ArrayBuffer until the memory's length changes; after a grow a
  // new one covers the whole memory, and the old one keeps its own length.
  if (s->buffer.is_undefined() || s->buffer_bytes != bytes) {
    Rc<ByteBuffer> view = byte_buffer_over(memory ? memory->data() : nullptr, static_cast<size_t>(bytes), memory);
    s->buffer = make_array_buffer_over(std::move(view));
    s->buffer_bytes = bytes;
  }
  return s->buffer;
}

std::optional<uint64_t> WasmInstanceTable::id_of(const WasmInstance* instance) const {
  if (!instance) return std::nullopt;
  // Searches from the newest slot down, so an instance stored twice answers with its later id. The
  // decrement inside the test lets the unsigned index stop after 0.
  for (size_t i = slots_.size(); i-- > 0;)
    if (slots_[i].instance.get() == instance) return first_id_ + i;
  return std::nullopt;
}

// Asking again for an index gives the same function value, so script sees one identity per export;
// nparams counts only on the first request. Index 3 with 2 parameters packs to 0x200000003, and
// wasm_call_export_function gets the index back by keeping the low 32 bits.
Value WasmInstanceTable::function_value(uint64_t id, uint32_t index, uint64_t nparams) {
  Slot* s = slot(id);
  if (!s || !s->instance) return Value();
  for (const auto& [known, function] : s->functions)
    if (known == index) return function;
  // The second word: the function index, with the parameter count above it.
  Value function = Value::new_intrinsic_with_words(IntrinsicId::WasmExport, id, index | nparams << 32);
  s->functions.emplace_back(index, function);
  return function;
}

void WasmInstanceTable::clear() {
  // Must come before the slots go, since it needs their count: first id 5 with three slots becomes
  // 8. Ids handed out earlier then name nothing instead of a newer instance.
  first_id_ += slots_.size();
  slots_.clear();
}

uint64_t wasm_store_instance(std::shared_ptr<WasmInstance> instance) {
  uint64_t id = t_instances.borrow_mut()->store(std::move(instance));
  auto imports = t_imports.borrow_mut();
  // The two tables stay the same length.
  while (imports->first_id + imports->entries.size() <= id) imports->entries.emplace_back();
  return id;
}

std::shared_ptr<WasmInstance> wasm_instance_by_id(uint64_t id) { return t_instances.borrow()->get(id); }
// For callers that avoid the cost of a hold; they must take one before script runs that could
// reset the tables.
WasmInstance* wasm_instance_in_table(uint64_t id) { return t_instances.borrow()->find(id); }

void wasm_bind_import_functions(uint64_t id, std::vector<Value> functions) {
  // Thunks are chosen while `functions` is still full; the next statement moves it away.
  if (std::shared_ptr<WasmInstance> instance = wasm_instance_by_id(id)) wasm_choose_import_thunks(*instance, functions);
  // The list is const and replaced whole, so a running call that holds the old one keeps valid
  // pointers to its elements.
  auto list = std::make_shared<const std::vector<Value>>(std::move(functions));
  WasmBoundImports old;
  {
    auto imports = t_imports.borrow_mut();
    if (id < imports->first_id || id - imports->first_id >= imports->entries.size()) return;
    old = std::exchange(imports->entries[id - imports->first_id], std::move(list));
  }
  // `old` lets go of its functions outside the borrow.
}

WasmBoundImports wasm_bound_imports(uint64_t id) {
  // Null means either an unknown id or an instance with nothing bound yet.
  auto imports = t_imports.borrow();
  if (id < imports->first_id || id - imports->first_id >= imports->entries.size()) return nullptr;
  return imports->entries[id - imports->first_id];
}

Value wasm_memory_buffer(uint64_t id) { return t_instances.borrow_mut()->memory_buffer(id); }

Value wasm_instance_function(uint64_t id, uint32_t index, uint64_t nparams) {
  return t_instances.borrow_mut()->function_value(id, index, nparams);
}

std::optional<uint64_t> wasm_instance_id(const WasmInstance* instance) { return t_instances.borrow()->id_of(instance); }

void wasm_tables_reset() {
  std::vector<WasmBoundImports> gone;  // released outside the borrows
  auto instances = t_instances.borrow_mut();
  instances->clear();
  auto imports = t_imports.borrow_mut();
  gone = std::move(imports->entries);
  imports->entries.clear();
  // Left at its old value, this would make the next wasm_store_instance pad an empty entry for
  // every dead id.
  imports->first_id = instances->next_id();
  wasm_script_tables_reset();
  wasm_script_globals_reset();
  wasm_script_memories_reset();
}

std::vector<std::string> wasm_export_function_names(uint64_t id) {
  std::vector<std::string> names;
  if (auto inst = wasm_instance_by_id(id))
    for (const WasmExport& e : inst->module.exports)
      if (e.kind == kWasmExternFunc) names.push_back(e.name);
  return names;
}

std::vector<WasmNamePair> wasm_import_function_names(uint64_t id) {
  std::vector<WasmNamePair> pairs;
  if (auto inst = wasm_instance_by_id(id))
    for (const WasmFuncImport& i : inst->module.function_imports) pairs.emplace_back(i.module, i.field);
  return pairs;
}

std::vector<WasmNamePair> wasm_global_import_names(uint64_t id) {
  std::vector<WasmNamePair> pairs;
  if (auto inst = wasm_instance_by_id(id))
    for (const WasmGlobalImport& i : inst->module.global_imports) pairs.emplace_back(i.module, i.field);
  return pairs;
}

std::optional<WasmNamePair> wasm_memory_import_name(uint64_t id) {
  auto inst = wasm_instance_by_id(id);
  if (!inst || !inst->module.memory_import) return std::nullopt;
  return *inst->module.memory_import;
}

bool wasm_instance_has_memory(uint64_t id) {
  auto inst = wasm_instance_by_id(id);
  // Judged by the module's declaration, not by the live memory: a minimum of 0 pages without data
  // segments answers false.
  return inst && (inst->module.memory_limits.min != 0 || !inst->module.data_segments.empty());
}

namespace {

// Truncated toward zero and saturated to a signed 64-bit integer, NaN 0.
int64_t saturated_int64(double d) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(d)) return 0;
  // The bound is 2^63 itself, because INT64_MAX has no exact double. -2^63 does have one, so the
  // lower test is strict and that value goes through the cast.
  if (d >= 9223372036854775808.0) return INT64_MAX;
  if (d < -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(d);
}

}  // namespace

void wasm_set_imported_globals(uint64_t id, std::span<const double> numbers) {
  auto inst = wasm_instance_by_id(id);
  if (!inst) return;
  size_t imported = inst->module.global_imports.size();
  // Imported globals come first, so one index serves all the lists. With three imports and two
  // numbers, the third global keeps its value; surplus numbers are ignored.
  size_t n = std::min({imported, inst->globals.size(), inst->module.globals.size(), numbers.size()});
  for (size_t j = 0; j < n; ++j) {
    double d = numbers[j];
    uint8_t type = inst->module.globals[j].type;
    WasmValue& g = *inst->globals[j];
    switch (type) {
      // Saturates to 64 bits, then keeps the low 32: -1 gives 0xFFFFFFFF and 4294967296 gives 0.
      case kWasmI32: g = WasmValue::i32(static_cast<uint32_t>(saturated_int64(d))); break;
      case kWasmI64: g = WasmValue::i64(static_cast<uint64_t>(saturated_int64(d))); break;
      case kWasmF32: g = WasmValue::f32_bits(std::bit_cast<uint32_t>(static_cast<float>(d))); break;
      case kWasmF64: g = WasmValue::f64_bits(std::bit_cast<uint64_t>(d)); break;
      default: break;  // references keep their null
    }
  }
}

std::optional<uint32_t> wasm_grow_memory(uint64_t id, uint32_t delta) {
  auto inst = wasm_instance_by_id(id);
  if (!inst || !inst->memory) return std::nullopt;
  // WasmMemory refuses growth past its declared maximum (65,536 pages when
  // the module declares none).
  int32_t old = inst->memory->grow(delta);
  // Only a negative answer is a refusal; 0 is a successful grow of a memory that had no pages.
  if (old < 0) return std::nullopt;
  return static_cast<uint32_t>(old);
}

std::vector<uint8_t> wasm_memory_snapshot(uint64_t id) {
  auto inst = wasm_instance_by_id(id);
  if (!inst || !inst->memory || inst->memory->size() == 0) return {};
  const uint8_t* data = inst->memory->data();
  // A copy, so later writes by the instance do not show in it.
  return std::vector<uint8_t>(data, data + inst->memory->size());
}

}  // namespace js
