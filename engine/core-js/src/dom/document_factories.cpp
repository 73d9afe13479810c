// New documents and the nodes only a document factory makes: the
// DOMImplementation object (DOM §4.5.1) with createHTMLDocument,
// createDocument and createDocumentType, and createProcessingInstruction.
// A new document is an arena of its own behind its own handle.
#include "dom/document_factories.h"
#include "dom/character_data.h"
#include "dom/node_limits.h"
#include "dom/qualified_names.h"
#include "dom/range_natives.h"
#include "dom/query_natives.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

namespace {

Completion factory_answer_true(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(true)); }

std::string text_argument(const Value* args, size_t argc, size_t i) {
  return i < argc ? args[i].to_string() : std::string("undefined");
}

// The document the implementation object belongs to.
const Value* owner_of(const Value& self, Value& holder) {
  std::optional<Value> doc = self.is_object() ? get_own(self, "__doc__") : std::nullopt;
  if (!doc || !is_node_wrapper(*doc)) return nullptr;
  holder = std::move(*doc);
  return &holder;
}

// DOM §4.5.1 createHTMLDocument: doctype "html", then html with head
// (holding a title when one is given) and body.
Completion create_html_document(const Value&, const Value* args, size_t argc) {
  dom::Document doc;
  const size_t doctype = doc.create_doctype("html", std::nullopt, std::nullopt);
  (void)doc.append_child(doc.root(), doctype);
  const size_t html = doc.create_element("html"), head = doc.create_element("head"), body = doc.create_element("body");
  (void)doc.append_child(doc.root(), html);
  (void)doc.append_child(html, head);
  if (argc > 0 && !args[0].is_undefined()) {
    const size_t title = doc.create_element("title");
    (void)doc.append_child(head, title);
    (void)doc.append_child(title, doc.create_text(args[0].to_string()));
  }
  (void)doc.append_child(html, body);
  return Completion::normal(Value::new_dom_node(dom::make_shared_document(std::move(doc)), 0));
}

// DOM §4.5.1 createDocument: a doctype when one is given (copied into the
// new document), then the document element when the name is not empty.
Completion create_document(const Value&, const Value* args, size_t argc) {
  dom::Document doc;
  const Value& doctype = arg_at(args, argc, 2);
  if (is_node_wrapper(doctype)) {
    auto source = doctype.dom_document()->borrow();
    if (const dom::DoctypeData* d = source->node(doctype.dom_node()).doctype())
      (void)doc.append_child(doc.root(), doc.create_doctype(d->name, d->public_id, d->system_id));
  }
  const Value& name = arg_at(args, argc, 1);
  const std::string qualified = name.is_null() ? std::string() : text_argument(args, argc, 1);
  if (!qualified.empty()) {
    const Value& ns_value = arg_at(args, argc, 0);
    const std::string ns_uri = ns_value.is_nullish() ? std::string() : ns_value.to_string();
    dom::Namespace ns = dom::kNoNamespace;
    if (ns_uri == "http://www.w3.org/1999/xhtml") ns = dom::kHtmlNamespace;
    else if (ns_uri == "http://www.w3.org/2000/svg") ns = dom::kSvgNamespace;
    else if (!ns_uri.empty()) ns = doc.intern_namespace(ns_uri).value_or(dom::kNoNamespace);
    const size_t colon = qualified.find(':');
    const std::string local = colon == std::string::npos ? qualified : qualified.substr(colon + 1);
    const size_t element = doc.create_element_ns(local, ns);
    if (colon != std::string::npos) doc.set_element_prefix(element, qualified.substr(0, colon));
    (void)doc.append_child(doc.root(), element);
  }
  return Completion::normal(Value::new_dom_node(dom::make_shared_document(std::move(doc)), 0));
}

Completion create_document_type(const Value& self, const Value* args, size_t argc) {
  Value holder;
  const Value* owner = owner_of(self, holder);
  if (!owner) return throw_error("TypeError: Illegal invocation");
  if (argc < 3) return throw_error("TypeError: 3 arguments required");
  const std::string name = text_argument(args, argc, 0);
  if (!is_xml_name(name) && !name.empty())
    return Completion::thrown_value(new_dom_exception("InvalidCharacterError", "the name is not a valid XML name"));
  const dom::SharedDocument& handle = owner->dom_document();
  size_t node = 0;
  {
    auto d = handle->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    node = d->create_doctype(name, text_argument(args, argc, 1), text_argument(args, argc, 2));
  }
  return Completion::normal(Value::new_dom_node(handle, node));
}

}  // namespace

Value implementation_object(const dom::SharedDocument& doc) {
  return Value::object_from_pairs({{"__doc__", Value::new_dom_node(doc, 0)},
                                   {"createHTMLDocument", Value::new_native(create_html_document)},
                                   {"createDocument", Value::new_native(create_document)},
                                   {"createDocumentType", Value::new_native(create_document_type)},
                                   {"hasFeature", Value::new_native(factory_answer_true)}});
}

// DOM §4.5 createProcessingInstruction: the target must be an XML name and
// the data must not hold "?>".
Completion create_processing_instruction_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: Illegal invocation");
  if (argc < 2) return throw_error("TypeError: 2 arguments required");
  const std::string target = args[0].to_string(), data = args[1].to_string();
  if (!is_xml_name(target) || data.find("?>") != std::string::npos)
    return Completion::thrown_value(
        new_dom_exception("InvalidCharacterError", "the target or data is not allowed in a processing instruction"));
  const dom::SharedDocument& handle = self.dom_document();
  size_t node = 0;
  {
    auto d = handle->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    node = d->create_processing_instruction(target, data);
  }
  return Completion::normal(Value::new_dom_node(handle, node));
}

Value read_factory_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                          std::string_view name) {
  if (node == doc.root()) {
    if (name == "createRange") return shared_native(create_range_native);
    if (name == "createProcessingInstruction") return shared_native(create_processing_instruction_native);
    if (name == "implementation") return implementation_object(handle);
    return Value();
  }
  if (Value v = read_character_data_member(doc, node, name); !v.is_undefined()) return v;
  if (name == "target")
    if (const auto* pi = std::get_if<dom::ProcessingInstructionData>(&doc.node(node).data))
      return Value::from_str(pi->target);
  return Value();
}

}  // namespace js
