// Preludes a realm runs on first need: compiling a script-side object model
// (streams, WebAssembly) is most of the start of a realm whose script never
// uses it.
#include <utility>

#include "js/vm.h"

namespace js {

namespace {

bool names_list_has(std::string_view names, std::string_view name) {
  while (!names.empty()) {
    const size_t space = names.find(' ');
    if (names.substr(0, space) == name) return true;
    if (space == std::string_view::npos) break;
    names.remove_prefix(space + 1);
  }
  return false;
}

}  // namespace

void defer_prelude(Vm& vm, std::function<void(Vm&)> run, std::string_view names) {
  vm.deferred_preludes.push_back({std::move(run), names});
}

void run_deferred_preludes(Vm& vm) {
  // While a frame's realm holds the Vm's bindings the page's preludes wait:
  // what they make belongs to the page.
  if (vm.deferred_preludes.empty() || vm.outer_globals) return;
  // Taken out first: what a prelude reads does not start the preludes again.
  std::vector<Vm::DeferredPrelude> preludes = std::exchange(vm.deferred_preludes, {});
  const uint64_t steps = vm.steps, limit = std::exchange(vm.step_limit, 0);
  // What a prelude binds is the realm's, not the page's.
  const bool noting = std::exchange(vm.globals.notes_script_names, false);
  for (Vm::DeferredPrelude& p : preludes) p.run(vm);
  vm.globals.notes_script_names = noting;
  vm.steps = steps;
  vm.step_limit = limit;
}

void run_deferred_preludes_for(Vm& vm, std::string_view name) {
  if (vm.deferred_preludes.empty()) return;
  for (const Vm::DeferredPrelude& p : vm.deferred_preludes)
    if (names_list_has(p.names, name)) return run_deferred_preludes(vm);
}

void run_deferred_preludes_if_global(Vm& vm, const Value& v) {
  if (vm.deferred_preludes.empty() || !v.is_object()) return;
  auto global = vm.globals.find("globalThis");
  if (global != vm.globals.end() && global->second.is_object() && global->second.props() == v.props())
    run_deferred_preludes(vm);
}

}  // namespace js
