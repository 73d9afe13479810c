// wasm-testsuite: runs a testsuite script that wabt's wast2json made, with the
// spectest host module; one line per checking command, then the totals.
// wasm-run: calls one export of a binary and prints it in wasm-interp's
// notation: EXPORT(ARGS) => RESULTS.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/file.h"
#include "base/json.h"
#include "command.h"
#include "js/wasm.h"

namespace {

// Two commands share this code. The testsuite one feeds a JSON command list, in order, to one
// runner whose state carries over: the current instance, the named ones, and the registered ones
// that later imports resolve against. Loading goes through decode, link and instantiate, and the
// stage that failed decides how an assertion about a module is judged. Instances refer to each
// other by raw pointer, so the runner holds on to them until the script ends. The run command uses
// none of that: it loads one module with placeholder imports, makes one call and prints the
// results.
constexpr uint64_t kWasmDefaultStepLimit = 50'000'000;

// Declared ahead because an import target points at an instance, while an instance, through its
// host, holds a list of such targets.
struct WasmSpecInstance;

// Where one function import goes: a spectest print function or an export of
// another instance.
struct WasmImportTarget {
  WasmSpecInstance* provider = nullptr;  // null: a spectest print, which does nothing
  uint32_t function_index = 0;
};

struct WasmSpecHost final : js::WasmHostHandler {
  // Indexed by the position of the function import, so link has to push exactly one entry per
  // import, in the module's order.
  std::vector<WasmImportTarget> targets;
  base::Result<std::vector<js::WasmValue>> call(uint32_t import_index, std::span<const js::WasmValue> args,
                                                js::WasmRunLimits& limits) override;
};

// Pairs an instance with the host that answers its imported calls. Import targets in other hosts
// store this struct's address, so it lives behind a unique_ptr and must stay where it is.
struct WasmSpecInstance {
  std::unique_ptr<js::WasmInstance> instance;
  WasmSpecHost host;
};

// A forwarded call runs in the provider with the provider's own host, so a chain of re-exported
// imports resolves one module at a time. The caller's limits object is passed along, so the chain
// shares one budget instead of gaining a new one at each hop.
base::Result<std::vector<js::WasmValue>> WasmSpecHost::call(uint32_t import_index,
                                                            std::span<const js::WasmValue> args,
                                                            js::WasmRunLimits& limits) {
  if (import_index >= targets.size()) return base::fail("wasm: bad import index");
  const WasmImportTarget& t = targets[import_index];
  // The spectest prints declare no results, so an empty list is a complete answer; the arguments
  // are dropped.
  if (!t.provider) return std::vector<js::WasmValue>{};
  return js::wasm_run_function(*t.provider->instance, t.function_index, args, t.provider->host, limits);
}

// Builds a function type with the given parameters and no results, which is the shape of each
// spectest print.
js::WasmFuncType testsuite_host_type(std::initializer_list<uint8_t> params) { return {std::vector<uint8_t>(params), {}}; }

// The spectest module's exports, by field.
std::optional<js::WasmFuncType> spectest_function(std::string_view field) {
  using js::kWasmF32, js::kWasmF64, js::kWasmI32, js::kWasmI64;
  // Only the type is needed: link compares it with the import's type, and the call itself is a
  // no-op in WasmSpecHost::call.
  if (field == "print") return testsuite_host_type({});
  if (field == "print_i32") return testsuite_host_type({kWasmI32});
  if (field == "print_i64") return testsuite_host_type({kWasmI64});
  if (field == "print_f32") return testsuite_host_type({kWasmF32});
  if (field == "print_f64") return testsuite_host_type({kWasmF64});
  if (field == "print_i32_f32") return testsuite_host_type({kWasmI32, kWasmF32});
  if (field == "print_f64_f64") return testsuite_host_type({kWasmF64, kWasmF64});
  return std::nullopt;
}

std::optional<js::WasmValue> spectest_global(std::string_view field) {
  if (field == "global_i32") return js::WasmValue::i32(666);
  if (field == "global_i64") return js::WasmValue::i64(666);
  if (field == "global_f32") return js::WasmValue::f32_bits(0x4426A666);  // 666.6
  // 666.6 again, at double precision. Both floats are given as bits, so no decimal conversion has
  // a part in the value.
  if (field == "global_f64") return js::WasmValue::f64_bits(0x4084D4CCCCCCCCCDull);
  return std::nullopt;
}

// A provider fits when its present size reaches the wanted minimum and, if the import sets a
// maximum, its own maximum is no higher. For size 10 and maximum 20, an import of 10 to 30 fits,
// one with minimum 12 fails on size, and one of 10 to 15 fails on the maximum. A provider with no
// maximum fails an import that has one.
bool wasm_limits_match(uint64_t size, std::optional<uint32_t> max, const js::WasmLimits& wanted) {
  if (size < wanted.min) return false;
  if (wanted.max && (!max || *max > *wanted.max)) return false;
  return true;
}

struct WasmSpecRunner {
  std::filesystem::path dir;
  // Applies afresh to each instantiation and each invoke, since load and perform both build new
  // limits from it.
  uint64_t step_limit = kWasmDefaultStepLimit;
  // Owns the instances that loaded. The maps below, current and the hosts' targets hold plain
  // pointers to them, so nothing may be removed while the script runs; the unique_ptr keeps
  // addresses fixed when the vector grows.
  std::vector<std::unique_ptr<WasmSpecInstance>> instances;
  // Instances whose instantiation failed after their segments were applied.
  std::vector<std::unique_ptr<WasmSpecInstance>> failed_instances;
  std::map<std::string, WasmSpecInstance*> named;       // null: that module failed to load
  // An entry can be null as well, when the module being registered had failed to load; link then
  // reports an unknown import.
  std::map<std::string, WasmSpecInstance*> registered;  // import module names
  WasmSpecInstance* current = nullptr;
  bool current_failed = false;
  // Created on the first import and then shared by each module that imports it, so what one module
  // writes is there for the next. The table below works the same way.
  std::shared_ptr<js::WasmMemory> spectest_memory;
  std::shared_ptr<js::WasmTable> spectest_table;
  int passed = 0, failed = 0, skipped = 0;

  // Prints the row and updates the counters together, so the totals agree with the printed lines.
  // An outcome other than pass or fail counts as skipped.
  void line(int64_t at, std::string_view kind, std::string_view outcome, std::string_view detail = {}) {
    std::string text = std::to_string(at) + " " + std::string(kind) + " " + std::string(outcome);
    if (!detail.empty()) text += " " + std::string(detail);
    std::puts(text.c_str());
    if (outcome == "pass") ++passed;
    else if (outcome == "fail") ++failed;
    else ++skipped;
  }

  // Resolves functions, then globals, memory and tables, and stops at the first import that does
  // not fit. Function targets go into the host and not into the returned imports, because
  // WasmSpecHost::call looks them up by index at run time.
  base::Result<js::WasmImports> link(const js::WasmModule& m, WasmSpecHost& host) {
    js::WasmImports imports;
    for (const js::WasmFuncImport& imp : m.function_imports) {
      // The check keeps the subscript on the next line in range.
      if (imp.type_index >= m.types.size()) return base::fail("wasm: bad type index");
      const js::WasmFuncType& wanted = m.types[imp.type_index];
      if (imp.module == "spectest") {
        auto type = spectest_function(imp.field);
        if (!type) return base::fail("unknown import " + imp.module + "." + imp.field);
        if (!(*type == wanted)) return base::fail("incompatible import type");
        // A print still takes a slot, with a null provider, so that targets stays aligned with the
        // import indexes.
        host.targets.push_back({});
        continue;
      }
      auto it = registered.find(imp.module);
      if (it == registered.end() || !it->second) return base::fail("unknown import " + imp.module + "." + imp.field);
      const js::WasmExport* e = js::wasm_find_export(it->second->instance->module, imp.field, js::kWasmExternFunc);
      if (!e) return base::fail("unknown import " + imp.module + "." + imp.field);
      auto type = js::wasm_func_type(*it->second->instance, e->index);
      if (!type || !(*type == wanted)) return base::fail("incompatible import type");
      host.targets.push_back({it->second, e->index});
    }
    // The loop visits all globals, but global_imports has entries for the imported ones only, so
    // it needs a counter of its own that moves once per imported global.
    size_t global_import = 0;
    for (const js::WasmGlobalDef& g : m.globals) {
      if (!g.imported) continue;
      const js::WasmGlobalImport& imp = m.global_imports[global_import++];
      std::optional<js::WasmValue> value;
      // Stays false for spectest globals, so an import that asks for one of them as mutable is
      // refused as incompatible.
      bool is_mutable = false;
      if (imp.module == "spectest") {
        value = spectest_global(imp.field);
      } else if (auto it = registered.find(imp.module); it != registered.end() && it->second) {
        const js::WasmInstance& p = *it->second->instance;
        if (const js::WasmExport* e = js::wasm_find_export(p.module, imp.field, js::kWasmExternGlobal);
            e && e->index < p.globals.size()) {
          value = *p.globals[e->index];
          is_mutable = p.module.globals[e->index].is_mutable;
        }
      }
      if (!value) return base::fail("unknown import " + imp.module + "." + imp.field);
      if (value->tag != g.type || is_mutable != g.is_mutable) return base::fail("incompatible import type");
      imports.globals.push_back(*value);
    }
    if (m.memory_import) {
      const auto& [module, field] = *m.memory_import;
      if (module == "spectest" && field == "memory") {
        if (!spectest_memory) {
          // One page to start with, and two at most.
          auto memory = js::WasmMemory::create(1, 2);
          if (!memory) return std::unexpected(memory.error());
          spectest_memory = std::move(*memory);
        }
        imports.memory = spectest_memory;
      } else if (auto it = registered.find(module); it != registered.end() && it->second) {
        const js::WasmInstance& p = *it->second->instance;
        if (js::wasm_find_export(p.module, field, js::kWasmExternMemory) && p.memory) imports.memory = p.memory;
      }
      if (!imports.memory) return base::fail("unknown import " + module + "." + field);
      // A max_pages below kMaxPages counts as a declared maximum. A memory at kMaxPages is treated
      // as having none, so an import that sets a maximum refuses it.
      std::optional<uint32_t> max;
      if (imports.memory->max_pages() < js::WasmMemory::kMaxPages || imports.memory == spectest_memory)
        max = imports.memory->max_pages();
      if (!wasm_limits_match(imports.memory->pages(), max, m.memory_limits))
        return base::fail("incompatible import type");
    }
    for (const js::WasmTableDef& t : m.tables) {
      if (!t.import) continue;
      const auto& [module, field] = *t.import;
      std::shared_ptr<js::WasmTable> table;
      std::optional<uint32_t> max;
      if (module == "spectest" && field == "table") {
        if (!spectest_table) {
          spectest_table = std::make_shared<js::WasmTable>();
          // The same 20 is assigned to max below. The two have to agree, or the link check would
          // judge the table by a maximum it does not have.
          spectest_table->limit = 20;
          spectest_table->slots.resize(10);
        }
        table = spectest_table;
        max = 20;
      } else if (auto it = registered.find(module); it != registered.end() && it->second) {
        const js::WasmInstance& p = *it->second->instance;
        const js::WasmExport* e = js::wasm_find_export(p.module, field, js::kWasmExternTable);
        if (e && e->index < p.tables.size()) {
          table = p.tables[e->index];
          // The maximum comes from the provider's declaration, while the size checked below is the
          // table's present one, so a table that has grown can meet a larger minimum.
          max = p.module.tables[e->index].limits.max;
        }
      }
      if (!table) return base::fail("unknown import " + module + "." + field);
      if (table->elem_type != t.elem_type || !wasm_limits_match(table->slots.size(), max, t.limits))
        return base::fail("incompatible import type");
      imports.tables.push_back(std::move(table));
    }
    return imports;
  }

  // Tells how far load got before it failed. run_assert_module depends on it, because a load
  // failure satisfies an assertion only at a fitting stage.
  enum class LoadStage { Decode, Link, Instantiate };
  struct LoadFailure {
    LoadStage stage;
    std::string text;
  };

  // Takes a file name relative to the script's directory and hands the new record to the caller,
  // who has to store it in instances before other modules are linked against it.
  std::expected<std::unique_ptr<WasmSpecInstance>, LoadFailure> load(const std::string& filename) {
    auto bytes = base::read_file((dir / filename).string());
    if (!bytes) return std::unexpected(LoadFailure{LoadStage::Decode, bytes.error()});
    auto module = js::wasm_decode_module(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    if (!module) return std::unexpected(LoadFailure{LoadStage::Decode, module.error()});
    // Allocated before linking so that the host has its final address: link fills the host's
    // targets, and instantiation can already call through them from a start function.
    auto rec = std::make_unique<WasmSpecInstance>();
    auto imports = link(*module, rec->host);
    if (!imports) return std::unexpected(LoadFailure{LoadStage::Link, imports.error()});
    js::WasmRunLimits limits;
    limits.steps_left = step_limit;
    js::WasmInstantiateOptions options;
    // Receives the instance when instantiation fails part way. The branch below tests it to learn
    // whether there is something that has to be kept.
    options.failed = &rec->instance;
    auto inst = js::wasm_instantiate(std::move(*module), *imports, rec->host, limits, options);
    if (!inst) {
      // Kept with its host: a registered module's table may call into it.
      if (rec->instance) failed_instances.push_back(std::move(rec));
      return std::unexpected(LoadFailure{LoadStage::Instantiate, inst.error()});
    }
    rec->instance = std::move(*inst);
    return rec;
  }

  // The instance an action names; nothing with `missing` set when it failed to load.
  WasmSpecInstance* target_of(const base::JsonValue& action, bool& missing) {
    missing = false;
    const base::JsonValue* name = action.find("module");
    if (name && name->is_string()) {
      auto it = named.find(name->string);
      // A name that was never seen and one whose module failed to load both count as missing, so
      // the command is skipped and not failed.
      if (it == named.end() || !it->second) missing = true;
      return it == named.end() ? nullptr : it->second;
    }
    if (!current) missing = true;
    return current;
  }

  // Numbers arrive as the decimal text of their raw bits, floats included: an f32 of 1.0 is
  // "1065353216", which is 0x3F800000. Returns nothing for a missing field, for text that is not
  // such a number, and for a type not handled here.
  static std::optional<js::WasmValue> parse_arg(const base::JsonValue& v) {
    const base::JsonValue* type = v.find("type");
    const base::JsonValue* value = v.find("value");
    if (!type || !value || !value->is_string()) return std::nullopt;
    uint64_t bits = 0;
    const std::string& text = value->string;
    bool is_ref = type->string == "funcref" || type->string == "externref";
    uint32_t ref_tag = type->string == "funcref" ? js::kWasmFuncRef : js::kWasmExternRef;
    // Has to come before the number parsing, which would reject the word null.
    if (is_ref && text == "null") return js::WasmValue{ref_tag, js::kWasmNullRef, 0};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), bits);
    // The whole text has to be used up: "12x" stops at the x and is refused, as are a minus sign
    // and a number too large for 64 bits.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (type->string == "i32") return js::WasmValue::i32(static_cast<uint32_t>(bits));
    if (type->string == "i64") return js::WasmValue::i64(bits);
    if (type->string == "f32") return js::WasmValue::f32_bits(static_cast<uint32_t>(bits));
    if (type->string == "f64") return js::WasmValue::f64_bits(bits);
    // kWasmNullRef marks the null reference, so a numbered reference has to stay below it to
    // remain distinct.
    if (is_ref && bits < js::kWasmNullRef) return js::WasmValue{ref_tag, static_cast<uint32_t>(bits), 0};
    return std::nullopt;
  }

  // Runs an invoke or get: values, a trap text, or nothing (`unsupported`) when
  // it uses a value type this engine does not have.
  std::optional<base::Result<std::vector<js::WasmValue>>> perform(WasmSpecInstance& rec,
                                                                  const base::JsonValue& action) {
    const base::JsonValue* type = action.find("type");
    const base::JsonValue* field = action.find("field");
    if (!type || !field) return std::nullopt;
    // A get reads the global directly and runs no wasm code, so it needs no step budget. An action
    // of another type is handled as an invoke.
    if (type->string == "get") {
      const js::WasmExport* e = js::wasm_find_export(rec.instance->module, field->string, js::kWasmExternGlobal);
      if (!e || e->index >= rec.instance->globals.size())
        return base::Result<std::vector<js::WasmValue>>(base::fail("unknown global " + field->string));
      return base::Result<std::vector<js::WasmValue>>(std::vector<js::WasmValue>{*rec.instance->globals[e->index]});
    }
    std::vector<js::WasmValue> args;
    if (const base::JsonValue* list = action.find("args")) {
      for (const base::JsonValue& a : list->array) {
        auto v = parse_arg(a);
        // One unreadable argument gives up the call before it starts, so the instance is left
        // unchanged and the command is reported as a skip.
        if (!v) return std::nullopt;
        args.push_back(*v);
      }
    }
    const js::WasmExport* e = js::wasm_find_export(rec.instance->module, field->string, js::kWasmExternFunc);
    // A missing export is an error result and not an empty optional, so assert_return reports it
    // as a failure instead of skipping it.
    if (!e) return base::Result<std::vector<js::WasmValue>>(base::fail("unknown function " + field->string));
    // A new budget per call lets an endless loop end in an error without using up steps that later
    // calls need.
    js::WasmRunLimits limits;
    limits.steps_left = step_limit;
    return js::wasm_run_function(*rec.instance, e->index, args, rec.host, limits);
  }

  // Joins the values with commas. An empty list becomes "()", so the detail in a fail line is not
  // blank.
  static std::string values_text(const std::vector<js::WasmValue>& values) {
    std::string out;
    for (const js::WasmValue& v : values) {
      if (!out.empty()) out += ",";
      out += js::wasm_value_text(v);
    }
    return out.empty() ? "()" : out;
  }

  // Whether `got` meets one expected value; nothing when the expectation
  // names a type this engine does not have.
  static std::optional<bool> matches(const base::JsonValue& expected, const js::WasmValue& got) {
    const base::JsonValue* type = expected.find("type");
    const base::JsonValue* value = expected.find("value");
    if (!type || !value || !value->is_string()) return std::nullopt;
    // The position of a name here has to equal the engine's numeric tag for that type, because
    // got.tag is compared with the index below. Reordering the list would break the comparisons.
    static constexpr std::string_view kTypes[6] = {"i32", "i64", "f32", "f64", "funcref", "externref"};
    int tag = -1;
    for (int i = 0; i < 6; ++i)
      if (type->string == kTypes[i]) tag = i;
    // An unknown type name means the value cannot be judged, whereas a known type that differs
    // from the result's is a plain mismatch.
    if (tag < 0) return std::nullopt;
    if (got.tag != static_cast<uint32_t>(tag)) return false;
    const std::string& text = value->string;
    bool is_f32 = tag == js::kWasmF32;
    uint64_t bits = got.bits();
    // Both patterns need all exponent bits and the quiet bit; canonical allows no other payload
    // bit. For f32, 0x7FC00000 meets both, 0x7FC00001 meets only arithmetic, and 0x7F800001 meets
    // neither because its quiet bit is clear. The sign is left out of the masks, so 0xFFC00000 is
    // canonical too.
    if (text == "nan:canonical" || text == "nan:arithmetic") {
      if (tag != js::kWasmF32 && tag != js::kWasmF64) return false;
      uint64_t exp_mask = is_f32 ? 0x7F800000ull : 0x7FF0000000000000ull;
      uint64_t quiet = is_f32 ? 0x00400000ull : 0x0008000000000000ull;
      uint64_t payload = is_f32 ? 0x007FFFFFull : 0x000FFFFFFFFFFFFFull;
      if ((bits & exp_mask) != exp_mask || !(bits & quiet)) return false;
      return text == "nan:arithmetic" || (bits & payload) == quiet;
    }
    auto want = parse_arg(expected);
    if (!want) return std::nullopt;
    // Comparing bits and not numbers tells 0.0 from -0.0 and lets a NaN with a given bit pattern
    // match itself.
    return want->bits() == bits;
  }

  static std::string expected_text(const base::JsonValue& list) {
    std::string out;
    for (const base::JsonValue& e : list.array) {
      if (!out.empty()) out += ",";
      const base::JsonValue* type = e.find("type");
      const base::JsonValue* value = e.find("value");
      if (!type || !value) continue;
      auto v = parse_arg(e);
      // Text that parse_arg cannot read is shown as written, for example f32:nan:canonical.
      out += v ? js::wasm_value_text(*v) : type->string + ":" + value->string;
    }
    return out.empty() ? "()" : out;
  }

  // A module that loads prints no line and is not counted; only a failed load shows up in the
  // totals.
  void run_module(const base::JsonValue& cmd, int64_t at) {
    const base::JsonValue* filename = cmd.find("filename");
    const base::JsonValue* name = cmd.find("name");
    auto loaded = filename ? load(filename->string) : std::unexpected(LoadFailure{LoadStage::Decode, "no filename"});
    WasmSpecInstance* rec = nullptr;
    if (!loaded) {
      line(at, "module", "fail", loaded.error().text);
    } else {
      instances.push_back(std::move(*loaded));
      rec = instances.back().get();
    }
    // Also set when the load failed. The null makes later actions on this module skip instead of
    // running against the one before it.
    current = rec;
    if (name && name->is_string()) named[name->string] = rec;
  }

  // Here a failed load is the wanted outcome, judged by its stage. A decode failure does not
  // count, and is a skip if its text says unsupported. When Instantiate is wanted, only a failure
  // at that stage passes; when Link is wanted, a failure in linking or in instantiation passes.
  void run_assert_module(const base::JsonValue& cmd, int64_t at, std::string_view kind, LoadStage wanted) {
    const base::JsonValue* filename = cmd.find("filename");
    if (!filename) return line(at, kind, "skip");
    auto loaded = load(filename->string);
    if (loaded) {
      // Kept even though the assertion failed, since instantiating it may already have put its
      // functions into a shared table.
      instances.push_back(std::move(*loaded));
      return line(at, kind, "fail", "expected a failure got an instance");
    }
    const LoadFailure& f = loaded.error();
    if (f.stage == LoadStage::Decode && f.text.find("unsupported") != std::string::npos) return line(at, kind, "skip");
    if (f.stage == LoadStage::Decode || (wanted == LoadStage::Instantiate && f.stage != wanted))
      return line(at, kind, "fail", "expected a failure to " +
                                        std::string(wanted == LoadStage::Link ? "link" : "instantiate") + " got " +
                                        f.text);
    line(at, kind, "pass");
  }

  void run_command(const base::JsonValue& cmd) {
    const base::JsonValue* type_v = cmd.find("type");
    const base::JsonValue* line_v = cmd.find("line");
    // An entry without a type is passed over with no line and no count.
    if (!type_v) return;
    const std::string& type = type_v->string;
    int64_t at = line_v ? static_cast<int64_t>(line_v->number) : 0;
    if (type == "module") return run_module(cmd, at);
    if (type == "register") {
      const base::JsonValue* as = cmd.find("as");
      const base::JsonValue* name = cmd.find("name");
      // Without a name, register applies to the current module. An unknown name yields null, and
      // registering the same import name again replaces the earlier entry.
      WasmSpecInstance* rec = current;
      if (name && name->is_string()) {
        auto it = named.find(name->string);
        rec = it == named.end() ? nullptr : it->second;
      }
      if (as) registered[as->string] = rec;
      return;
    }
    if (type == "assert_invalid" || type == "assert_malformed") return line(at, type, "skip");
    if (type == "assert_uninstantiable") return run_assert_module(cmd, at, type, LoadStage::Instantiate);
    if (type == "assert_unlinkable") return run_assert_module(cmd, at, type, LoadStage::Link);
    // assert_trap comes in two forms. With a filename the trap is expected while the module is
    // instantiated; without one it belongs to an action and is handled further down, so this test
    // has to come first.
    if (type == "assert_trap" && cmd.find("filename")) return run_assert_module(cmd, at, type, LoadStage::Instantiate);

    const base::JsonValue* action = cmd.find("action");
    if (!action) return line(at, type, "skip");
    bool missing = false;
    WasmSpecInstance* rec = target_of(*action, missing);
    if (missing || !rec) return line(at, type, "skip");
    auto outcome = perform(*rec, *action);
    if (!outcome) return line(at, type, "skip");
    const auto& result = *outcome;

    // A bare action prints a line only when it fails, so a successful one adds nothing to the
    // totals.
    if (type == "action") {
      if (!result) line(at, type, "fail", result.error());
      return;
    }
    if (type == "assert_return") {
      const base::JsonValue* expected = cmd.find("expected");
      // Takes the place of an absent expected list and has an empty array, so the call then has to
      // return no values.
      static const base::JsonValue kNone;
      const base::JsonValue& list = expected ? *expected : kNone;
      if (!result) return line(at, type, "fail", "expected " + expected_text(list) + " got " + result.error());
      // The loop runs only when the counts are equal, which keeps the index into the results in
      // range.
      bool ok = result->size() == list.array.size();
      for (size_t i = 0; ok && i < list.array.size(); ++i) {
        auto m = matches(list.array[i], (*result)[i]);
        // One value that cannot be judged turns the whole command into a skip, unless an earlier
        // value already differed and ended the loop.
        if (!m) return line(at, type, "skip");
        ok = *m;
      }
      if (ok) return line(at, type, "pass");
      return line(at, type, "fail", "expected " + expected_text(list) + " got " + values_text(*result));
    }
    if (type == "assert_trap" || type == "assert_exhaustion") {
      const base::JsonValue* text = cmd.find("text");
      // Used only in the fail message below; an error result by itself is what makes these two
      // assertions pass.
      std::string wanted = text ? text->string : "";
      if (!result) return line(at, type, "pass");
      return line(at, type, "fail", "expected \"" + wanted + "\" got " + values_text(*result));
    }
    // The action has already run by now, so its effects on the instance remain for later commands.
    line(at, type, "skip");
  }
};

int wasm_testsuite_command(cli::Args args) {
  auto parsed = cli::parse_args(args, {"step-limit"});
  if (!parsed) return cli::fail(parsed.error());
  if (parsed->positional.size() != 1) return cli::fail("usage: wasm-testsuite [--step-limit N] FILE.json");
  WasmSpecRunner runner;
  if (const std::string* limit = parsed->option("step-limit")) {
    // Parsed straight into the runner, so the default stays in force when the option is absent.
    // The end check refuses text such as "100k".
    auto [end, ec] = std::from_chars(limit->data(), limit->data() + limit->size(), runner.step_limit);
    if (ec != std::errc() || end != limit->data() + limit->size()) return cli::fail("bad step limit: " + *limit);
  }
  const std::string& path = parsed->positional[0];
  auto text = base::read_file(path);
  if (!text) return cli::fail(path + ": " + text.error());
  auto doc = base::parse_json(*text);
  if (!doc) return cli::fail(path + ": " + doc.error());
  const base::JsonValue* commands = doc->find("commands");
  if (!commands || !commands->is_array()) return cli::fail(path + ": no \"commands\" list");
  // Has to be set before the first command, because load resolves the script's module file names
  // against it.
  runner.dir = std::filesystem::path(path).parent_path();
  for (const base::JsonValue& cmd : commands->array) runner.run_command(cmd);
  std::printf("%d passed, %d failed, %d skipped\n", runner.passed, runner.failed, runner.skipped);
  // Skipped commands leave the exit status at 0; only a failed one changes it.
  return runner.failed ? 1 : 0;
}

// Arguments are taken by position: the file, the export, then the values. The values are parsed
// before the module is decoded, so a bad one is reported before any wasm code runs.
int wasm_run_command(cli::Args args) {
  if (args.size() < 2) return cli::fail("usage: wasm-run FILE.wasm EXPORT [ARG...]");
  auto bytes = base::read_file(args[0]);
  if (!bytes) return cli::fail(args[0] + ": " + bytes.error());
  std::vector<js::WasmValue> values;
  for (size_t i = 2; i < args.size(); ++i) {
    auto v = js::wasm_parse_value(args[i]);
    if (!v) return cli::fail("bad argument " + args[i] + " (use i32:5, f64:1.5)");
    values.push_back(*v);
  }
  auto module = js::wasm_decode_module(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
  if (!module) return cli::fail(module.error());
  // Imports have nothing behind them: globals read as zero, an imported
  // memory is a fresh one, and calling an imported function traps.
  js::WasmImports imports;
  imports.globals.assign(module->global_imports.size(), js::WasmValue{});
  if (module->memory_import) {
    auto memory = js::WasmMemory::create(module->memory_limits.min,
                                         module->memory_limits.max.value_or(js::WasmMemory::kMaxPages));
    if (!memory) return cli::fail(memory.error());
    imports.memory = std::move(*memory);
  }
  for (const js::WasmTableDef& t : module->tables) {
    if (!t.import) continue;
    auto table = std::make_shared<js::WasmTable>();
    table->elem_type = t.elem_type;
    // With no declared maximum a table gets its minimum as its limit, unlike the memory above,
    // which falls back to kMaxPages.
    table->limit = t.limits.max.value_or(t.limits.min);
    table->slots.resize(t.limits.min);
    imports.tables.push_back(std::move(table));
  }
  js::WasmRefusingHost host("wasm: imported function has no host");
  js::WasmRunLimits limits;
  // Instantiation, with any start function, runs under the default limits; the call further down
  // gets its own.
  auto inst = js::wasm_instantiate(std::move(*module), imports, host, limits);
  if (!inst) return cli::fail(inst.error());
  const std::string& name = args[1];
  // The decoded module was moved into the instance, so its exports have to be looked up there.
  const js::WasmExport* e = js::wasm_find_export((*inst)->module, name, js::kWasmExternFunc);
  if (!e) return cli::fail("wasm: no exported function " + name);
  // A command-line run has no budget of its own: it runs until it ends.
  limits = js::WasmRunLimits{};
  limits.steps_left = UINT64_MAX;
  auto results = js::wasm_run_function(**inst, e->index, values, host, limits);
  if (!results) return cli::fail(results.error());
  std::string out = name + "(";
  for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + js::wasm_value_text(values[i]);
  out += ") =>";
  // The first result brings its own leading space, so a function without results ends the line
  // right after the arrow.
  for (size_t i = 0; i < results->size(); ++i) out += (i ? ", " : " ") + js::wasm_value_text((*results)[i]);
  out += "\n";
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("wasm-testsuite", "wasm-testsuite [--step-limit N] FILE.json",
                   "run a WebAssembly testsuite script converted by wast2json", wasm_testsuite_command);
OMBRIX_CLI_COMMAND("wasm-run", "wasm-run FILE.wasm EXPORT [ARG...]",
                   "call an export of a WebAssembly module (arguments as i32:5, f64:1.5)", wasm_run_command);
