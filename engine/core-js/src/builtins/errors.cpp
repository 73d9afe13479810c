// Error objects: made from a class and a message, classified from engine
// messages, and given their stack text when thrown.
#include <algorithm>
#include <utility>

#include "builtins/native_names.h"
#include "interp/member_access.h"
#include "interp/relational_ops.h"
#include "js/builtins.h"
#include "js/child_frames.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/source_points.h"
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
  // Its prototype is the running realm's DOMException.prototype (with the
  // legacy code constants a for-in lists).
  if (Vm* vm = current_vm())
    if (std::optional<Value> ctor = running_realm_global(*vm, "DOMException"); ctor && ctor->is_object())
      if (std::optional<Value> proto = get_own(*ctor, "prototype"); proto && proto->is_object())
        set_property(error, "__proto_override__", *proto);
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
    set_property(object, "__nonenum_errors", Value::boolean(true));
    return object;
  }
  Value name = Value::from_str(class_name);
  Value message = argc > 0 && !args[0].is_undefined() ? Value::from_string(args[0].to_string()) : Value::from_str("");
  // The members an error holds are not enumerable (ECMA-262 §20.5.1.1 and
  // InstallErrorCause): Object.keys, spread and JSON see none of them.
  std::vector<std::pair<std::string, Value>> entries{{"name", name},
                                                     {"message", std::move(message)},
                                                     {"__errname__", name},
                                                     {"__nonenum_name", Value::boolean(true)},
                                                     {"__nonenum_message", Value::boolean(true)}};
  if (argc > 1 && args[1].is_object()) {
    if (auto cause = get_own(args[1], "cause")) {
      entries.emplace_back("cause", *cause);
      entries.emplace_back("__nonenum_cause", Value::boolean(true));
    }
  }
  return Value::object_from_pairs(std::move(entries));
}

Completion construct_error_object(Vm& vm, std::string_view class_name, const Value* args, size_t argc) {
  // The message through ToString, which may run script or throw (ECMA-262
  // §20.5.1.1 step 3.a); AggregateError's comes after its errors.
  const size_t message_at = class_name == "AggregateError" ? 1 : 0;
  const size_t options_at = message_at + 1;
  const bool plain_message = message_at >= argc || args[message_at].is_undefined() || args[message_at].is_str();
  const bool plain_options = options_at >= argc || !args[options_at].is_object_type();
  if (plain_message && plain_options) return Completion::normal(new_error_object(class_name, args, argc));
  std::vector<Value> given(args, args + argc);
  if (!plain_message) {
    if (args[message_at].is_heap_kind(HeapKind::Symbol))
      return throw_error("TypeError: Cannot convert a Symbol value to a string");
    Completion text = coerce_to_string(vm, args[message_at]);
    if (text.thrown) return text;
    given[message_at] = std::move(text.value);
  }
  // InstallErrorCause (§20.5.8.1): HasProperty then Get, both of which a
  // proxy or a getter may answer (or throw from).
  if (plain_options) return Completion::normal(new_error_object(class_name, given.data(), given.size()));
  Completion has = in_operator(vm, Value::from_str("cause"), args[options_at]);
  if (has.thrown) return has;
  given[options_at] = Value::new_object();
  if (has.value.to_boolean()) {
    Completion cause = read_member(vm, args[options_at], "cause");
    if (cause.thrown) return cause;
    set_property(given[options_at], "cause", cause.value);
  }
  return Completion::normal(new_error_object(class_name, given.data(), given.size()));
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

namespace {

// One member of an error read as text (ECMA-262 §20.5.3.4 steps 3-6):
// `fallback` when it is undefined, else its ToString.
Completion error_member_text(Vm& vm, const Value& error, std::string_view name, std::string_view fallback) {
  Completion got = read_member(vm, error, name);
  if (got.thrown) return got;
  if (got.value.is_undefined()) return Completion::normal(Value::from_str(fallback));
  if (got.value.is_heap_kind(HeapKind::Symbol)) return throw_error("TypeError: Cannot convert a Symbol value to a string");
  return coerce_to_string(vm, got.value);
}

// "name: message", or whichever of the two is not empty (§20.5.3.4 steps 7-9).
Completion error_header_text(Vm& vm, const Value& error) {
  Completion name = error_member_text(vm, error, "name", "Error");
  if (name.thrown) return name;
  Completion message = error_member_text(vm, error, "message", "");
  if (message.thrown) return message;
  const std::string n = name.value.to_string(), m = message.value.to_string();
  if (n.empty()) return message;
  if (m.empty()) return name;
  return Completion::normal(Value::from_string(n + ": " + m));
}

// Error.prototype.toString (ECMA-262 §20.5.3.4).
Completion error_to_string(const Value& self, const Value*, size_t) {
  if (!self.is_object_type()) return throw_error("TypeError: Error.prototype.toString requires that 'this' be an Object");
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return error_header_text(*vm, self);
}

// The "    at ..." lines of a stack, one a frame, innermost first: V8's form.
std::string frame_lines(const std::vector<StackFrameSite>& sites) {
  std::string text;
  for (const StackFrameSite& site : sites) {
    std::string where = site.url.empty() ? std::string("<anonymous>") : site.url;
    if (site.place.line != 0)
      where += ":" + std::to_string(site.place.line) + ":" + std::to_string(site.place.column);
    text += "\n    at ";
    text += site.function_name.empty() ? where : site.function_name + " (" + where + ")";
  }
  return text;
}

// Error.captureStackTrace(object, constructorOpt): the object's "stack", its
// header line as an error's first stack line reads, then the frames of the
// call (libraries call it on their own errors). With a function, the frames
// from the innermost down to its call are left out, as V8 leaves them; a
// frame is known by its function's name.
Completion error_capture_stack_trace(const Value&, const Value* args, size_t argc) {
  const Value& target = argc > 0 ? args[0] : Value();
  if (!target.is_object_type()) return throw_error("TypeError: Invalid argument");
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  Completion header = error_header_text(*vm, target);
  if (header.thrown) return header;
  std::vector<StackFrameSite> sites = current_stack_sites();
  if (argc > 1 && is_callable(args[1])) {
    const std::string name = get_member(args[1], "name").to_string();
    auto at = std::find_if(sites.begin(), sites.end(), [&](const StackFrameSite& s) { return s.function_name == name; });
    if (!name.empty() && at != sites.end()) sites.erase(sites.begin(), at + 1);
  }
  set_property(target, "stack", Value::from_string(header.value.to_string() + frame_lines(sites)));
  set_property(target, "__nonenum_stack", Value::boolean(true));
  return Completion::normal(Value());
}

// Error.isError(value) (ECMA-262 §20.5.2.1): whether it is an error
// object, one the Error constructors or a subclass made.
Completion error_is_error(const Value&, const Value* args, size_t argc) {
  const Value& v = argc > 0 ? args[0] : Value();
  return Completion::normal(Value::boolean(v.is_object() && !is_proxy(v) && has_own(v, "__errname__")));
}

}  // namespace

Value error_is_error_native() { return shared_named_native(error_is_error, "isError", 1); }
Value error_prototype_to_string_native() { return shared_named_native(error_to_string, "toString", 0); }
Value error_capture_stack_trace_native() {
  return shared_named_native(error_capture_stack_trace, "captureStackTrace", 2);
}

bool wants_stack_text(const Value& v) { return v.is_object() && has_own(v, "message") && !has_own(v, "stack"); }

size_t stack_trace_limit(Vm& vm) {
  // The frames a stack can hold are bounded by the call depth already; a
  // huge limit is held to this.
  constexpr double kMostFrames = 100000;
  auto error = vm.globals.find("Error");
  if (error == vm.globals.end() || !error->second.is_object()) return 10;
  auto limit = get_own(error->second, "stackTraceLimit");
  if (!limit || !limit->is_number()) return 0;
  const double n = limit->as_number();
  if (!(n > 0)) return 0;
  return static_cast<size_t>(std::min(n, kMostFrames));
}

void error_stack_text(const Value& v, const std::vector<StackFrameSite>& sites) {
  if (!wants_stack_text(v)) return;
  auto name = get_own(v, "name");
  std::string text = name && !name->is_undefined() ? name->to_string() : "Error";
  std::string message = get_own(v, "message")->to_string();
  if (!message.empty()) text += ": " + message;
  text += frame_lines(sites);
  set_property(v, "stack", Value::from_string(std::move(text)));
  set_property(v, "__nonenum_stack", Value::boolean(true));
  if (!sites.empty() && sites[0].place.line != 0) {
    set_property(v, "__error_url__", Value::from_string(sites[0].url));
    set_property(v, "__error_line__", Value::number(sites[0].place.line));
    set_property(v, "__error_column__", Value::number(sites[0].place.column));
  }
}

namespace {
struct UncaughtThrow {
  uint64_t value_bits = 0;
  StackFrameSite site;
};
thread_local std::optional<UncaughtThrow> t_uncaught_throw;
}  // namespace

void note_uncaught_throw_site(const Value& thrown, const CodeVec& code, uint64_t index) {
  if (t_uncaught_throw && t_uncaught_throw->value_bits == thrown.bits()) return;
  const ScriptRange* script = script_range_at(code, index);
  t_uncaught_throw = UncaughtThrow{thrown.bits(), {"", script ? script->url : "", place_at(code, index)}};
}

std::optional<StackFrameSite> where_thrown(const Value& thrown) {
  std::optional<UncaughtThrow> uncaught = std::exchange(t_uncaught_throw, std::nullopt);
  if (uncaught && uncaught->value_bits == thrown.bits() && uncaught->site.place.line != 0) return uncaught->site;
  if (thrown.is_object()) {
    auto line = get_own(thrown, "__error_line__"), column = get_own(thrown, "__error_column__");
    if (line && column && line->is_number() && column->is_number()) {
      StackFrameSite site;
      site.url = get_own(thrown, "__error_url__").value_or(Value()).to_string();
      site.place = {static_cast<uint32_t>(line->as_number()), static_cast<uint32_t>(column->as_number())};
      return site;
    }
  }
  return std::nullopt;
}

}  // namespace js
