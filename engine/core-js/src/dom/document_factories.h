#pragma once
// Documents and doctypes made by script: document.implementation and the
// Document constructor.
#include "dom/shared_document.h"
#include "js/value.h"

namespace js {

// An empty document of its own, recorded as made by script.
dom::SharedDocument new_script_document();

// The DOMImplementation object of `doc` (createDocumentType,
// createDocument, createHTMLDocument, hasFeature).
Value make_dom_implementation(const dom::SharedDocument& doc);

// `new Document()`: an empty document of its own.
Completion document_construct(const Value& self, const Value* args, size_t argc);

// new Text(data), new Comment(data), new DocumentFragment(): nodes of the
// running script's page document.
Completion text_construct(const Value& self, const Value* args, size_t argc);
Completion comment_construct(const Value& self, const Value* args, size_t argc);
Completion fragment_construct(const Value& self, const Value* args, size_t argc);

}  // namespace js
