// Member writes on node wrappers: the names that map onto the document (an
// attribute, the children's text) change it and make the change known;
// every other name becomes a script-set property of the node.
#include <string>
#include <vector>

#include "dom/character_data.h"
#include "dom/binding_records.h"
#include "dom/event_dispatch.h"
#include "dom/event_handlers.h"
#include "dom/media_natives.h"
#include "dom/node_limits.h"
#include "dom/radio_groups.h"
#include "dom/rendered_text.h"
#include "dom/tree_natives.h"
#include "js/canvas2d.h"
#include "js/page_fetch.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/vm.h"

namespace js {

namespace {

Completion write_attribute(const dom::SharedDocument& doc, size_t node, std::string_view attribute,
                           const std::string& text) {
  std::optional<std::string> old;
  {
    auto d = doc->borrow_mut();
    if (std::optional<std::string_view> before = d->get_attribute(node, attribute)) old = std::string(*before);
    d->set_attribute(node, attribute, text);
  }
  note_attribute_change(doc, node, attribute, std::move(old));
  return Completion::normal(Value());
}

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
  std::optional<std::string> old;
  {
    auto d = doc->borrow_mut();
    if (!d->node(node).is_element()) return Completion::normal(Value());
    if (std::optional<std::string_view> before = d->get_attribute(node, attribute)) old = std::string(*before);
    if (on == old.has_value()) return Completion::normal(Value());
    if (on) d->set_attribute(node, attribute, "");
    else d->remove_attribute(node, attribute);
  }
  note_attribute_change(doc, node, attribute, std::move(old));
  return Completion::normal(Value());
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

}  // namespace

Completion set_dom_property(const dom::SharedDocument& doc, size_t node, std::string_view name, const Value& v) {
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
    if (name == "innerHTML") return assign_markup(set_inner_html, doc, node, v);
    if (name == "outerHTML") return assign_markup(set_outer_html, doc, node, v);
    const std::string text = v.to_string();
    if (name == "id") return write_attribute(doc, node, "id", text);
    if (name == "className") return write_attribute(doc, node, "class", text);
    // Attributes of the same name (a document's title is its own member).
    if (name == "src") {
      Completion written = write_attribute(doc, node, name, text);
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
        Completion written = write_attribute(doc, node, name, text);
        if (!written.thrown) canvas_drop_commands(node);
        return written;
      }
    }
    if (name == "alt" || name == "name" || name == "type" || name == "href" || name == "placeholder" ||
        name == "value" || (name == "title" && !is_document))
      return write_attribute(doc, node, name, text);
    if (std::optional<std::string_view> attribute = boolean_reflected_attribute(name); attribute && !is_document)
      return write_boolean_attribute(doc, node, *attribute, v.to_boolean());
    if (name == "checked") {
      bool is_input = false;
      {
        auto d = doc->borrow();
        is_input = d->tag(node) == "input";
      }
      if (is_input) {
        set_input_checkedness(node, v.to_boolean());
        // Checking a radio button unchecks the rest of its group.
        if (v.to_boolean()) {
          std::vector<size_t> others;
          {
            auto d = doc->borrow();
            others = radio_group_others(*d, node);
          }
          for (size_t other : others) set_input_checkedness(other, false);
        }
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
    if (name == "innerText") return set_inner_text(doc, node, text);
  }
  set_node_expando(doc, node, name, v);
  return Completion::normal(Value());
}

}  // namespace js
