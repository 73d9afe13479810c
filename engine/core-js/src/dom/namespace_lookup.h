#pragma once
// Node.lookupPrefix, lookupNamespaceURI and isDefaultNamespace (DOM §4.4):
// the namespaces and prefixes an element's own namespace and its xmlns
// attributes declare, looked up from a node through its ancestors.
#include "js/value.h"

namespace js {

Completion lookup_prefix_native(const Value& self, const Value* args, size_t argc);
Completion lookup_namespace_uri_native(const Value& self, const Value* args, size_t argc);
Completion is_default_namespace_native(const Value& self, const Value* args, size_t argc);

}  // namespace js
