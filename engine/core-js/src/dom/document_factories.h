#pragma once
// Documents and nodes made by script: document.implementation, the Document
// and node constructors, createProcessingInstruction and createRange.
#include <cstddef>
#include <string_view>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// An empty document of its own, recorded as made by script.
dom::SharedDocument new_script_document();

// The DOMImplementation object of `doc` (createDocumentType,
// createDocument, createHTMLDocument, hasFeature).
Value make_dom_implementation(const dom::SharedDocument& doc);
// The DOMImplementation interface object: it constructs nothing, and
// `instanceof` answers for every document's implementation.
Value make_dom_implementation_interface();

// `new Document()`: an empty document of its own.
Completion document_construct(const Value& self, const Value* args, size_t argc);

// new Text(data), new Comment(data), new DocumentFragment(): nodes of the
// running script's page document.
Completion text_construct(const Value& self, const Value* args, size_t argc);
Completion comment_construct(const Value& self, const Value* args, size_t argc);
Completion fragment_construct(const Value& self, const Value* args, size_t argc);

// new Image(width, height), new Option(text, value, defaultSelected,
// selected) and new Audio(src): elements of the page document.
Completion image_construct(const Value& self, const Value* args, size_t argc);
Completion option_construct(const Value& self, const Value* args, size_t argc);
Completion audio_construct(const Value& self, const Value* args, size_t argc);

Completion create_processing_instruction_native(const Value& self, const Value* args, size_t argc);
// createRange and createProcessingInstruction on a document; target on a processing instruction; undefined otherwise.
Value read_factory_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                          std::string_view name);

}  // namespace js
