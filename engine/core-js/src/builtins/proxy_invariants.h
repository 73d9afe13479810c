#pragma once
// The invariants a proxy's trap results must keep with its target
// (ECMA-262 §10.5): a trap may not report what the target's
// non-configurable properties or its non-extensibility forbid. Each check
// takes the proxy's target and what the trap answered, and gives the
// TypeError when the answer breaks one; a normal completion otherwise. The
// target is asked as script asks it, so a target that is itself a proxy
// runs its own traps (and checks), to a bounded depth.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "builtins/property_attributes.h"
#include "js/value.h"

namespace js {

// getOwnPropertyDescriptor answered `completed` (the trap's descriptor with
// its defaults filled in), or undefined when null.
Completion check_own_descriptor_result(const Value& target, std::string_view key, const OwnDescriptor* completed);
// defineProperty answered true.
Completion check_define_result(const Value& target, std::string_view key, const GivenDescriptor& d);
// has answered false.
Completion check_has_false(const Value& target, std::string_view key);
// get answered `v`.
Completion check_get_result(const Value& target, std::string_view key, const Value& v);
// set answered true for the value `v`.
Completion check_set_true(const Value& target, std::string_view key, const Value& v);
// deleteProperty answered true.
Completion check_delete_true(const Value& target, std::string_view key);
// ownKeys answered `keys` (already free of duplicates and non-keys).
Completion check_own_keys_result(const Value& target, const std::vector<std::string>& keys);
// getPrototypeOf answered `proto` (an object or null).
Completion check_get_prototype_result(const Value& target, const Value& proto);
// setPrototypeOf answered true for `proto`.
Completion check_set_prototype_true(const Value& target, const Value& proto);
// isExtensible answered `result`.
Completion check_is_extensible_result(const Value& target, bool result);
// preventExtensions answered true.
Completion check_prevent_extensions_true(const Value& target);

}  // namespace js
