// Memories as script sees them: the per-thread list of linear memories named
// by id, each with the ArrayBuffer script last got over it, and their
// natives (made, exported, read as a buffer, grown). One memory is one id
// wherever it is seen: a Memory object script made, every instance that
// imports it and the export of each, so a write through one is read by all.
#include "base/thread_cell.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/wasm_api.h"

namespace js {

namespace {

struct MemorySlot {
  std::shared_ptr<WasmMemory> memory;
  Value buffer;  // the ArrayBuffer handed out last, over `buffer_bytes` bytes
  uint64_t buffer_bytes = 0;
};

// Memories by id, counted from `first_id`; a memory keeps its id while listed.
struct ScriptMemories {
  uint64_t first_id = 0;
  std::vector<MemorySlot> memories;
};

thread_local base::ThreadCell<ScriptMemories> t_memories;

Completion memory_answer(Value v = Value()) { return Completion::normal(std::move(v)); }

// A page count the prelude checked as an unsigned 32-bit integer.
uint32_t page_count(const Value& v) {
  double d = v.to_number();
  return !(d > 0) ? 0 : d >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(d);
}

}  // namespace

uint64_t wasm_memory_id(const std::shared_ptr<WasmMemory>& memory) {
  auto list = t_memories.borrow_mut();
  for (size_t i = 0; i < list->memories.size(); ++i)
    if (list->memories[i].memory == memory) return list->first_id + i;
  list->memories.push_back({memory, Value(), 0});
  return list->first_id + list->memories.size() - 1;
}

std::shared_ptr<WasmMemory> wasm_memory_by_id(uint64_t id) {
  auto list = t_memories.borrow();
  if (id < list->first_id || id - list->first_id >= list->memories.size()) return nullptr;
  return list->memories[id - list->first_id].memory;
}

void wasm_script_memories_reset() {
  std::vector<MemorySlot> gone;
  {
    auto list = t_memories.borrow_mut();
    list->first_id += list->memories.size();
    gone = std::move(list->memories);
    list->memories.clear();
  }
  // `gone` lets go outside the borrow.
}

base::Result<std::shared_ptr<WasmMemory>> wasm_link_memory(const WasmModule& module, uint64_t id) {
  std::shared_ptr<WasmMemory> memory = wasm_memory_by_id(id);
  if (!memory) return base::fail("wasm: memory import missing");
  const WasmLimits& wanted = module.memory_limits;
  if (memory->pages() < wanted.min) return base::fail("wasm: memory import is smaller than its minimum");
  // A memory made without a maximum may grow to the whole 65,536 pages.
  if (wanted.max && memory->max_pages() > *wanted.max) return base::fail("wasm: memory import may grow past its maximum");
  return memory;
}

// (initial pages, maximum pages or undefined): the new memory's id, or -1
// when the host cannot reserve it. The prelude checked both counts.
Completion wasm_memory_new_native(const Value&, const Value* args, size_t argc) {
  const uint32_t initial = page_count(arg_at(args, argc, 0));
  const Value& max_arg = arg_at(args, argc, 1);
  const uint32_t max_pages = max_arg.is_undefined() ? WasmMemory::kMaxPages : page_count(max_arg);
  auto memory = WasmMemory::create(initial, max_pages);
  if (!memory) return memory_answer(Value::number(-1));
  return memory_answer(Value::number(static_cast<double>(wasm_memory_id(*memory))));
}

// [export name, memory id] of instance `id`'s exported memory, or [] when
// it exports none.
Completion wasm_export_memory_native(const Value&, const Value* args, size_t argc) {
  std::shared_ptr<WasmInstance> inst = wasm_instance_by_id(value_to_size(arg_at(args, argc, 0)));
  if (inst && inst->memory)
    for (const WasmExport& e : inst->module.exports)
      if (e.kind == kWasmExternMemory)
        return memory_answer(Value::new_array(
            {Value::from_str(e.name), Value::number(static_cast<double>(wasm_memory_id(inst->memory)))}));
  return memory_answer(Value::new_array({}));
}

// The ArrayBuffer over memory `id`: the same object until the memory grows
// (undefined for an id that names none).
Completion wasm_memory_buffer_native(const Value&, const Value* args, size_t argc) {
  const uint64_t id = value_to_size(arg_at(args, argc, 0));
  Value answer, outgrown;
  {
    auto list = t_memories.borrow_mut();
    if (id < list->first_id || id - list->first_id >= list->memories.size()) return memory_answer();
    MemorySlot& slot = list->memories[id - list->first_id];
    const uint64_t bytes = slot.memory->size();
    if (slot.buffer.is_undefined() || slot.buffer_bytes != bytes) {
      // The module grew the memory itself since: the old buffer goes too.
      outgrown = std::move(slot.buffer);
      Rc<ByteBuffer> view = byte_buffer_over(slot.memory->data(), static_cast<size_t>(bytes), slot.memory);
      slot.buffer = make_array_buffer_over(std::move(view));
      slot.buffer_bytes = bytes;
    }
    answer = slot.buffer;
  }
  if (!outgrown.is_undefined()) detach_memory_array_buffer(outgrown);
  return memory_answer(std::move(answer));
}

// (id, delta pages): the old page count, or -1 past the maximum. A growth
// (also by 0 pages) detaches the buffer handed out before it, as the
// JavaScript Interface's grow does (§ Memory.prototype.grow).
Completion wasm_memory_grow_native(const Value&, const Value* args, size_t argc) {
  const uint64_t id = value_to_size(arg_at(args, argc, 0));
  const uint32_t delta = page_count(arg_at(args, argc, 1));
  Value old_buffer;
  int32_t old = -1;
  {
    auto list = t_memories.borrow_mut();
    if (id < list->first_id || id - list->first_id >= list->memories.size()) return memory_answer(Value::number(-1));
    MemorySlot& slot = list->memories[id - list->first_id];
    old = slot.memory->grow(delta);
    if (old >= 0) {
      old_buffer = std::move(slot.buffer);
      slot.buffer = Value();
      slot.buffer_bytes = 0;
    }
  }
  if (!old_buffer.is_undefined()) detach_memory_array_buffer(old_buffer);
  return memory_answer(Value::number(old));
}

}  // namespace js
