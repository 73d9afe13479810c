#pragma once
// The DOM bindings' side of custom elements: the define arm, the synchronous
// upgrade of a created element, and the records the tree and attribute
// changes queue for the reaction pass (js/custom_elements.h).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "js/value.h"

namespace js {

struct Vm;

// customElements.define(name, constructor, options).
Completion define_element_arm(Vm& vm, const Value* args, size_t argc);
// customElements.whenDefined(name): a promise fulfilled with the
// constructor once the name is defined.
Completion custom_element_when_defined(const Value& self, const Value* args, size_t argc);
// customElements.upgrade(root).
Completion custom_element_upgrade(const Value& self, const Value* args, size_t argc);
// document.createElement of a defined name: the new element is upgraded
// at once (HTML "create an element" with synchronous custom elements).
void upgrade_created_element(Vm& vm, const dom::SharedDocument& doc, size_t node);

// What the bookkeeping of every change tells the reaction queue; each is
// a test of a per-thread count while the page defines nothing.
// The old value is taken from `old_value` only when a reaction is queued.
void queue_attribute_reaction(const dom::SharedDocument& doc, size_t node, std::string_view name,
                              std::optional<std::string>& old_value);
void queue_insertion_reactions(const dom::SharedDocument& doc, size_t parent, const std::vector<Value>& added);
void queue_removal_reactions(const dom::SharedDocument& doc, size_t old_parent, const std::vector<Value>& removed);
// HTML's adoptedCallback of the upgraded elements among `moved` (each node
// of `to` a node of `from` moved to), in tree order.
void queue_adoption_reactions(const dom::SharedDocument& from, const dom::SharedDocument& to,
                              const std::vector<std::pair<size_t, size_t>>& moved);

// Forgets the queue and the observed-attribute lists (a page starts).
void reset_custom_element_reactions();

}  // namespace js
