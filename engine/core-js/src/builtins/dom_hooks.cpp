// The installed DOM binding entries (one set per process: the entries are
// plain functions whose state is per thread).
#include "builtins/dom_hooks.h"

#include <atomic>

#include "js/object.h"

namespace js {

namespace {

DomHooks g_dom_hooks;
std::atomic<bool> g_dom_hooks_set{false};

}  // namespace

void set_dom_hooks(const DomHooks& hooks) {
  // The first set wins; a concurrent caller waits for it to finish.
  static const bool installed = [&] {
    g_dom_hooks = hooks;
    g_dom_hooks_set.store(true, std::memory_order_release);
    return true;
  }();
  (void)installed;
}

thread_local bool DOM_REACTIONS_PENDING = false;
thread_local bool DOM_ELEMENTS_DEFINED = false;

Completion constructor_receiver(Vm& vm, const Value& callee) {
  if (DOM_ELEMENTS_DEFINED) [[unlikely]]
    if (const DomHooks* hooks = dom_hooks(); hooks && hooks->construct_element)
      if (std::optional<Completion> element = hooks->construct_element(vm, callee)) return std::move(*element);
  return Completion::normal(object_for_constructor(callee));
}

void run_pending_dom_reactions(Vm& vm) {
  DOM_REACTIONS_PENDING = false;
  if (const DomHooks* hooks = dom_hooks(); hooks && hooks->reactions) (void)hooks->reactions(vm);
}

const DomHooks* dom_hooks() { return g_dom_hooks_set.load(std::memory_order_acquire) ? &g_dom_hooks : nullptr; }

}  // namespace js
