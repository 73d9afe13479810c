#pragma once
// The seam through which the interpreter reaches the DOM bindings without
// depending on them: the bindings install their entries once, and member
// reads, writes and the DOM intrinsics on node wrappers go through them.
// Without bindings, reads give undefined, writes change nothing and the DOM
// intrinsics throw as unsupported.
#include <cstddef>
#include <optional>
#include <string_view>

#include "js/value.h"

namespace js {

struct Vm;

struct DomHooks {
  Value (*read)(const dom::SharedDocument& doc, size_t node, std::string_view name) = nullptr;
  Completion (*write)(const dom::SharedDocument& doc, size_t node, std::string_view name, const Value& v) = nullptr;
  // Members of a window (a wrapper made by `Value::new_window`).
  Value (*window_read)(const dom::SharedDocument& doc, std::string_view name) = nullptr;
  Completion (*window_write)(const dom::SharedDocument& doc, std::string_view name, const Value& v) = nullptr;
  Completion (*call)(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) = nullptr;
  // Names read and assigned on a 2D canvas context.
  Value (*canvas_read)(const Value& context, std::string_view name) = nullptr;
  void (*canvas_write)(const Value& context, std::string_view name, const Value& v) = nullptr;
  // Runs the custom-element reactions that DOM changes queued.
  bool (*reactions)(Vm& vm) = nullptr;
  // The new element `new C()` of a defined custom element's constructor
  // runs on; none when C is not one.
  std::optional<Completion> (*construct_element)(Vm& vm, const Value& constructor) = nullptr;
};

// Set by the bindings while custom-element reactions wait: the interpreter
// runs them once the built-in call that queued them returns (HTML
// [CEReactions]), and each drain of the event loop at its start.
extern thread_local bool DOM_REACTIONS_PENDING;
void run_pending_dom_reactions(Vm& vm);
inline void after_builtin_call(Vm& vm) {
  if (DOM_REACTIONS_PENDING) [[unlikely]]
    run_pending_dom_reactions(vm);
}

// True once the page has defined a custom element: only then does `new`
// ask the bindings whether its constructor is one.
extern thread_local bool DOM_ELEMENTS_DEFINED;
// The receiver `new callee(...)` runs the callee on: a new element for a
// defined custom element's constructor (HTML [HTMLConstructor]), else a
// plain object made by it. Thrown when the element cannot be made.
Completion constructor_receiver(Vm& vm, const Value& callee);

void set_dom_hooks(const DomHooks& hooks);
// Null until bindings are installed.
const DomHooks* dom_hooks();

}  // namespace js
