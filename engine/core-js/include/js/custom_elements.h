#pragma once
// Custom elements (HTML §4.13): the definitions customElements.define
// records, the upgrade of an element to its definition, and the reaction
// queue that delivers upgrades, connections, disconnections and observed
// attribute changes to the elements' callbacks, in the order they happened.
// An element stays a DOM wrapper: upgrading it runs the definition's
// constructor with the element as its this.
#include <cstddef>
#include <optional>

#include "js/value.h"

namespace js {

struct Vm;

// Runs every queued reaction in order (reactions the callbacks queue run in
// the same call); true when an element was upgraded or a callback called.
// The interpreter runs it after each built-in call that queued one, and the
// event loop's drain at its start.
bool run_custom_element_reactions(Vm& vm);
// Upgrades one element: marks it upgraded (before anything runs, so never
// twice), calls `constructor` with the element as its this, then, unless
// the constructor threw, "attributeChangedCallback" for each observed
// attribute it has (name, null, value, null) and "connectedCallback" when
// it is connected. A thrown error is reported as a console line.
void upgrade_custom_element(Vm& vm, const Value& element, const Value& constructor);
// HTML [HTMLConstructor]: for `new C()` of a defined custom element's
// constructor, a new element of its name in the page's document, marked
// upgraded, for the constructor to run on (as an upgrade runs it); none when
// C defines no element. RangeError when the document is full.
std::optional<Completion> construct_custom_element(Vm& vm, const Value& constructor);
// Whether the node of the page's document was upgraded.
bool node_is_ce_upgraded(size_t node);

}  // namespace js
