// Error objects: made from a class and a message, classified from engine
// messages, and given their stack text when thrown.
#include <utility>

#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr std::string_view kPrefixClasses[] = {"TypeError", "RangeError", "ReferenceError", "SyntaxError",
                                               "EvalError", "URIError"};

bool message_contains(std::string_view m, std::string_view part) { return m.find(part) != std::string_view::npos; }

std::string_view classify_message(std::string_view m) {
  for (std::string_view phrase : {"is not a function", "is not a constructor", "called on non-array", "is not iterable"})
    if (message_contains(m, phrase)) return "TypeError";
  for (std::string_view start : {"Cannot read", "Cannot set", "Cannot access", "Cannot convert", "Reduce of empty"})
    if (m.starts_with(start)) return "TypeError";
  if (message_contains(m, "is not defined")) return "ReferenceError";
  if (message_contains(m, "JSON")) return "SyntaxError";
  for (std::string_view start : {"Unexpected", "Expected", "Unterminated", "return outside"})
    if (m.starts_with(start)) return "SyntaxError";
  for (std::string_view phrase : {"stack size exceeded", "Invalid array length", "radix must be"})
    if (message_contains(m, phrase)) return "RangeError";
  if (m.starts_with("Invalid count")) return "RangeError";
  return "Error";
}

// The error names that carry a legacy code (WebIDL §3.14.1).
constexpr std::pair<std::string_view, int> kLegacyCodes[] = {
    {"IndexSizeError", 1},           {"HierarchyRequestError", 3}, {"WrongDocumentError", 4},
    {"InvalidCharacterError", 5},    {"NoModificationAllowedError", 7}, {"NotFoundError", 8},
    {"NotSupportedError", 9},        {"InUseAttributeError", 10},  {"InvalidStateError", 11},
    {"SyntaxError", 12},             {"InvalidModificationError", 13}, {"NamespaceError", 14},
    {"InvalidAccessError", 15},      {"TypeMismatchError", 17},    {"SecurityError", 18},
    {"NetworkError", 19},            {"AbortError", 20},           {"URLMismatchError", 21},
    {"QuotaExceededError", 22},      {"TimeoutError", 23},         {"InvalidNodeTypeError", 24},
    {"DataCloneError", 25}};

int legacy_code(std::string_view name) {
  for (const auto& [known, code] : kLegacyCodes)
    if (known == name) return code;
  return 0;
}

}  // namespace

Value new_dom_exception(std::string_view name, std::string_view message) {
  Value text = Value::from_str(message);
  Value error = new_error_object(name, &text, 1);
  set_property(error, "code", Value::number(legacy_code(name)));
  // The mark `instanceof DOMException` answers by.
  set_property(error, "__domexception__", Value::boolean(true));
  return error;
}

Value new_error_object(std::string_view class_name, const Value* args, size_t argc) {
  // ECMA-262 §20.5.7.1: AggregateError(errors, message, options) keeps the
  // errors' values as an Array after the message.
  if (class_name == "AggregateError") {
    Value errors = Value::new_array(argc > 0 ? iterate_to_vec(args[0]) : std::vector<Value>());
    Value object = new_error_object("Error", argc > 1 ? args + 1 : nullptr, argc > 1 ? argc - 1 : 0);
    Value name = Value::from_str(class_name);
    set_property(object, "name", name);
    set_property(object, "__errname__", name);
    set_property(object, "errors", std::move(errors));
    return object;
  }
  Value name = Value::from_str(class_name);
  Value message = argc > 0 && !args[0].is_undefined() ? Value::from_string(args[0].to_string()) : Value::from_str("");
  std::vector<std::pair<std::string, Value>> entries{
      {"name", name}, {"message", std::move(message)}, {"__errname__", name}};
  if (argc > 1 && args[1].is_object()) {
    if (auto cause = get_own(args[1], "cause")) entries.emplace_back("cause", *cause);
  }
  return Value::object_from_pairs(std::move(entries));
}

// Error.prototype.toString (ECMA-262 §20.5.3.4): the receiver's name
// ("Error" when undefined) and message ("" when undefined), each through
// ToString, joined by ": " unless one is empty.
Completion error_prototype_to_string(const Value& self, const Value*, size_t) {
  if (!self.is_object_type()) return throw_error("TypeError: Error.prototype.toString requires that 'this' be an Object");
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value::from_str("Error"));
  std::string parts[2];
  constexpr std::string_view kKeys[2] = {"name", "message"};
  constexpr std::string_view kAbsent[2] = {"Error", ""};
  for (int i = 0; i < 2; ++i) {
    Completion v = read_member(*vm, self, kKeys[i]);
    if (v.thrown) return v;
    if (v.value.is_undefined()) {
      parts[i] = kAbsent[i];
      continue;
    }
    if (v.value.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a string");
    Completion text = coerce_to_string(*vm, v.value);
    if (text.thrown) return text;
    parts[i] = text.value.to_string();
  }
  if (parts[0].empty()) return Completion::normal(Value::from_string(std::move(parts[1])));
  if (parts[1].empty()) return Completion::normal(Value::from_string(std::move(parts[0])));
  return Completion::normal(Value::from_string(parts[0] + ": " + parts[1]));
}

Value error_from_message(std::string_view message) {
  for (std::string_view cls : kPrefixClasses) {
    if (message.size() >= cls.size() + 2 && message.starts_with(cls) && message.substr(cls.size(), 2) == ": ") {
      Value m = Value::from_str(message.substr(cls.size() + 2));
      return new_error_object(cls, &m, 1);
    }
  }
  Value m = Value::from_str(message);
  return new_error_object(classify_message(message), &m, 1);
}

Value error_from_string(std::string message) { return error_from_message(message); }

void error_stack_text(const Value& v, const std::vector<std::string>& frame_names) {
  if (!v.is_object() || !has_own(v, "message") || has_own(v, "stack")) return;
  auto name = get_own(v, "name");
  std::string text = name && !name->is_undefined() ? name->to_string() : "Error";
  std::string message = get_own(v, "message")->to_string();
  if (!message.empty()) text += ": " + message;
  for (size_t i = frame_names.size(); i-- > 0;)
    text += "\n    at " + (frame_names[i].empty() ? std::string("<anonymous>") : frame_names[i]);
  text += "\n    at <anonymous>";
  set_property(v, "stack", Value::from_string(std::move(text)));
}

}  // namespace js
