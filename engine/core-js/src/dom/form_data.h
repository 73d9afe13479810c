#pragma once
// The FormData constructor (XHR §5, HTML §4.10.21.4 "constructing the entry
// list"): a URLSearchParams-shaped object over the successful controls
// below a node.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// The (name, value) pairs of the input, select and textarea elements below
// `root` (not `root` itself), in tree order: named, not disabled, and not a
// button, file, image or unchecked box.
std::vector<std::pair<std::string, std::string>> form_entry_list(const dom::Document& doc, size_t root);

// new FormData(node): the entry list of the node wrapper; empty for any
// other argument or none.
Completion form_data_construct(const Value& self, const Value* args, size_t argc);

}  // namespace js
