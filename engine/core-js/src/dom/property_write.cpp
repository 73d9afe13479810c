// Member writes on node wrappers: the names that map onto the document (an
// attribute, the children's text) change it and make the change known;
// every other name becomes a script-set property of the node.
#include <string>
#include <vector>

#include "dom/character_data.h"
#include "dom/control_values.h"
#include "dom/form_members.h"
#include "dom/interface_prototypes.h"
#include "dom/table_natives.h"
#include "dom/document_cookie.h"
#include "dom/document_members.h"
#include "js/child_frames.h"
#include "dom/element_queries.h"
#include "dom/geometry_members.h"
#include "dom/text_selection.h"
#include "dom/binding_records.h"
#include "dom/event_dispatch.h"
#include "dom/event_handlers.h"
#include "dom/media_natives.h"
#include "dom/node_limits.h"
#include "dom/radio_groups.h"
#include "dom/range_controls.h"
#include "dom/reflected_attributes.h"
#include "dom/rendered_text.h"
#include "dom/select_state.h"
#include "dom/tree_natives.h"
#include "js/canvas2d.h"
#include "js/page_fetch.h"
#include "builtins/argument_conversions.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/vm.h"

namespace js {

namespace {

// HTML's boolean content attributes that an IDL attribute reflects: true
// sets the attribute (empty), false removes it.
std::optional<std::string_view> boolean_reflected_attribute(std::string_view name) {
  static constexpr std::pair<std::string_view, std::string_view> kReflected[] = {
      {"disabled", "disabled"}, {"hidden", "hidden"},     {"required", "required"}, {"readOnly", "readonly"},
      {"multiple", "multiple"}, {"autofocus", "autofocus"}, {"inert", "inert"},     {"async", "async"},
      {"defer", "defer"},       {"open", "open"},         {"noValidate", "novalidate"}};
  for (const auto& [idl, attribute] : kReflected)
    if (idl == name) return attribute;
  return std::nullopt;
}

Completion write_boolean_attribute(const dom::SharedDocument& doc, size_t node, std::string_view attribute, bool on) {
  {
    auto d = doc->borrow();
    if (!d->node(node).is_element() || on == d->has_attribute(node, attribute)) return Completion::normal(Value());
  }
  return on ? set_content_attribute(doc, node, attribute, "") : remove_content_attribute(doc, node, attribute);
}

using MarkupSetter = Completion (*)(const dom::SharedDocument&, size_t, std::string_view);

// innerHTML and outerHTML take null as the empty text (HTML's
// LegacyNullToEmptyString) and an object through its own toString or valueOf.
Completion assign_markup(MarkupSetter setter, const dom::SharedDocument& doc, size_t node, const Value& v) {
  if (v.is_null()) return setter(doc, node, "");
  if (v.is_str()) return setter(doc, node, v.str());
  // ToString of an object (ECMA-262 §7.1.17): ToPrimitive with the hint
  // string, so toString first and valueOf when toString is not callable.
  if (Vm* vm = current_vm(); vm && (v.is_object() || v.is_array() || v.is_function())) {
    Completion primitive = to_primitive(*vm, v, "string");
    if (primitive.thrown) return primitive;
    if (primitive.value.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a string");
    return setter(doc, node, primitive.value.to_string());
  }
  return setter(doc, node, v.to_string());
}

// HTML §3.1.3 document.title setter (HTML documents): the first title
// element's children become one Text node; without one, a new title is
// appended to the head; without a head nothing happens.
Completion set_document_title(const dom::SharedDocument& doc, const std::string& text) {
  std::optional<size_t> title, parent;
  {
    auto d = doc->borrow_mut();
    std::optional<size_t> root;
    for (size_t child : d->node(d->root()).children)
      if (d->node(child).is_element()) {
        root = child;
        break;
      }
    const dom::ElementData* e = root ? d->node(*root).element() : nullptr;
    const bool svg = e && e->ns == dom::kSvgNamespace && e->tag == "svg";
    if (!e || (!svg && e->ns != dom::kHtmlNamespace)) return Completion::normal(Value());
    title = document_title_element(*d);
    if (!title) {
      // An svg document element takes a new SVG title as its first child;
      // an HTML one a new title at the end of the head (none: nothing).
      parent = svg ? root : html_element_child(*d, false);
      if (!parent) return Completion::normal(Value());
      if (node_limit_reached(*d)) return node_limit_error();
      title = svg ? d->create_element_ns("title", dom::kSvgNamespace) : d->create_element("title");
      const std::vector<size_t>& kids = d->node(*parent).children;
      if (svg && !kids.empty()) (void)d->insert_before(*parent, *title, kids.front());
      else (void)d->append_child(*parent, *title);
    }
  }
  if (parent) run_node_insertion_steps(doc, *parent, {Value::new_dom_node(doc, *title)}, {});
  return write_text_content(doc, *title, text, true);
}

// HTML §3.1.3 document.body setter: a body or frameset element replaces
// the body element, or without one is appended to the document element.
Completion set_document_body(const dom::SharedDocument& doc, const Value& v) {
  std::optional<size_t> body, root;
  bool body_or_frameset = false;
  if (!v.is_null()) {
    if (!is_node_wrapper(v)) return throw_error("TypeError: Failed to set 'body': the value is not an HTMLElement");
    auto nd = v.dom_document()->borrow();
    const dom::ElementData* e = nd->node(v.dom_node()).element();
    if (!e || e->ns != dom::kHtmlNamespace)
      return throw_error("TypeError: Failed to set 'body': the value is not an HTMLElement");
    body_or_frameset = e->tag == "body" || e->tag == "frameset";
  }
  if (!body_or_frameset)
    return Completion::thrown_value(
        new_dom_exception("HierarchyRequestError", "The new body element must be a body or frameset element"));
  {
    auto d = doc->borrow();
    body = html_element_child(*d, true);
    if (body && v.dom_document() == doc && v.dom_node() == *body) return Completion::normal(Value());
    for (size_t child : d->node(d->root()).children)
      if (d->node(child).is_element()) {
        root = child;
        break;
      }
    if (body) root = d->parent(*body);
  }
  if (!root)
    return Completion::thrown_value(new_dom_exception("HierarchyRequestError", "The document has no document element"));
  if (!body) return pre_insert(doc, *root, v, std::nullopt);
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  const Value args[] = {v, Value::new_dom_node(doc, *body)};
  Completion replaced =
      call_function(*vm, read_tree_method(dom::NodeKind::Element, "replaceChild"), Value::new_dom_node(doc, *root), args, 2);
  return replaced.thrown ? replaced : Completion::normal(Value());
}

bool is_html_named(const dom::SharedDocument& doc, size_t node, std::string_view tag) {
  auto d = doc->borrow();
  const dom::ElementData* e = d->node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

bool is_html_element(const dom::SharedDocument& doc, size_t node) {
  auto d = doc->borrow();
  const dom::ElementData* e = d->node(node).element();
  return e && e->ns == dom::kHtmlNamespace;
}

// The selection members of select and option elements; none for others.
std::optional<Completion> write_selection_member(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                                 const Value& v) {
  const bool select = (name == "value" || name == "selectedIndex") && is_html_named(doc, node, "select");
  const bool option = name == "selected" && is_html_named(doc, node, "option");
  if (!select && !option) return std::nullopt;
  {
    auto d = doc->borrow();
    if (option) set_option_selectedness(*d, node, v.to_boolean());
    else if (name == "value") select_by_value(*d, node, v.to_string());
    else select_by_index(*d, node, v.to_number());
  }
  return Completion::normal(Value());
}

bool is_text_member(std::string_view name) {
  static constexpr std::string_view kText[] = {"id",    "className", "alt",         "name",      "type",
                                               "href",  "title",     "placeholder", "value",     "src",
                                               "cookie", "innerText", "textContent", "nodeValue", "data"};
  for (std::string_view t : kText)
    if (t == name) return true;
  return false;
}

// The members scripts write most, each the text of one attribute with no
// other effect: a string goes straight there (the same outcome as the
// general path below, without its tests of every other name).
std::string_view plain_text_attribute(std::string_view name, bool is_document) {
  if (name == "id") return "id";
  if (name == "className") return "class";
  if (name == "title" && !is_document) return "title";
  return {};
}

}  // namespace

Completion set_dom_property(const dom::SharedDocument& doc, size_t node, std::string_view name, const Value& v) {
  // An accessor script defined on the node itself takes the write.
  if (node_accessors_defined() && !in_interface_member_call()) [[unlikely]]
    if (std::optional<Value> setter = node_expando(doc, node, std::string("__set_") + std::string(name))) {
      Vm* vm = current_vm();
      if (!vm || !is_callable(*setter)) return Completion::normal(Value());
      Completion r = call_function(*vm, *setter, Value::new_dom_node(doc, node), &v, 1);
      return r.thrown ? r : Completion::normal(Value());
    }
  bool in_range = false, is_document = false;
  {
    auto d = doc->borrow();
    in_range = d->contains(node);
    is_document = node == d->root();
  }
  if (in_range && name.starts_with("on")) {
    bool handler = false;
    {
      auto d = doc->borrow();
      handler = is_event_handler_of(*d, node, name);
    }
    if (handler) {
      event_handler_idl_set(doc, node, name, v);
      return Completion::normal(Value());
    }
  }
  if (in_range) {
    if (v.is_str())
      if (std::string_view attribute = plain_text_attribute(name, is_document); !attribute.empty())
        return set_content_attribute(doc, node, attribute, v.str());
    if (name == "innerHTML") return assign_markup(set_inner_html, doc, node, v);
    if (name == "outerHTML") return assign_markup(set_outer_html, doc, node, v);
    if (std::optional<Completion> done = write_scroll_member(doc, node, name, v)) return *done;
    if (std::optional<Completion> done = write_range_member(doc, node, name, v)) return *done;
    if (std::optional<Completion> done = write_form_member(doc, node, name, v)) return *done;
    if (std::optional<Completion> done = write_table_member(doc, node, name, v)) return *done;
    std::string text = v.to_string();
    // The text-valued members convert an object through its own methods.
    if (v.is_object() && is_text_member(name))
      if (std::optional<Completion> thrown = text_of_arg(v, text)) return *thrown;
    // Document's cookie member only (HTML §3.1.3); on an element the name
    // is a plain property, as in other browsers.
    if (name == "cookie" && is_document) {
      if (has_window(doc)) parse_document_cookie(text);
      return Completion::normal(Value());
    }
    if (name == "title" && is_document) return set_document_title(doc, text);
    if (name == "body" && is_document) return set_document_body(doc, v);
    if (std::optional<Completion> done = write_selection_member(doc, node, name, v)) return *done;
    if (name == "id") return set_content_attribute(doc, node, "id", text);
    if (name == "className") return set_content_attribute(doc, node, "class", text);
    // DOM: classList forwards an assignment to its value, the attribute.
    if (name == "classList") return set_content_attribute(doc, node, "class", text);
    // Attributes of the same name (a document's title is its own member).
    if (name == "src") {
      Completion written = set_content_attribute(doc, node, name, text);
      if (!written.thrown && doc->borrow()->tag(node) == "img") start_image_load(node, text);
      if (!written.thrown) media_src_written(doc, node, text);
      return written;
    }
    if (std::optional<Completion> done = write_media_member(doc, node, name, v)) return *done;
    // A canvas given a size starts blank (HTML §4.12.5: setting either
    // attribute resets the bitmap and the context).
    if (name == "width" || name == "height") {
      bool canvas = false;
      {
        auto d = doc->borrow();
        canvas = d->tag(node) == "canvas";
      }
      if (canvas) {
        std::optional<Completion> written = write_reflected_attribute(doc, node, name, v);
        if (written && !written->thrown) canvas_drop_commands(node);
        if (written) return *written;
      }
    }
    if (std::optional<Completion> done = write_reflected_attribute(doc, node, name, v)) return *done;
    // HTML: a control's value is its own state; button, option, data and
    // param reflect the attribute; on any other element (a div) the name is
    // a plain property of the object, as jQuery's .val() on one leaves it.
    if (name == "value" && (is_html_named(doc, node, "input") || is_html_named(doc, node, "textarea"))) {
      set_value_by_script(doc, node, std::move(text));
      move_selection_to_end(node);
      return Completion::normal(Value());
    }
    if (name == "value" && (is_html_named(doc, node, "button") || is_html_named(doc, node, "option") ||
                            is_html_named(doc, node, "data") || is_html_named(doc, node, "param")))
      return set_content_attribute(doc, node, name, text);
    // HTML §4.10.11: a textarea's default value is its text.
    if (name == "defaultValue" && is_html_named(doc, node, "textarea")) return write_text_content(doc, node, text, true);
    if (name == "alt" || name == "name" || name == "type" || name == "href" || name == "placeholder" ||
        (name == "title" && !is_document))
      return set_content_attribute(doc, node, name, text);
    // HTML §3.2.6.3: translate sets "yes" or "no".
    if (name == "translate" && is_html_element(doc, node))
      return set_content_attribute(doc, node, name, v.to_boolean() ? "yes" : "no");
    if (std::optional<std::string_view> attribute = boolean_reflected_attribute(name); attribute && !is_document)
      return write_boolean_attribute(doc, node, *attribute, v.to_boolean());
    if (name == "checked") {
      bool is_input = false;
      {
        auto d = doc->borrow();
        is_input = d->tag(node) == "input";
      }
      if (is_input) {
        // Checking a radio button unchecks the rest of its group; unchecking
        // one leaves the others as they are now, which the attributes alone
        // would no longer say.
        std::vector<std::pair<size_t, bool>> others;
        {
          auto d = doc->borrow();
          for (size_t other : radio_group_others(*d, node))
            others.emplace_back(other, !v.to_boolean() && input_checkedness(*d, other));
        }
        set_input_checkedness(node, v.to_boolean());
        for (const auto& [other, checked] : others) set_input_checkedness(other, checked);
        return Completion::normal(Value());
      }
    }
    // DOM §4.4: textContent and nodeValue take null (and undefined, being
    // nullable) as the empty text; CharacterData's data takes null so. Data
    // changes go through "replace data", so live ranges follow them.
    if (name == "textContent" || name == "nodeValue" || name == "data") {
      const bool nullable = name != "data";
      if (std::optional<Completion> done = set_character_data(doc, node, nullable && v.is_nullish() ? Value::null() : v))
        return *done;
      if (nullable) return write_text_content(doc, node, v.is_nullish() ? std::string() : text, name == "textContent");
    }
    // HTML §3.2.7: an HTML element's innerText ([LegacyNullToEmptyString]);
    // on other elements the name is an ordinary property.
    if (name == "innerText" && is_html_element(doc, node)) return set_inner_text(doc, node, v.is_null() ? "" : text);
  }
  set_node_expando(doc, node, name, v);
  return Completion::normal(Value());
}

}  // namespace js
