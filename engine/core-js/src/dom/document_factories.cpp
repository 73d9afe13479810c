// The nodes only a document factory makes: createProcessingInstruction and
// createRange (the DOMImplementation object is the markup members').
#include "dom/document_factories.h"
#include "dom/character_data.h"
#include "dom/node_limits.h"
#include "dom/qualified_names.h"
#include "dom/range_natives.h"
#include "dom/query_natives.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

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
    return Value();
  }
  if (Value v = read_character_data_member(doc, node, name); !v.is_undefined()) return v;
  if (name == "target")
    if (const auto* pi = std::get_if<dom::ProcessingInstructionData>(&doc.node(node).data))
      return Value::from_str(pi->target);
  return Value();
}

}  // namespace js
