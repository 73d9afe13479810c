#pragma once
// The interface objects of the DOM's node interfaces and their prototypes
// as Web IDL makes them (WebIDL §3.7): attributes as accessor properties,
// operations as methods, constants, the inheritance chain of both, and the
// functions behind them (run_interface_member, interface_member_table.h),
// which run on the node they are called on.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// The interface object of a node interface the generated tables know, with
// its prototype, both linked to the realm's objects of its parent
// interface; none for another name. `shared_members`: methods the bindings
// already share, which the prototype takes in place of its own.
std::optional<Value> make_node_interface_object(std::string_view name,
                                                std::vector<std::pair<std::string, Value>> shared_members);

// Whether a getter, setter or operation of the prototypes is reading or
// writing the node it runs on now: the node's own accessors are not run
// then (an accessor that wraps the prototype's would find itself again).
bool in_interface_member_call();
// Lets go of the prototypes made so far (a page's end: they belong to its realm).
void forget_made_prototypes();
// What script put on the prototypes of the node's interfaces for a name
// no member of the node answers (a polyfill's method, a getter defined on
// Node.prototype): the first data value along the chain, or the value of
// the first getter run on the node; none when the chain holds neither.
std::optional<Value> inherited_script_member(const dom::SharedDocument& doc, size_t node, std::string_view name);

}  // namespace js
