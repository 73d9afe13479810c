// The tier for whole hot functions. The interpreter offers it every plain
// call of a bytecode function before it builds a frame; calls are counted per
// function, and from the 49th on (the first with OMBRIX_JIT_EAGER) the body
// is translated once. A numeric body that calls itself is compiled once to
// machine code and runs there with number arguments; every other call runs
// in the function-body interpreter, as does a machine-code run that bailed
// out (it changed nothing, so the call simply starts again).
// A call the tier cannot finish is not handled: the caller performs it from
// the start, which is sound because a translated body changes nothing
// outside its own frames.
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/debug_quote.h"
#include "js/bytecode.h"
#include "js/jit.h"
#include "js/vm.h"
#include "jit/function_ir.h"
#include "jit/loop_ir.h"
#include "jit_native/runtime/native_runtime.h"
#include "jit_native_entry/native_entry.h"

namespace js {

namespace {

// Calls 1 to 48 of a function only count.
constexpr uint32_t kHotCalls = 48;

void print_translation_line(const FnDef& def, const JitFunction* fn) {
  std::string line = "[entry] " + std::string(def.name ? std::string_view(def.name->text) : std::string_view());
  if (!fn) {
    line += " rejected\n";
  } else {
    line += " COMPILED: " + std::to_string(fn->ops.size()) + " ops, " + std::to_string(fn->locals) + " locals, free [";
    for (size_t i = 0; i < fn->free.size(); ++i) line += (i ? ", " : "") + base::debug_quoted(fn->free[i]);
    line += "]\n";
  }
  std::fputs(line.c_str(), stderr);
}

bool has_self_call(const JitFunction& fn) {
  for (const JitOp& op : fn.ops)
    if (op.tag == JitOpTag::SelfCall) return true;
  return false;
}

// The translation of `def`, made at its first hot call and kept in the cell
// its literal's closures share; none when it was rejected.
// The cell keeps the translation for as long as the function lives, so a
// call borrows it rather than taking a share (two atomic steps a call).
const JitFunction* translated_body(const CodeVec& code, FnDef& def) {
  if (!def.fast) def.fast = std::make_shared<TierCell<JitFunction>>();
  TierCell<JitFunction>& cell = *def.fast;
  using State = TierCell<JitFunction>::State;
  if (cell.state == State::Present) [[likely]] return cell.product.get();
  if (cell.state == State::Rejected) return nullptr;
  std::optional<JitFunction> fn = jit_translate_function(code.ops, def, true, false);
  if (jit_debug_level() == 4) print_translation_line(def, fn ? &*fn : nullptr);
  FunctionJitStats& stats = function_jit_stats();
  if (!fn) {
    ++stats.rejected;
    cell.state = State::Rejected;
    return nullptr;
  }
  ++stats.translated;
  fn->this_props.clear();
  fn->calls_itself = has_self_call(*fn);
  cell.product = std::make_shared<const JitFunction>(std::move(*fn));
  cell.state = State::Present;
  return cell.product.get();
}

// The machine code of `fn`, compiled at the first hot call that gets this far
// and kept in the literal's cell; none when it was refused or failed.
std::shared_ptr<const NativeEntry> compiled_entry(FnDef& def, const JitFunction& fn) {
  if (!def.native_entry) def.native_entry = std::make_shared<TierCell<NativeEntry>>();
  TierCell<NativeEntry>& cell = *def.native_entry;
  using State = TierCell<NativeEntry>::State;
  if (cell.state == State::Present) return cell.product;
  if (cell.state == State::Rejected) return nullptr;
  std::string_view name = def.name ? std::string_view(def.name->text) : std::string_view();
  const size_t params = def.params ? def.params->size() : 0;
  std::optional<NativeEntry> entry = jit_native_compile_entry(fn.ops.data(), fn.ops.size(), params, fn.free, name);
  if (!entry) {
    cell.state = State::Rejected;
    return nullptr;
  }
  cell.product = std::make_shared<const NativeEntry>(std::move(*entry));
  cell.state = State::Present;
  return cell.product;
}

// Steps 9-10: the call as machine code when every argument and free value
// is a number; none sends the call to the function-body interpreter. The run
// counts the steps that interpreter would count.
std::optional<Value> run_native(Vm& vm, const NativeEntry& entry, const FnDef& def, const JitFunction& fn,
                                const Value* args, size_t argc, const std::vector<Value>& free_values) {
  const size_t params = def.params ? def.params->size() : 0;
  if (entry.params != params || entry.free_count != fn.free.size() || argc < params) return std::nullopt;
  std::vector<double> arg_vec(params), free_vec(fn.free.size());
  for (size_t i = 0; i < params; ++i) {
    if (!args[i].is_number()) return std::nullopt;
    arg_vec[i] = args[i].as_number();
  }
  std::string_view name = def.name ? std::string_view(def.name->text) : std::string_view();
  bool self_seen = false;
  for (size_t i = 0; i < fn.free.size(); ++i) {
    if (!self_seen && fn.free[i] == name) {
      self_seen = true;
      free_vec[i] = 0.0;
      continue;
    }
    if (!free_values[i].is_number()) return std::nullopt;
    free_vec[i] = free_values[i].as_number();
  }
  // The step allowance is what the Vm's limit leaves, as the function-body
  // interpreter's meter has it; a run that went past it (or bailed out)
  // goes to that interpreter, which refuses at the very step.
  int64_t allowance = kNativeUnlimitedSteps;
  if (vm.step_limit) {
    if (vm.steps >= vm.step_limit) return std::nullopt;
    allowance = static_cast<int64_t>(std::min<uint64_t>(vm.step_limit - vm.steps, kNativeUnlimitedSteps));
  }
  int64_t budget[2] = {kNativeSelfCallBudget, allowance};
  int32_t status = 1;
  double result = entry.code(arg_vec.data(), free_vec.data(), 0, budget, &status);
  if (status == 0 || budget[1] < 0) return std::nullopt;
  vm.steps += static_cast<uint64_t>(allowance - budget[1]);
  return Value::number(result);  // a NaN becomes the canonical one
}

// The machine code of a body that native code calls with numbers: one
// that reads no free name and does not call itself, compiled at its first
// such call once the body is hot, in the literal's cell (a recursive body's
// code, which needs its own binding as a free value, is not taken).
const NativeEntry* number_call_entry(Vm& vm, FnDef& def) {
  if (def.native_entry && def.native_entry->state == TierCell<NativeEntry>::State::Present) [[likely]] {
    const NativeEntry* entry = def.native_entry->product.get();
    return entry->free_count == 0 ? entry : nullptr;
  }
  if (def.native_entry && def.native_entry->state == TierCell<NativeEntry>::State::Rejected) return nullptr;
  // Until the body is hot the ordinary call counts it and runs it.
  if (def.hot < (jit_eager() ? 0 : kHotCalls)) return nullptr;
  const Rc<CodeVec>& code = def.code ? def.code : vm.main_code;
  if (!code) return nullptr;
  const JitFunction* fn = translated_body(*code, def);
  if (!fn || fn->calls_itself || !fn->free.empty()) return nullptr;
  if (!def.native_entry) def.native_entry = std::make_shared<TierCell<NativeEntry>>();
  TierCell<NativeEntry>& cell = *def.native_entry;
  const size_t params = def.params ? def.params->size() : 0;
  std::string_view name = def.name ? std::string_view(def.name->text) : std::string_view();
  std::optional<NativeEntry> entry =
      jit_native_compile_entry(fn->ops.data(), fn->ops.size(), params, fn->free, name, EntryCalls::AnyBody);
  if (!entry) {
    cell.state = TierCell<NativeEntry>::State::Rejected;
    return nullptr;
  }
  cell.product = std::make_shared<const NativeEntry>(std::move(*entry));
  cell.state = TierCell<NativeEntry>::State::Present;
  return cell.product.get();
}

}  // namespace

const NativeEntry* jit_number_entry(Vm& vm, FnDef& def) {
  if (!jit_enabled() || !native_jit_allowed() || jit_native_disabled()) return nullptr;
  if (def.is_async || def.is_generator || def.is_arrow) return nullptr;
  return number_call_entry(vm, def);
}

size_t jit_number_entry_params(const NativeEntry& entry) { return entry.params; }

NumberCallOffer jit_run_number_entry(Vm& vm, const NativeEntry& entry, const double* args) {
  int64_t allowance = kNativeUnlimitedSteps;
  if (vm.step_limit) {
    if (vm.steps >= vm.step_limit) return {};
    allowance = static_cast<int64_t>(std::min<uint64_t>(vm.step_limit - vm.steps, kNativeUnlimitedSteps));
  }
  int64_t budget[2] = {kNativeSelfCallBudget, allowance};
  int32_t status = 1;
  const double result = entry.code(args, nullptr, 0, budget, &status);
  if (status == 0 || budget[1] < 0) return {};
  vm.steps += static_cast<uint64_t>(allowance - budget[1]);
  return {true, result};
}

FunctionJitStats& function_jit_stats() {
  static thread_local FunctionJitStats stats;
  return stats;
}

void jit_share_function_cells(FnDef& literal, FnDef& closure) {
  if (!literal.fast) literal.fast = std::make_shared<TierCell<JitFunction>>();
  if (!literal.native_entry) literal.native_entry = std::make_shared<TierCell<NativeEntry>>();
  closure.fast = literal.fast;
  closure.native_entry = literal.native_entry;
}

FunctionOffer jit_call_native_entry(Vm& vm, const CodeVec& code, FnDef& def, const Env* env, const Value* args,
                                    size_t argc) {
  // 1. The gate; 2. the heat.
  if (!jit_enabled()) return {};
  const uint32_t hot = jit_eager() ? 0 : kHotCalls;
  if (def.hot < hot) {
    ++def.hot;
    return {};
  }
  // 3. The translation, once per literal.
  const JitFunction* fn = translated_body(code, def);
  if (!fn) return {};
  // The usual callee reads no free name and does not call itself: what
  // the translation kept is all it needs, and nothing is looked up.
  const size_t params = def.params ? def.params->size() : 0;
  if (!fn->calls_itself && fn->free.empty()) [[likely]] {
    static const std::vector<Value> kNoFreeValues;
    StepMeter meter{&vm.steps, vm.step_limit ? vm.step_limit : ~uint64_t{0}};
    std::optional<Value> result =
        jit_run_function_ir(*fn, args, std::min(argc, params), kNoFreeValues, nullptr, meter, &def);
    FunctionJitStats& stats = function_jit_stats();
    if (!result) {
      ++stats.unhandled;
      return {};
    }
    ++stats.handled;
    return {true, std::move(*result)};
  }
  FunctionJitStats& stats = function_jit_stats();
  const bool self_call = fn->calls_itself;
  // 4. A self call stands for the function only while its name is bound to it.
  if (self_call) {
    std::string_view name = def.name ? std::string_view(def.name->text) : std::string_view();
    std::optional<Value> self = jit_lookup_free_name(env, vm.globals, name);
    if (!self || !self->is_function() || self->fn_def() != &def) {
      ++stats.unhandled;
      return {};
    }
  }
  // 5. The free values, read afresh at every call.
  std::vector<Value> free_values;
  free_values.reserve(fn->free.size());
  for (const std::string& name : fn->free) {
    std::optional<Value> v = jit_lookup_free_name(env, vm.globals, name);
    if (!v) {
      ++stats.unhandled;
      return {};
    }
    free_values.push_back(std::move(*v));
  }
  // 6. The declared parameters (`params`): the body reads them by
  // position, so missing ones read undefined and extra ones are dropped.
  // 7-10. Machine code, when the tier is on and the body compiles.
  if (self_call && native_jit_allowed() && !jit_native_disabled()) {
    if (std::shared_ptr<const NativeEntry> entry = compiled_entry(def, *fn)) {
      if (std::optional<Value> v = run_native(vm, *entry, def, *fn, args, argc, free_values)) {
        ++stats.handled;
        ++stats.native;
        return {true, std::move(*v)};
      }
      ++stats.bailed_out;
    }
  }
  // 11. The function-body interpreter.
  StepMeter meter{&vm.steps, vm.step_limit ? vm.step_limit : ~uint64_t{0}};
  std::optional<Value> result =
      jit_run_function_ir(*fn, args, std::min(argc, params), free_values, nullptr, meter, &def);
  if (!result) {
    ++stats.unhandled;
    return {};
  }
  ++stats.handled;
  return {true, std::move(*result)};
}

}  // namespace js
