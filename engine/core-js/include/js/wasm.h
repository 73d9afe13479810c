#pragma once
// WebAssembly: the decoded module, its instance, the binary decoder,
// instantiation and the interpreter. Every failure is a text beginning
// "wasm: ". Nothing here needs a realm; the script API builds on it.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace js {

// Value-type codes (binary 0x7F, 0x7E, 0x7D, 0x7C, and the references 0x70
// and 0x6F, which only travel as values: a function index or a host handle).
enum WasmType : uint8_t { kWasmI32 = 0, kWasmI64 = 1, kWasmF32 = 2, kWasmF64 = 3, kWasmFuncRef = 4, kWasmExternRef = 5 };
inline constexpr uint32_t kWasmNullRef = 0xFFFFFFFF;  // the null reference

// A runtime value: the tag says which payload carries meaning (the narrow
// one for i32 and f32 bits, the wide one for i64 and f64 bits).
struct WasmValue {
  uint32_t tag = kWasmI32;
  uint32_t narrow = 0;
  uint64_t wide = 0;

  static WasmValue i32(uint32_t v) { return {kWasmI32, v, 0}; }
  static WasmValue i64(uint64_t v) { return {kWasmI64, 0, v}; }
  static WasmValue f32_bits(uint32_t v) { return {kWasmF32, v, 0}; }
  static WasmValue f64_bits(uint64_t v) { return {kWasmF64, 0, v}; }
  static WasmValue zero(uint8_t type) { return {type, type >= kWasmFuncRef ? kWasmNullRef : 0, 0}; }
  // The payload of the tag's width, widened to 64 bits.
  uint64_t bits() const { return (tag == kWasmI64 || tag == kWasmF64) ? wide : narrow; }
};

struct WasmFuncType {
  std::vector<uint8_t> params;
  std::vector<uint8_t> results;
  bool operator==(const WasmFuncType&) const = default;
};

struct WasmFuncImport {
  std::string module;
  std::string field;
  uint32_t type_index = 0;
};

struct WasmGlobalImport {
  std::string module;
  std::string field;
};

struct WasmGlobalDef {
  uint64_t init = 0;
  std::optional<uint32_t> init_global;  // initialised from that (earlier) global instead
  uint8_t type = kWasmI32;
  bool is_mutable = false;
  bool imported = false;
};

enum WasmExternKind : uint8_t { kWasmExternFunc = 0, kWasmExternTable = 1, kWasmExternMemory = 2, kWasmExternGlobal = 3 };

struct WasmExport {
  std::string name;
  uint8_t kind = 0;  // as read; kinds past 3 are kept and match no lookup
  uint32_t index = 0;
};

struct WasmLimits {
  uint32_t min = 0;
  std::optional<uint32_t> max;
};

struct WasmDataSegment {
  uint32_t offset = 0;
  std::optional<uint32_t> offset_global;  // the offset is that global's value
  bool passive = false;                   // only memory.init copies it
  std::vector<uint8_t> bytes;
};

struct WasmElemSegment {
  bool active = true;  // passive and declarative segments are only for table.init
  bool declarative = false;  // dropped from the start
  uint32_t table = 0;
  uint32_t offset = 0;
  std::optional<uint32_t> offset_global;
  std::vector<uint32_t> functions;  // kWasmNullRef for a null entry
};

// A funcref table: its limits, and where it comes from when imported.
struct WasmTableDef {
  uint8_t elem_type = kWasmFuncRef;  // kWasmFuncRef or kWasmExternRef
  WasmLimits limits;
  std::optional<std::pair<std::string, std::string>> import;
};

// One decoded instruction. `op` is the binary opcode for 0x00..0xC4 and
// kWasmOpPrefixed + sub-opcode for the 0xFC forms. Operands by opcode:
//   block, loop, if: a = results, c = parameters, b = end index << 32 |
//   else target (if only); every jump but a branch to a loop goes forward
//   br, br_if: a = label depth;  br_table: a = first depth in the body's
//   table, b = number of listed depths (the default follows them)
//   call: a = function index;  call_indirect: a = type index, b = table
//   local.*, global.*: a = index;  loads and stores: a = static offset
//   i32/f32.const: a = value or bits;  i64/f64.const: b = value or bits
struct WasmInstr {
  uint8_t op = 0;
  uint16_t c = 0;  // block, loop, if: the number of parameters the block takes
  uint32_t a = 0;
  uint64_t b = 0;
};
inline constexpr uint8_t kWasmOpPrefixed = 0xE0;  // 0xE0 + 0xFC sub-opcode 0..11
// Closes every body: running into it returns, as running off the end does.
inline constexpr uint8_t kWasmOpFallOff = 0xFF;

// A decoded function body, shared by the function record and every running
// activation of it.
struct WasmBody {
  std::vector<WasmInstr> code;
  std::vector<uint32_t> branch_table;  // br_table depths, each list followed by its default
};

struct WasmFunction {
  std::vector<uint8_t> locals;  // declared locals, parameters not included
  std::shared_ptr<const WasmBody> body;
  uint32_t type_index = 0;
  uint32_t function_index = 0;
};

struct WasmModule {
  std::vector<WasmFuncType> types;
  std::vector<WasmFuncImport> function_imports;
  uint32_t imported_function_count = 0;
  std::vector<WasmGlobalImport> global_imports;
  std::optional<std::pair<std::string, std::string>> memory_import;
  std::vector<WasmFunction> functions;
  std::vector<WasmGlobalDef> globals;
  std::vector<WasmExport> exports;
  std::optional<uint32_t> start;
  std::vector<WasmTableDef> tables;  // imported ones first, in index order
  std::vector<WasmElemSegment> elem_segments;
  std::vector<WasmDataSegment> data_segments;
  bool has_memory = false;
  WasmLimits memory_limits;
  std::vector<uint8_t> import_kinds;  // each import's kind, in import order
  // The custom sections in order: each name, and where its content (the
  // bytes after the name) lies in the module's bytes.
  struct CustomSection {
    std::string name;
    size_t offset = 0;
    size_t size = 0;
  };
  std::vector<CustomSection> custom_sections;
};

// A linear memory: a reservation that never moves, so growth keeps every
// address, and a length in bytes that only grows, in whole pages.
class WasmMemory {
 public:
  static constexpr uint64_t kPageSize = 65536;
  static constexpr uint32_t kMaxPages = 65536;
  // Fails when `pages` exceeds `max_pages` or the host refuses the reservation.
  static base::Result<std::shared_ptr<WasmMemory>> create(uint32_t pages, uint32_t max_pages);
  ~WasmMemory();
  WasmMemory(const WasmMemory&) = delete;
  WasmMemory& operator=(const WasmMemory&) = delete;

  uint8_t* data() const { return data_; }
  uint64_t size() const { return size_; }
  uint32_t pages() const { return static_cast<uint32_t>(size_ / kPageSize); }
  uint32_t max_pages() const { return max_pages_; }
  // Appends `delta` zero pages; the old page count, or -1 beyond the maximum.
  int32_t grow(uint32_t delta);
  // Lengthens the memory to `bytes` (not necessarily whole pages) when it
  // is shorter and the reservation holds that much; false when it does not.
  bool extend_to(uint64_t bytes);

 private:
  WasmMemory() = default;
  uint8_t* data_ = nullptr;
  uint64_t size_ = 0;
  uint64_t reserved_ = 0;
  uint32_t max_pages_ = 0;
};

// Per function index, what a call needs without searching.
struct WasmCallee {
  const WasmFunction* function = nullptr;  // null for an import
  uint32_t type_index = 0;
  uint32_t signature = 0;  // equal for equal types (params and results)
  uint32_t params = 0;     // the type's parameter and result counts
  uint32_t results = 0;
  bool type_ok = false;    // the type index names a type
};

struct WasmInstance;

// One table entry: a function index of `owner` (null: of the instance that
// holds the table), a host handle in an externref table, or the null
// reference (index kWasmNullRef).
struct WasmRef {
  uint32_t index = kWasmNullRef;
  WasmInstance* owner = nullptr;
};

// A table, shared by the instances that import it.
struct WasmTable {
  uint8_t elem_type = kWasmFuncRef;
  uint32_t limit = 0;  // what table.grow may reach
  std::optional<uint32_t> declared_max;  // the maximum its definition gives, if any
  std::vector<WasmRef> slots;
};

class WasmHostHandler;

// A direct answer for one imported function, chosen by the host when it
// binds the import: called with the call's arguments, it writes the result
// (when the import's type has one, and it has at most one) and gives true;
// false leaves the call to the host handler as if there were no thunk. It
// must run nothing that reaches back into the instance.
struct WasmImportThunk {
  bool (*call)(void* data, const WasmValue* args, WasmValue* result) = nullptr;
  void* data = nullptr;
};

struct WasmInstance {
  WasmModule module;
  std::shared_ptr<WasmMemory> memory;  // null when the module has no memory
  // Each global's cell: an imported one may be shared with its provider
  // and with the script object that names it.
  std::vector<std::shared_ptr<WasmValue>> globals;
  std::vector<std::shared_ptr<WasmTable>> tables;  // imported ones shared with their provider
  // Answers this instance's imported calls when another instance calls in
  // through a shared table; it must outlive the instance.
  WasmHostHandler* host = nullptr;
  std::vector<WasmCallee> callees;
  std::vector<uint32_t> type_signatures;  // per type index
  std::vector<uint8_t> data_dropped;  // per data segment: dropped, or active and applied
  std::vector<uint8_t> elem_dropped;  // per element segment, as for data
  // Per function import (none, or fewer: the host answers the rest), and
  // what their data points into, held for them.
  std::vector<WasmImportThunk> import_thunks;
  std::shared_ptr<void> import_thunk_data;
  // A host the instance keeps for itself, when its maker gives it one that
  // `host` points to.
  std::shared_ptr<WasmHostHandler> own_host;

  // Lays a host buffer under the memory: the memory grows to the buffer's
  // length when shorter (an instance without memory gets one), the buffer
  // is copied to its start and the active data segments that fit are
  // written again on top. Bytes past the buffer keep their content.
  void seed_memory(std::span<const uint8_t> bytes);
};

// What one outermost call may spend; nested runs through host functions
// share it, so limits hold across instances too.
struct WasmRunLimits {
  static constexpr uint32_t kMaxFrames = 10000;
  uint64_t steps_left = 50'000'000;
  uint32_t depth = 0;       // frames open in every enclosing run
  uint32_t host_depth = 0;  // runs nested through host functions
};

// Calls of imported functions leave the interpreter here.
class WasmHostHandler {
 public:
  virtual ~WasmHostHandler() = default;
  virtual base::Result<std::vector<WasmValue>> call(uint32_t import_index, std::span<const WasmValue> args,
                                                    WasmRunLimits& limits) = 0;
  // The same with the results written to `results` (as many as fit): how
  // many were written. The interpreter calls this one; a host that answers
  // without a list of its own overrides it.
  virtual base::Result<size_t> call_into(uint32_t import_index, std::span<const WasmValue> args,
                                         std::span<WasmValue> results, WasmRunLimits& limits);
};

// What instantiation takes from outside: the values of the imported globals,
// an imported memory and the size of an imported table.
struct WasmImports {
  std::vector<WasmValue> globals;  // one per global import, in order
  // Per global import, a cell to share instead of taking the value above
  // (none, or null: a cell of the instance's own).
  std::vector<std::shared_ptr<WasmValue>> global_cells;
  std::shared_ptr<WasmMemory> memory;
  std::vector<std::shared_ptr<WasmTable>> tables;  // one per table import, in order
};

struct WasmInstantiateOptions {
  uint32_t max_memory_pages = WasmMemory::kMaxPages;  // a host may lower it
  uint32_t max_table_size = 10'000'000;  // slots of one table
  // Where a failed instantiation leaves its instance (when set): element
  // segments applied before the failure, or a start function that ran, may
  // have put its functions into imported tables or globals, which then
  // call into it, so it must live as long as they do.
  std::unique_ptr<WasmInstance>* failed = nullptr;
  // Leaves the start function to the caller (`wasm_run_start`), which binds
  // what answers the instance's imports in between.
  bool defer_start = false;
};

// Decoder primitives, over a cursor of the module bytes.
struct WasmReader {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  size_t pos = 0;
  size_t left() const { return size - pos; }
};
base::Result<uint8_t> wasm_read_byte(WasmReader& r);
base::Result<uint32_t> wasm_read_uleb(WasmReader& r);
base::Result<int64_t> wasm_read_sleb(WasmReader& r);
base::Result<std::string> wasm_read_name(WasmReader& r);
base::Result<uint8_t> wasm_read_valtype(WasmReader& r);
base::Result<WasmLimits> wasm_read_limits(WasmReader& r);
// A constant expression; global.get is read only where `global` may take
// its index (the value is then 0).
base::Result<uint64_t> wasm_read_const_expr(WasmReader& r, std::optional<uint32_t>* global = nullptr);
// A block type: its parameter and result counts, a type index read
// through `types`.
struct WasmBlockType {
  uint32_t params = 0;
  uint32_t results = 0;
};
base::Result<WasmBlockType> wasm_read_block_type(WasmReader& r, std::span<const WasmFuncType> types = {});
base::Result<WasmBody> wasm_decode_body(WasmReader& r, size_t end, std::span<const WasmFuncType> types = {});

base::Result<WasmModule> wasm_decode_module(std::span<const uint8_t> bytes);

// Creates memory, table and globals, writes the element and data segments
// and runs the start function with `host` answering imported calls.
base::Result<std::unique_ptr<WasmInstance>> wasm_instantiate(WasmModule module, const WasmImports& imports,
                                                             WasmHostHandler& host, WasmRunLimits& limits,
                                                             const WasmInstantiateOptions& options = {});

// Runs the module's start function, if it has one (an instantiation made
// with `defer_start`).
base::Result<void> wasm_run_start(WasmInstance& instance, WasmHostHandler& host, WasmRunLimits& limits);

// Runs one function to completion: its results, or a trap text.
base::Result<std::vector<WasmValue>> wasm_run_function(WasmInstance& instance, uint32_t function_index,
                                                       std::span<const WasmValue> args, WasmHostHandler& host,
                                                       WasmRunLimits& limits);
// The same with the first results written to `results` (as many as fit):
// how many were written, or a trap text.
base::Result<size_t> wasm_run_function_into(WasmInstance& instance, uint32_t function_index,
                                            std::span<const WasmValue> args, std::span<WasmValue> results,
                                            WasmHostHandler& host, WasmRunLimits& limits);

// The type of a function index, or "wasm: bad func index".
base::Result<WasmFuncType> wasm_func_type(const WasmInstance& instance, uint32_t function_index);
// The first export of that kind and name.
const WasmExport* wasm_find_export(const WasmModule& module, std::string_view name, uint8_t kind);
// The type of the function exported under `name`, if any.
std::optional<WasmFuncType> wasm_export_signature(const WasmInstance& instance, std::string_view name);

// A table entry for a function of `inst` (kWasmNullRef gives the null entry).
WasmRef wasm_ref_of(WasmInstance& inst, uint32_t function_index);

// A host handler that refuses every call with `text`.
class WasmRefusingHost final : public WasmHostHandler {
 public:
  explicit WasmRefusingHost(std::string text) : text_(std::move(text)) {}
  base::Result<std::vector<WasmValue>> call(uint32_t, std::span<const WasmValue>, WasmRunLimits&) override {
    return base::fail(text_);
  }

 private:
  std::string text_;
};

// Values in wasm-interp's notation: "i32:4294967295", "f64:1.500000".
std::string wasm_value_text(const WasmValue& value);
// Reads "i32:5", "i64:-1", "f32:1.5", "f64:nan"; nothing when malformed.
std::optional<WasmValue> wasm_parse_value(std::string_view text);
const char* wasm_type_name(uint8_t type);

}  // namespace js
