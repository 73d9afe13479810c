// WebIDL §3.14.1 DOMException: the interface object script constructs and
// tests with instanceof, with the legacy code constants. The thrown errors
// themselves are made by new_dom_exception (name, message, code).
#include "dom/dom_exception.h"

#include <string>
#include <utility>
#include <vector>

#include "builtins/property_attributes.h"
#include "js/builtins.h"
#include "js/object.h"

namespace js {

namespace {

// WebIDL §3.14.1 the legacy code constants.
constexpr std::pair<std::string_view, int> kCodeConstants[] = {
    {"INDEX_SIZE_ERR", 1},          {"DOMSTRING_SIZE_ERR", 2},  {"HIERARCHY_REQUEST_ERR", 3},
    {"WRONG_DOCUMENT_ERR", 4},      {"INVALID_CHARACTER_ERR", 5}, {"NO_DATA_ALLOWED_ERR", 6},
    {"NO_MODIFICATION_ALLOWED_ERR", 7}, {"NOT_FOUND_ERR", 8},   {"NOT_SUPPORTED_ERR", 9},
    {"INUSE_ATTRIBUTE_ERR", 10},    {"INVALID_STATE_ERR", 11},  {"SYNTAX_ERR", 12},
    {"INVALID_MODIFICATION_ERR", 13}, {"NAMESPACE_ERR", 14},    {"INVALID_ACCESS_ERR", 15},
    {"VALIDATION_ERR", 16},         {"TYPE_MISMATCH_ERR", 17},  {"SECURITY_ERR", 18},
    {"NETWORK_ERR", 19},            {"ABORT_ERR", 20},          {"URL_MISMATCH_ERR", 21},
    {"QUOTA_EXCEEDED_ERR", 22},     {"TIMEOUT_ERR", 23},        {"INVALID_NODE_TYPE_ERR", 24},
    {"DATA_CLONE_ERR", 25}};

// new DOMException(message = "", name = "Error").
Completion dom_exception_construct(const Value&, const Value* args, size_t argc) {
  // An explicit undefined counts as a missing argument and takes the default; any other value,
  // null included, is converted to text.
  const std::string message = argc > 0 && !args[0].is_undefined() ? args[0].to_string() : std::string();
  const std::string name = argc > 1 && !args[1].is_undefined() ? args[1].to_string() : std::string("Error");
  // The order turns round here: script passes the message first, new_dom_exception takes the name
  // first.
  return Completion::normal(new_dom_exception(name, message));
}

Completion dom_exception_call(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Failed to construct 'DOMException': Please use the 'new' operator");
}

// `x instanceof DOMException`: the errors new_dom_exception made.
Completion dom_exception_has_instance(const Value&, const Value* args, size_t argc) {
  // The test looks for the own marker "__domexception__", not at the prototype chain, so an object
  // that merely inherits from DOMException.prototype answers false, and so does a primitive.
  const Value v = arg_at(args, argc, 0);
  return Completion::normal(Value::boolean(v.is_object() && get_own(v, "__domexception__").has_value()));
}

}  // namespace

Value make_dom_exception_constructor() {
  // Two lists are filled side by side: proto becomes the prototype object, pairs the constructor.
  std::vector<std::pair<std::string, Value>> proto;
  std::vector<std::pair<std::string, Value>> pairs{{"__construct__", Value::new_native(dom_exception_construct)},
                                                   {"__call__", Value::new_native(dom_exception_call)},
                                                   {"@@hasInstance", Value::new_native(dom_exception_has_instance)},
                                                   {"name", Value::from_str("DOMException")}};
  // Each code goes on both objects, so NOT_FOUND_ERR reads as 8 from the constructor and from an
  // exception through its prototype.
  for (const auto& [key, code] : kCodeConstants) {
    pairs.emplace_back(std::string(key), Value::number(code));
    proto.emplace_back(std::string(key), Value::number(code));
  }
  // WebIDL §3.14.1: DOMException.prototype's [[Prototype]] is Error.prototype.
  Completion error_prototype = prototype_of(new_error_object("Error", nullptr, 0));
  // Error.prototype is taken from a throwaway Error object. If that lookup throws or gives no
  // object, the prototype is built without the link.
  if (!error_prototype.thrown && error_prototype.value.is_object())
    proto.emplace_back("__proto_override__", error_prototype.value);
  Value prototype = Value::object_from_pairs(std::move(proto));
  pairs.emplace_back("prototype", prototype);
  Value ctor = Value::object_from_pairs(std::move(pairs));
  // Constructor and prototype refer to each other, so one link has to wait until both exist. This
  // relies on the copy of prototype already in pairs naming the same object.
  define_data_property(prototype, "constructor", ctor, false, false);
  return ctor;
}

}  // namespace js
