// The declaration object is made by a small script function of the realm
// (accessors for the property names, cssText and the three methods) over
// two natives that read and write the element's style attribute. Values
// are kept as written: they are not checked against the property's syntax.
#include "dom/style_declaration.h"
#include "dom/query_natives.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "dom/css_value_routines.h"
#include "dom/script_made_objects.h"
#include "dom/query_natives.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/vm.h"

namespace js {

namespace {

// The properties with camel-case and dashed accessors; any name works through
// getPropertyValue and setProperty.
constexpr std::string_view kPropertyNames =
    "align-items align-self animation background background-color background-image background-position "
    "background-repeat border border-bottom border-collapse border-color border-left border-radius border-right "
    "border-style border-top border-width bottom box-shadow box-sizing clear clip color column-count content cursor "
    "direction display flex flex-basis flex-direction flex-grow flex-shrink flex-wrap float font font-family "
    "font-size font-style font-variant font-weight gap grid-template-columns grid-template-rows height "
    "justify-content left letter-spacing line-height list-style margin margin-bottom margin-left margin-right "
    "margin-top max-height max-width min-height min-width opacity order outline overflow overflow-x overflow-y "
    "padding padding-bottom padding-left padding-right padding-top pointer-events position right table-layout "
    "text-align text-decoration text-indent text-overflow text-transform top transform transition unicode-bidi "
    "vertical-align visibility white-space width word-break word-spacing writing-mode z-index";

constexpr std::string_view kFactorySource = R"((function (el, get, set, names) {
  var style = {};
  names.split(' ').forEach(function (css) {
    var camel = css.replace(/-([a-z])/g, function (m, c) { return c.toUpperCase(); });
    var accessor = {get: function () { return get(el, css); },
                    set: function (v) { set(el, css, v == null ? '' : String(v)); },
                    enumerable: true, configurable: true};
    Object.defineProperty(style, camel, accessor);
    // CSSOM §6.7 "dashed attribute": style['text-transform'] as well.
    if (camel !== css) Object.defineProperty(style, css, accessor);
  });
  Object.defineProperty(style, 'cssText', {get: function () { return get(el, ''); },
                                           set: function (v) { set(el, '', v == null ? '' : String(v)); }});
  style.getPropertyValue = function (n) { return get(el, String(n).toLowerCase()); };
  style.getPropertyPriority = function (n) { return get(el, '!' + String(n).toLowerCase()); };
  style.setProperty = function (n, v) { set(el, String(n).toLowerCase(), v == null ? '' : String(v)); };
  style.removeProperty = function (n) {
    var name = String(n).toLowerCase(), old = get(el, name);
    set(el, name, '');
    return old;
  };
  return style;
}))";

struct Declaration {
  std::string name, value;
  bool important = false;
};

// "name: value" pieces split at semicolons outside quotes and brackets;
// names ASCII-lower-cased, later ones replacing earlier ones.
std::vector<Declaration> parse_declarations(std::string_view text) {
  std::vector<Declaration> out;
  auto add = [&](std::string_view piece) {
    const size_t colon = piece.find(':');
    if (colon == std::string_view::npos) return;
    std::string name = base::to_ascii_lower(base::trim_white_space(piece.substr(0, colon)));
    auto [value, important] = split_important(piece.substr(colon + 1));
    if (name.empty() || value.empty()) return;
    // The font shorthand is kept in the form CSSOM serialises; a text that
    // is no font shorthand is dropped, as a parser drops an invalid value.
    if (name == "font") {
      auto longhands = font_longhands(value);
      if (!longhands) return;
      value = serialize_font_shorthand(*longhands);
    }
    for (Declaration& d : out)
      if (d.name == name) {
        d.value = std::move(value);
        d.important = important;
        return;
      }
    out.push_back({std::move(name), std::move(value), important});
  };
  size_t start = 0, depth = 0;
  char quote = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      if (c == '\\') ++i;
      else if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && depth) {
      --depth;
    } else if (c == ';' && !depth) {
      add(text.substr(start, i - start));
      start = i + 1;
    }
  }
  add(text.substr(start));
  return out;
}

// CSSOM "serialize a CSS declaration block": "name: value;" joined by
// spaces, the important declarations after the others as a parsed block
// keeps them.
std::string serialize_declarations(const std::vector<Declaration>& list) {
  std::string out;
  for (bool important : {false, true})
    for (const Declaration& d : list) {
      if (d.important != important) continue;
      if (!out.empty()) out += ' ';
      out += d.name + ": " + d.value + (important ? " !important;" : ";");
    }
  return out;
}

// A font longhand that only the shorthand set reads from it.
std::optional<Declaration> from_font_shorthand(const std::vector<Declaration>& list, std::string_view name) {
  if (!name.starts_with("font-") && name != "line-height") return std::nullopt;
  for (const Declaration& d : list) {
    if (d.name != "font") continue;
    if (auto longhands = font_longhands(d.value))
      for (auto& [longhand, value] : *longhands)
        if (longhand == name) return Declaration{longhand, value, d.important};
  }
  return std::nullopt;
}

std::vector<Declaration> declarations_of(const Value& element) {
  if (!is_node_wrapper(element)) return {};
  auto d = element.dom_document()->borrow();
  return parse_declarations(d->get_attribute(element.dom_node(), "style").value_or(""));
}

// get(el, name): the value of one property, with "!" before the name its
// priority, or with no name the cssText.
Completion style_get_native(const Value&, const Value* args, size_t argc) {
  const std::vector<Declaration> list = declarations_of(arg_at(args, argc, 0));
  std::string name = arg_at(args, argc, 1).to_string();
  if (name.empty()) return Completion::normal(Value::from_string(serialize_declarations(list)));
  const bool priority = name.starts_with('!');
  if (priority) name.erase(0, 1);
  std::optional<Declaration> found;
  for (const Declaration& d : list)
    if (d.name == name) found = d;
  if (!found) found = from_font_shorthand(list, name);
  if (!found) return Completion::normal(Value::from_str(""));
  if (priority) return Completion::normal(Value::from_str(found->important ? "important" : ""));
  return Completion::normal(Value::from_string(found->value));
}

// set(el, name, value): one property set (the empty value removes it), or
// with no name the whole block from the text.
Completion style_set_native(const Value&, const Value* args, size_t argc) {
  const Value& element = arg_at(args, argc, 0);
  if (!is_node_wrapper(element)) return Completion::normal(Value());
  const std::string name = arg_at(args, argc, 1).to_string();
  const std::string value(base::trim_white_space(arg_at(args, argc, 2).to_string()));
  std::vector<Declaration> list;
  if (name.empty()) {
    list = parse_declarations(value);
  } else {
    list = declarations_of(element);
    std::erase_if(list, [&](const Declaration& d) { return d.name == name && value.empty(); });
    bool replaced = false;
    for (Declaration& d : list)
      if (d.name == name) {
        d.value = value;
        d.important = false;
        replaced = true;
      }
    if (!replaced && !value.empty()) list.push_back({name, value});
  }
  {
    auto d = element.dom_document()->borrow_mut();
    d->set_attribute(element.dom_node(), "style", serialize_declarations(list));
  }
  note_attribute_change(element.dom_document(), element.dom_node(), "style");
  return Completion::normal(Value());
}

}  // namespace

Value style_declaration_of(const dom::SharedDocument& doc, size_t node) {
  return element_script_object(doc, node, "__style_declaration", "__style_factory", kFactorySource,
                               {shared_native(style_get_native), shared_native(style_set_native),
                                Value::from_str(kPropertyNames)});
}

}  // namespace js
