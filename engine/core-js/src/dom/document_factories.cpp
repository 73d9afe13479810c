// The documents and nodes a document factory makes: DOM §4.5.1
// DOMImplementation and the Document constructor (new documents made by
// script, each its own shared document, and doctypes made for them), the
// node constructors, createProcessingInstruction and createRange.
#include "dom/document_factories.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>

#include "dom/character_data.h"
#include "dom/node_limits.h"
#include "dom/qualified_names.h"
#include "dom/query_natives.h"
#include "dom/range_natives.h"
#include "dom/tree_natives.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/dom_bindings.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

// The document the implementation object belongs to.
std::optional<Value> owner_of(const Value& self) {
  if (!self.is_object()) return std::nullopt;
  std::optional<Value> doc = get_own(self, "__document__");
  if (!doc || !is_node_wrapper(*doc)) return std::nullopt;
  return doc;
}

std::string text_argument(const Value* args, size_t argc, size_t i) {
  return i < argc ? args[i].to_string() : std::string("undefined");
}

// DOM createDocumentType: a name holding ASCII white space, U+0000 or ">"
// is not a valid doctype name (InvalidCharacterError); the doctype belongs
// to the implementation's document.
Completion create_document_type_native(const Value& self, const Value* args, size_t argc) {
  std::optional<Value> owner = owner_of(self);
  if (!owner) return throw_error("TypeError: createDocumentType: illegal invocation");
  const std::string name = text_argument(args, argc, 0);
  const std::string public_id = text_argument(args, argc, 1);
  const std::string system_id = text_argument(args, argc, 2);
  const dom::SharedDocument& doc = owner->dom_document();
  size_t node = 0;
  {
    auto d = doc->borrow_mut();
    if (name.find_first_of(std::string_view(" \t\n\f\r\0>", 7)) != std::string::npos)
      return Completion::thrown_value(
          new_dom_exception("InvalidCharacterError", "the name is not a valid doctype name"));
    if (node_limit_reached(*d)) return node_limit_error();
    node = d->create_doctype(name, public_id, system_id);
  }
  return Completion::normal(Value::new_dom_node(doc, node));
}

// DOM createHTMLDocument: doctype, html, head, an optional title, body.
Completion create_html_document_native(const Value& self, const Value* args, size_t argc) {
  if (!owner_of(self)) return throw_error("TypeError: createHTMLDocument: illegal invocation");
  dom::SharedDocument made = new_script_document();
  {
    auto d = made->borrow_mut();
    d->set_own_url("about:blank");
    const size_t doctype = d->create_doctype("html", std::nullopt, std::nullopt);
    (void)d->append_child(d->root(), doctype);
    const size_t html = d->create_element("html");
    (void)d->append_child(d->root(), html);
    const size_t head = d->create_element("head");
    (void)d->append_child(html, head);
    if (argc > 0 && !args[0].is_undefined()) {
      const size_t title = d->create_element("title");
      (void)d->append_child(head, title);
      (void)d->append_child(title, d->create_text(args[0].to_string()));
    }
    (void)d->append_child(html, d->create_element("body"));
  }
  return Completion::normal(Value::new_dom_node(made, 0));
}

// DOM createDocument(namespace, qualifiedName, doctype): the doctype (a
// node of another document here, so copied in) and then the document
// element, when a name is given.
Completion create_document_native(const Value& self, const Value* args, size_t argc) {
  if (!owner_of(self)) return throw_error("TypeError: createDocument: illegal invocation");
  if (argc < 2) return throw_error("TypeError: createDocument: 2 arguments required, but only " + std::to_string(argc) + " present");
  const std::optional<std::string> ns = namespace_argument(arg_at(args, argc, 0));
  const Value qualified = arg_at(args, argc, 1);
  const Value doctype = arg_at(args, argc, 2);
  if (!doctype.is_nullish() && !is_node_wrapper(doctype))
    return throw_error("TypeError: createDocument: the doctype is not a DocumentType");
  dom::SharedDocument made = new_script_document();
  auto d = made->borrow_mut();
  // DOM §4.5.1 createDocument: an XMLDocument whose content type follows
  // the namespace.
  d->set_xml_document(true);
  d->set_own_url("about:blank");
  d->set_content_type(ns == "http://www.w3.org/1999/xhtml"   ? "application/xhtml+xml"
                      : ns == "http://www.w3.org/2000/svg" ? "image/svg+xml"
                                                           : "application/xml");
  if (is_node_wrapper(doctype)) {
    auto source = doctype.dom_document()->borrow();
    if (source->node(doctype.dom_node()).kind() != dom::NodeKind::Doctype)
      return throw_error("TypeError: createDocument: the doctype is not a DocumentType");
    if (std::optional<size_t> copy = copy_node(*source, *d, doctype.dom_node(), false))
      (void)d->append_child(d->root(), *copy);
  }
  // [LegacyNullToEmptyString]: null is the empty name, undefined "undefined".
  const std::string name = qualified.is_null() ? std::string() : qualified.to_string();
  if (!name.empty()) {
    ExtractedName extracted;
    if (Completion c = validate_and_extract(*d, ns, name, extracted); c.thrown) return c;
    const size_t element = d->create_element_ns(extracted.local, extracted.ns);
    if (extracted.prefix) d->set_element_prefix(element, *extracted.prefix);
    (void)d->append_child(d->root(), element);
  }
  return Completion::normal(Value::new_dom_node(made, 0));
}

Completion has_feature_native(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(true)); }

}  // namespace

dom::SharedDocument new_script_document() {
  dom::SharedDocument made = dom::make_shared_document();
  note_script_document(made);
  return made;
}

namespace {

std::vector<std::pair<std::string, Value>> dom_implementation_methods() {
  return {{"createDocumentType", shared_native(create_document_type_native)},
          {"createDocument", shared_native(create_document_native)},
          {"createHTMLDocument", shared_native(create_html_document_native)},
          {"hasFeature", shared_native(has_feature_native)}};
}

Completion dom_implementation_illegal(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Illegal constructor");
}

Completion dom_implementation_has_instance(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  return Completion::normal(Value::boolean(v.is_object() && get_own(v, "__document__").has_value()));
}

}  // namespace

// DOM §4.5 document.implementation: one object per document, made on first read.
Value make_dom_implementation(const dom::SharedDocument& doc) {
  if (std::optional<Value> made = node_expando(doc, 0, "__implementation__")) return *made;
  std::vector<std::pair<std::string, Value>> members = dom_implementation_methods();
  members.emplace_back("__document__", Value::new_dom_node(doc, 0));
  Value made = Value::object_from_pairs(std::move(members));
  set_node_expando(doc, 0, "__implementation__", made);
  return made;
}

Value make_dom_implementation_interface() {
  Value prototype = Value::object_from_pairs(dom_implementation_methods());
  Value ctor = Value::object_from_pairs({{"__construct__", Value::new_native(dom_implementation_illegal)},
                                         {"__call__", Value::new_native(dom_implementation_illegal)},
                                         {"@@hasInstance", Value::new_native(dom_implementation_has_instance)},
                                         {"name", Value::from_str("DOMImplementation")},
                                         {"prototype", prototype}});
  define_data_property(prototype, "constructor", ctor, false, false);
  return ctor;
}

namespace {

// The page document of the running script (the realm's "document").
std::optional<dom::SharedDocument> page_document() {
  Vm* vm = current_vm();
  if (!vm) return std::nullopt;
  auto it = vm->globals.find("document");
  if (it == vm->globals.end() || !is_node_wrapper(it->second)) return std::nullopt;
  return it->second.dom_document();
}

template <class Make>
Completion construct_in_page(Make make) {
  std::optional<dom::SharedDocument> doc = page_document();
  if (!doc) return throw_error("TypeError: Illegal constructor");
  size_t node = 0;
  {
    auto d = (*doc)->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    node = make(*d);
  }
  return Completion::normal(Value::new_dom_node(*doc, node));
}

// DOM §4.7-§4.11: new Text(data) and new Comment(data), data "" when absent.
std::string data_argument(const Value* args, size_t argc) {
  return argc && !args[0].is_undefined() ? args[0].to_string() : std::string();
}

// WebIDL unsigned long: the number modulo 2^32, as decimal text.
std::string unsigned_text(const Value& v) {
  const double n = v.to_number();
  if (!std::isfinite(n)) return "0";
  const double wrapped = std::fmod(std::trunc(n), 4294967296.0);
  return std::to_string(static_cast<uint64_t>(wrapped < 0 ? wrapped + 4294967296.0 : wrapped));
}

}  // namespace

namespace {

// The data argument through ToString, which may run script (an object's
// toString) or throw; none when it threw.
std::optional<std::string> data_text(const Value* args, size_t argc, Completion& thrown) {
  if (!argc || args[0].is_undefined()) return std::string();
  Vm* vm = current_vm();
  if (!vm || !args[0].is_object_type()) return data_argument(args, argc);
  Completion c = coerce_to_string(*vm, args[0]);
  if (c.thrown) {
    thrown = std::move(c);
    return std::nullopt;
  }
  return c.value.to_string();
}

}  // namespace

Completion text_construct(const Value&, const Value* args, size_t argc) {
  Completion thrown;
  const std::optional<std::string> data = data_text(args, argc, thrown);
  if (!data) return thrown;
  return construct_in_page([&](dom::Document& d) { return d.create_text(*data); });
}

Completion comment_construct(const Value&, const Value* args, size_t argc) {
  Completion thrown;
  const std::optional<std::string> data = data_text(args, argc, thrown);
  if (!data) return thrown;
  return construct_in_page([&](dom::Document& d) { return d.create_comment(*data); });
}

Completion fragment_construct(const Value&, const Value*, size_t) {
  return construct_in_page([](dom::Document& d) { return d.create_fragment(); });
}

// HTML §4.8.3 new Image(width, height): an img of the page, with the
// sizes given written as its width and height attributes (unsigned long).
Completion image_construct(const Value&, const Value* args, size_t argc) {
  return construct_in_page([&](dom::Document& d) {
    const size_t img = d.create_element("img");
    if (argc > 0 && !args[0].is_undefined()) d.set_attribute(img, "width", unsigned_text(args[0]));
    if (argc > 1 && !args[1].is_undefined()) d.set_attribute(img, "height", unsigned_text(args[1]));
    return img;
  });
}

// HTML §4.10.10 new Option(text, value, defaultSelected, selected): an
// option of the page holding the text; a value given becomes its value
// attribute, and either flag its selected attribute.
Completion option_construct(const Value&, const Value* args, size_t argc) {
  const std::string text = data_argument(args, argc);
  const Value& value = arg_at(args, argc, 1);
  const bool selected = arg_at(args, argc, 2).to_boolean() || arg_at(args, argc, 3).to_boolean();
  return construct_in_page([&](dom::Document& d) {
    const size_t option = d.create_element("option");
    if (!text.empty()) (void)d.append_child(option, d.create_text(text));
    if (!value.is_undefined()) d.set_attribute(option, "value", value.to_string());
    if (selected) d.set_attribute(option, "selected", "");
    return option;
  });
}

// HTML §4.8.11.1 new Audio(src): an audio of the page with preload "auto"
// and the source given as its src attribute.
Completion audio_construct(const Value&, const Value* args, size_t argc) {
  const Value& src = arg_at(args, argc, 0);
  return construct_in_page([&](dom::Document& d) {
    const size_t audio = d.create_element("audio");
    d.set_attribute(audio, "preload", "auto");
    if (!src.is_undefined()) d.set_attribute(audio, "src", src.to_string());
    return audio;
  });
}

// DOM §4.5 new Document(): an XML document of type application/xml at
// about:blank, of the Document interface itself.
Completion document_construct(const Value&, const Value*, size_t) {
  dom::SharedDocument made = new_script_document();
  {
    auto d = made->borrow_mut();
    d->set_content_type("application/xml");
    d->set_own_url("about:blank");
  }
  return Completion::normal(Value::new_dom_node(made, 0));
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

// DOM §4.5 createCDATASection(data): XML documents only (NotSupportedError
// in an HTML one); data holding "]]>" could not be written back
// (InvalidCharacterError).
Completion create_cdata_section_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: Illegal invocation");
  if (argc < 1) return throw_error("TypeError: 1 argument required");
  const std::string data = args[0].to_string();
  const dom::SharedDocument& handle = self.dom_document();
  size_t node = 0;
  {
    auto d = handle->borrow_mut();
    if (!d->is_xml())
      return Completion::thrown_value(new_dom_exception("NotSupportedError", "an HTML document has no CDATA sections"));
    if (data.find("]]>") != std::string::npos)
      return Completion::thrown_value(new_dom_exception("InvalidCharacterError", "the data holds \"]]>\""));
    if (node_limit_reached(*d)) return node_limit_error();
    node = d->create_cdata_section(data);
  }
  return Completion::normal(Value::new_dom_node(handle, node));
}

Value read_factory_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                          std::string_view name) {
  if (node == doc.root()) {
    if (name == "createCDATASection") return shared_native(create_cdata_section_native);
    if (name == "createRange") return shared_native(create_range_native);
    if (name == "createProcessingInstruction") return shared_native(create_processing_instruction_native);
    return Value();
  }
  if (Value v = read_character_data_member(doc, node, name); !v.is_undefined()) return v;
  if (name == "target")
    if (const auto* pi = std::get_if<dom::ProcessingInstructionData>(&doc.node(node).data))
      return Value::from_str(pi->target);
  return Value();
}

}  // namespace js
