// The tier for whole hot functions. The interpreter offers it every plain
// call of a bytecode function before it builds a frame; calls are counted per
// function, and from the 49th on (the first with OMBRIX_JIT_EAGER) the body
// is translated once and each call runs in the function-body interpreter.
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
std::shared_ptr<const JitFunction> translated_body(const CodeVec& code, FnDef& def) {
  if (!def.fast) def.fast = std::make_shared<TierCell<JitFunction>>();
  TierCell<JitFunction>& cell = *def.fast;
  using State = TierCell<JitFunction>::State;
  if (cell.state == State::Present) return cell.product;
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
  cell.product = std::make_shared<const JitFunction>(std::move(*fn));
  cell.state = State::Present;
  return cell.product;
}

}  // namespace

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
  std::shared_ptr<const JitFunction> fn = translated_body(code, def);
  if (!fn) return {};
  FunctionJitStats& stats = function_jit_stats();
  // 4. A self call stands for the function only while its name is bound to it.
  if (has_self_call(*fn)) {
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
  // 6. The declared parameters: the body reads them by position, so missing
  // ones read undefined and extra ones are dropped.
  const size_t params = def.params ? def.params->size() : 0;
  // 11. The function-body interpreter (the machine-code tier is not built in).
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
