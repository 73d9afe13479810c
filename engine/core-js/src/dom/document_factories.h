#pragma once
// The document-only node factories: processing instructions and ranges.
#include <cstddef>
#include <string_view>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

Completion create_processing_instruction_native(const Value& self, const Value* args, size_t argc);
// createRange and createProcessingInstruction on a document; target on a processing instruction; undefined otherwise.
Value read_factory_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                          std::string_view name);

}  // namespace js
