// Member reads on node wrappers, in stages: a callable script-set property,
// the first member table (kinds, names, reflections, document members), the
// second (methods, tree navigation, text and markup, geometry), a form's
// named controls, then any script-set property. Each table switches on the
// name's length first, so a read costs a length switch and a few compares.
#include <string>
#include <vector>

#include "base/ascii.h"
#include "dom/control_values.h"
#include "dom/cssom.h"
#include "dom/binding_records.h"
#include "dom/text_walk.h"
#include "dom/document_factories.h"
#include "dom/document_members.h"
#include "dom/element_animations.h"
#include "dom/element_natives.h"
#include "dom/event_handlers.h"
#include "dom/element_queries.h"
#include "dom/form_members.h"
#include "dom/form_natives.h"
#include "dom/table_natives.h"
#include "dom/geometry_members.h"
#include "dom/svg_members.h"
#include "dom/html_collection.h"
#include "dom/interface_prototypes.h"
#include "dom/markup_members.h"
#include "dom/media_natives.h"
#include "dom/node_members.h"
#include "dom/query_natives.h"
#include "dom/range_controls.h"
#include "dom/select_state.h"
#include "dom/tree_natives.h"
#include "js/builtins.h"
#include "js/canvas2d.h"
#include "js/child_frames.h"
#include "js/document_state.h"
#include "js/input_delivery.h"
#include "js/webgl.h"
#include "js/vm.h"
#include "url/url.h"

namespace js {

namespace {

struct ReadContext {
  const dom::SharedDocument& handle;
  const dom::Document& doc;
  size_t node;
  const dom::Node& record() const { return doc.node(node); }
  bool is_document() const { return node == doc.root(); }
  bool is_element() const { return record().is_element(); }
  Value wrap(size_t n) const { return Value::new_dom_node(handle, n); }
  Value wrap_or_null(std::optional<size_t> n) const { return n ? wrap(*n) : Value::null(); }
};

Value text_reflection(const ReadContext& r, std::string_view attribute) {
  auto value = r.doc.get_attribute(r.node, attribute);
  return Value::from_str(value.value_or(std::string_view()));
}

double node_type_of(dom::NodeKind kind) {
  switch (kind) {
    case dom::NodeKind::Document: return 9;
    case dom::NodeKind::Doctype: return 10;
    case dom::NodeKind::Element: return 1;
    case dom::NodeKind::Text: return 3;
    case dom::NodeKind::Comment: return 8;
    case dom::NodeKind::Fragment: return 11;
    case dom::NodeKind::ProcessingInstruction: return 7;
  }
  return 11;
}

// HTML elements in upper case; SVG and MathML tags as stored
// ("foreignObject"), for tagName and nodeName alike.
// DOM §4.9: the qualified name (prefix, colon, local name), upper case
// for the HTML namespace in an HTML document.
Value tag_name_of(const ReadContext& r) {
  const dom::ElementData* e = r.record().element();
  if (!e) return Value();
  std::optional<std::string_view> prefix = r.doc.element_prefix(r.node);
  std::string qualified = prefix ? std::string(*prefix) + ':' + e->tag : e->tag;
  if (e->ns == dom::kHtmlNamespace && !r.doc.is_xml()) return Value::from_string(base::to_ascii_upper(qualified));
  return Value::from_string(std::move(qualified));
}

Value node_name_of(const ReadContext& r) {
  const dom::Node& n = r.record();
  switch (n.kind()) {
    case dom::NodeKind::Document: return Value::from_str("#document");
    case dom::NodeKind::Doctype: return Value::from_str(n.doctype()->name);
    case dom::NodeKind::Element: return tag_name_of(r);
    case dom::NodeKind::Text: return Value::from_str(r.doc.is_cdata_section(r.node) ? "#cdata-section" : "#text");
    case dom::NodeKind::Comment: return Value::from_str("#comment");
    case dom::NodeKind::Fragment: return Value::from_str("#document-fragment");
    case dom::NodeKind::ProcessingInstruction:
      return Value::from_str(std::get<dom::ProcessingInstructionData>(n.data).target);
  }
  return Value();
}

// DOM parentNode: the document and fragments are parents too; the parent
// of a fragment (template contents, a shadow root) is none.
Value parent_node_member(const ReadContext& r) { return r.wrap_or_null(parent_node_of(r.doc, r.node)); }

Value parent_element_of(const ReadContext& r) {
  std::optional<size_t> parent = parent_node_of(r.doc, r.node);
  if (!parent || !r.doc.node(*parent).is_element()) return Value::null();
  return r.wrap(*parent);
}

Value end_child(const ReadContext& r, bool first) {
  const std::vector<size_t> kids = listed_children(r.doc, r.node);
  if (kids.empty()) return Value::null();
  return r.wrap(first ? kids.front() : kids.back());
}

Value root_wrapper_for_document(const ReadContext& r) {
  return r.is_document() ? r.wrap(r.doc.root()) : Value();
}

// The page URL's href: the serialised URL, or the stored text when it does
// not parse.
Value document_url_member(const ReadContext& r) {
  if (!r.is_document()) return Value();
  std::string text = document_url_for(r.handle);
  if (auto parsed = url::parse(text)) return Value::from_string(parsed->serialize());
  return Value::from_string(std::move(text));
}

// DOM baseURI, HTML §2.4.1 "document base URL": the href of the document's
// first base element resolved against the document's URL, else that URL.
Value base_uri_member(const ReadContext& r) {
  std::string text = document_url_for(r.handle);
  std::optional<url::Url> document_url = url::parse(text);
  if (!document_url) return Value::from_string(std::move(text));
  if (std::optional<size_t> base = first_element_by_tag(r.doc, r.doc.root(), "base"))
    if (std::optional<std::string_view> href = r.doc.get_attribute(*base, "href"))
      if (std::optional<url::Url> resolved = url::parse(*href, &*document_url)) return Value::from_string(resolved->serialize());
  return Value::from_string(document_url->serialize());
}

Value document_member_by_tag(const ReadContext& r, std::string_view tag) {
  if (!r.is_document()) return Value();
  return r.wrap_or_null(html_element_child(r.doc, tag == "body"));
}

// DOM documentElement: the document's element child, whatever its name.
Value document_element_of(const ReadContext& r) {
  if (!r.is_document()) return Value();
  for (size_t child : r.record().children)
    if (r.doc.node(child).is_element()) return r.wrap(child);
  return Value::null();
}

// document.title (HTML §3.1.3): the first title element's text with ASCII
// white space stripped and collapsed; the empty text without one. On an
// element the name is its attribute's, answered elsewhere.
Value document_title_member(const ReadContext& r) {
  if (!r.is_document()) return Value();
  std::optional<size_t> title = document_title_element(r.doc);
  if (!title) return Value::from_str("");
  const std::string text = text_content_of(r.doc, *title);
  std::string out;
  bool gap = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r') {
      gap = !out.empty();
      continue;
    }
    if (gap) out += ' ';
    gap = false;
    out += c;
  }
  return Value::from_string(std::move(out));
}

// HTML §4.10: the value of a control where typed and script-set text lives
// (its value attribute; a textarea without one its text, an option its
// label text); undefined for other elements.
Value control_value_member(const ReadContext& r) {
  const dom::ElementData* e = r.record().element();
  if (!e || e->ns != dom::kHtmlNamespace) return Value();
  const std::optional<std::string_view> attribute =
      e->tag == "input" ? r.doc.input_value(r.node) : r.doc.get_attribute(r.node, "value");
  // HTML §4.10.5.4: checkboxes and radio buttons are in the default/on mode.
  if (e->tag == "input" && !attribute) {
    const std::string type = base::to_ascii_lower(r.doc.get_attribute(r.node, "type").value_or(""));
    if (type == "checkbox" || type == "radio") return Value::from_str("on");
  }
  if (e->tag == "input" || e->tag == "button" || e->tag == "data" || e->tag == "param")
    return Value::from_str(attribute.value_or(std::string_view()));
  if (e->tag == "textarea") return Value::from_string(current_control_value(r.doc, r.node));
  if (e->tag == "option") return attribute ? Value::from_str(*attribute) : Value::from_string(text_content_of(r.doc, r.node));
  // HTML §4.10.7: a select's value is its first selected option's.
  if (e->tag == "select") {
    std::optional<size_t> index = selected_option_index(r.doc, r.node);
    if (!index) return Value::from_str("");
    return Value::from_string(option_value(r.doc, select_options(r.doc, r.node)[*index]));
  }
  return Value();
}

bool is_html_receiver(const ReadContext& r, std::string_view tag) {
  const dom::ElementData* e = r.record().element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

// The first member table. Undefined: not answered here.
Value read_first_table(const ReadContext& r, std::string_view name) {
  switch (name.size()) {
    case 2:
      if (name == "id") return text_reflection(r, "id");
      break;
    case 3:
      if (name == "URL") return document_url_member(r);
      break;
    case 4:
      if (name == "body") return document_member_by_tag(r, "body");
      if (name == "head") return document_member_by_tag(r, "head");
      break;
    case 5:
      if (name == "title" && r.is_document()) return document_title_member(r);
      if (name == "value") return control_value_member(r);
      break;
    case 6:
      break;
    case 7:
      if (name == "tagName") return tag_name_of(r);
      if (name == "baseURI") return base_uri_member(r);
      // HTML §4.10.7: the select's options, live.
      if (name == "options" && is_html_receiver(r, "select")) return make_html_collection(r.handle, r.node, "option");
      break;
    case 8:
      if (name == "nodeType")
        return Value::number(r.doc.is_cdata_section(r.node) ? 4 : node_type_of(r.record().kind()));
      if (name == "nodeName") return node_name_of(r);
      if (name == "selected" && is_html_receiver(r, "option")) return Value::boolean(option_selected(r.doc, r.node));
      break;
    case 9:
      if (name == "className") return text_reflection(r, "class");
      break;
    case 11:
      if (name == "documentURI") return document_url_member(r);
      break;
    case 13:
      if (name == "selectedIndex" && is_html_receiver(r, "select")) {
        std::optional<size_t> index = selected_option_index(r.doc, r.node);
        return Value::number(index ? static_cast<double>(*index) : -1);
      }
      break;
    case 15:
      if (name == "documentElement") return document_element_of(r);
      if (name == "contentDocument" && is_html_receiver(r, "iframe")) {
        const Value window = frame_content_window(r.handle, r.node);
        return window.is_window() ? Value::new_dom_node(window.dom_document(), window.dom_node()) : window;
      }
      break;
    default: break;
  }
  return Value();
}

bool is_canvas(const ReadContext& r) { return r.is_element() && r.doc.tag(r.node) == "canvas"; }

// The second member table.
Value read_second_table(const ReadContext& r, std::string_view name) {
  switch (name.size()) {
    case 5:
      break;
    case 6:
      if (name == "remove") return shared_intrinsic(IntrinsicId::RemoveNode);
      if (name == "toBlob" && is_canvas(r)) return shared_native(canvas_to_blob_native);
      break;
    case 8:
      if (name == "children") return child_collection(r.handle, r.node, true);
      break;
    case 9:
      if (name == "lastChild") return end_child(r, false);
      if (name == "outerHTML") return Value::from_string(serialize_html(r.doc, r.node));
      if (name == "innerHTML") return Value::from_string(serialize_children(r.doc, r.node));
      if (name == "toDataURL" && is_canvas(r)) return shared_native(canvas_to_data_url_native);
      break;
    case 10:
      if (name == "parentNode") return parent_node_member(r);
      if (name == "firstChild") return end_child(r, true);
      if (name == "childNodes") return child_collection(r.handle, r.node, false);
      if (name == "getContext" && is_canvas(r)) return shared_native(canvas_get_context_native);
      break;
    case 11:
      if (name == "textContent") return read_text_content(r.doc, r.node);
      if (name == "appendChild") return shared_intrinsic(IntrinsicId::AppendChild);
      if (name == "removeChild") return shared_intrinsic(IntrinsicId::RemoveNode);
      break;
    case 12:
      // HTML §4.10.11: a textarea's default value is its text.
      if (name == "defaultValue" && is_html_receiver(r, "textarea")) return Value::from_string(text_content_of(r.doc, r.node));
      break;
    case 13:
      if (name == "parentElement") return parent_element_of(r);
      if (name == "contentWindow" && is_html_receiver(r, "iframe")) return frame_content_window(r.handle, r.node);
      if (name == "createElement") return shared_intrinsic(IntrinsicId::CreateElement);
      if (name == "querySelector") return shared_native(native_query_selector);
      break;
    case 14:
      if (name == "getElementById") return shared_native(native_get_element_by_id);
      if (name == "createTextNode") return shared_native(native_create_text_node);
      break;
    case 16:
      if (name == "querySelectorAll") return shared_native(native_query_selector_all);
      if (name == "addEventListener") return shared_native(native_add_event_listener);
      break;
    default: break;
  }
  return Value();
}

// A form's controls (input, select, textarea below it, tree order) by their
// name, then id attribute.
Value form_named_control(const ReadContext& r, std::string_view name) {
  if (r.doc.tag(r.node) != "form") return Value();
  std::vector<size_t> below;
  r.doc.descendants(r.node, below);
  for (size_t n : below) {
    if (n == r.node) continue;
    std::string_view tag = r.doc.tag(n);
    if (tag != "input" && tag != "select" && tag != "textarea") continue;
    if (r.doc.get_attribute(n, "name") == name || r.doc.get_attribute(n, "id") == name) return r.wrap(n);
  }
  return Value();
}

}  // namespace

namespace {

// An accessor script defined on the node itself, run on it; none without one.
std::optional<Value> own_accessor_value(const dom::SharedDocument& doc, size_t node, std::string_view name) {
  std::optional<Value> getter = node_expando(doc, node, std::string("__get_") + std::string(name));
  if (!getter) return std::nullopt;
  Vm* vm = current_vm();
  if (!vm || !is_callable(*getter)) return Value();
  Completion got = call_function(*vm, *getter, Value::new_dom_node(doc, node), nullptr, 0);
  return got.thrown ? Value() : got.value;
}

}  // namespace

Value get_dom_property(const dom::SharedDocument& doc, size_t node, std::string_view name) {
  if (node_accessors_defined() && !in_interface_member_call()) [[unlikely]]
    if (std::optional<Value> own = own_accessor_value(doc, node, name)) return std::move(*own);
  if (name.starts_with("on")) {
    bool handler = false;
    {
      auto d = doc->borrow();
      handler = is_event_handler_of(*d, node, name);
    }
    if (handler) return event_handler_idl_get(doc, node, name);
  }
  if (std::optional<Value> own = node_expando(doc, node, name); own && is_callable(*own)) return std::move(*own);
  // Answered ahead of the stages below, none of which knows these names.
  if (Value method = read_attribute_method(name); !method.is_undefined()) return method;
  if (name == "sheet") {
    bool style = false;
    {
      auto d = doc->borrow();
      style = d->contains(node) && d->node(node).is_element() && d->tag(node) == "style";
    }
    if (style) return css_style_sheet_member(doc, node);
  }
  {
    auto d = doc->borrow();
    const ReadContext r{doc, *d, node};
    if (r.is_element())
      if (Value v = read_range_member(*d, node, name); !v.is_undefined()) return v;
    if (Value v = read_first_table(r, name); !v.is_undefined()) return v;
    if (r.is_element())
      if (Value v = read_form_method(*d, node, name); !v.is_undefined()) return v;
    if (Value v = read_geometry_member(doc, *d, node, name); !v.is_undefined()) return v;
    if (Value v = read_tree_method(r.record().kind(), name); !v.is_undefined()) return v;
    if (Value v = read_second_table(r, name); !v.is_undefined()) return v;
    if (r.is_element()) {
      if (Value v = read_form_member(doc, *d, node, name); !v.is_undefined()) return v;
      if (Value v = read_table_method(*d, node, name); !v.is_undefined()) return v;
      if (Value v = read_animation_method(*d, node, name); !v.is_undefined()) return v;
      if (Value v = read_svg_member(*d, node, name); !v.is_undefined()) return v;
    }
    if (Value v = read_factory_member(doc, *d, node, name); !v.is_undefined()) return v;
    if (Value v = read_document_member(doc, *d, node, name); !v.is_undefined()) return v;
    if (Value v = read_node_member(doc, *d, node, name); !v.is_undefined()) return v;
    if (Value v = read_tree_member(doc, *d, node, name); !v.is_undefined()) return v;
    if (Value v = read_markup_member(doc, *d, node, name); !v.is_undefined()) return v;
    if (r.is_element())
      if (Value v = read_media_member(*d, node, name); !v.is_undefined()) return v;
    if (Value v = form_named_control(r, name); !v.is_undefined()) return v;
  }
  if (std::optional<Value> own = node_expando(doc, node, name)) return std::move(*own);
  if (std::optional<Value> inherited = inherited_script_member(doc, node, name)) return std::move(*inherited);
  if (Value v = read_document_named_property(doc, node, name); !v.is_undefined()) return v;
  if (Value v = read_window_member(name); !v.is_undefined()) return v;
  return Value();
}

}  // namespace js
