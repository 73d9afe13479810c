// The DOM interface objects of a realm: named, compared and read by
// scripts (instanceof, feature tests, Node's node-type constants), never
// making nodes themselves. Also NodeFilter's constants and DOMParser.
#include "dom/document_factories.h"
#include "dom/interface_prototypes.h"
#include "dom/markup_members.h"
#include "dom/node_members.h"
#include "dom/object_event_targets.h"
#include "dom/tree_natives.h"
#include "js/builtins.h"
#include "js/object.h"
#include "realm/global_natives.h"

namespace js {

namespace {

// DOM §6.3: the whatToShow bits and the filter answers.
constexpr std::pair<const char*, double> kNodeFilter[] = {
    {"SHOW_ALL", 4294967295.0}, {"SHOW_ELEMENT", 1},    {"SHOW_ATTRIBUTE", 2},
    {"SHOW_TEXT", 4},           {"SHOW_COMMENT", 128},  {"SHOW_DOCUMENT", 256},
    {"SHOW_DOCUMENT_FRAGMENT", 1024}, {"FILTER_ACCEPT", 1}, {"FILTER_REJECT", 2},
    {"FILTER_SKIP", 3},
};

Completion dom_parser_construct(const Value&, const Value*, size_t) {
  return Completion::normal(Value::object_from_pairs({{"parseFromString", Value::new_native(parse_from_string_native)}}));
}

// The interfaces script constructs nodes through; the rest construct nothing.
NativeFn interface_constructor(std::string_view name) {
  if (name == "Document") return document_construct;
  if (name == "Text") return text_construct;
  if (name == "Comment") return comment_construct;
  if (name == "DocumentFragment") return fragment_construct;
  if (name == "EventTarget") return event_target_construct;
  return noop_native;
}

}  // namespace

Value make_interface_object(std::string_view name) {
  if (std::optional<Value> made = make_node_interface_object(name, interface_prototype_members(name))) {
    if (NativeFn construct = interface_constructor(name); construct != noop_native)
      set_property(*made, "__construct__", shared_native(construct));
    return *made;
  }
  std::vector<std::pair<std::string, Value>> pairs;
  pairs.reserve(name == "Node" ? 5 + std::size(kNodeTypeConstants) : 5);
  std::vector<std::pair<std::string, Value>> members = interface_prototype_members(name);
  if (name == "Node")
    for (const auto& [key, value] : members)
      if (key.starts_with("DOCUMENT_POSITION_")) pairs.emplace_back(key, value);
  pairs.emplace_back("prototype", members.empty() ? Value::new_object() : Value::object_from_pairs(std::move(members)));
  // One string value serves both members.
  Value text = Value::from_str(name);
  pairs.emplace_back("__dom_iface__", text);
  pairs.emplace_back("name", std::move(text));
  // Scripts never read these two: one cell of each function serves every interface.
  pairs.emplace_back("__call__", shared_native(return_this));
  pairs.emplace_back("__construct__", shared_native(interface_constructor(name)));
  if (name == "Node")
    for (const auto& [key, value] : kNodeTypeConstants) pairs.emplace_back(std::string(key), Value::number(value));
  return Value::object_from_pairs(std::move(pairs));
}

Value make_node_filter_object(const GlobalBindings&) {
  std::vector<std::pair<std::string, Value>> pairs;
  for (const auto& [key, value] : kNodeFilter) pairs.emplace_back(key, Value::number(value));
  return Value::object_from_pairs(std::move(pairs));
}

Value make_dom_parser_constructor(const GlobalBindings&) {
  return Value::object_from_pairs({{"__construct__", Value::new_native(dom_parser_construct)}});
}

}  // namespace js
