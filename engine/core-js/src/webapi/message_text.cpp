// Posted messages as text (see message_text.h). The writer is the JSON
// writer with a replacer of the engine's own that turns each value JSON
// would lose into a raw JSON tag object; the reader is the JSON reader with
// the tags turned back. The JSON reader bounds the nesting.
#include "js/message_text.h"

#include <cmath>
#include <utility>
#include <vector>

#include "base/json.h"
#include "builtins/regex_methods.h"
#include "js/builtins.h"
#include "js/bytecode.h"
#include "js/date.h"
#include "js/json.h"
#include "js/json_tree_values.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

// Tag keys begin with U+0001; a script's own key that begins so is written
// with one more in front (in a shallow copy of its object) and read back
// with one less, so no script object reads back as a tag.
constexpr char kTagMark = '\x01';
constexpr std::string_view kUndefinedTag = "\x01" "undefined";
constexpr std::string_view kNumberTag = "\x01" "number";
constexpr std::string_view kDateTag = "\x01" "date";
constexpr std::string_view kRegExpTag = "\x01" "regexp";

bool marked(std::string_view key) { return !key.empty() && key.front() == kTagMark; }

// An object with a marked key of its own, as a copy whose marked keys carry
// one more mark; nullopt for any other object.
std::optional<Value> with_marked_keys_escaped(const Value& object) {
  std::vector<std::string> keys = own_enumerable_keys(object);
  bool any = false;
  for (const std::string& key : keys) any = any || marked(key);
  if (!any) return std::nullopt;
  std::vector<std::pair<std::string, Value>> members;
  members.reserve(keys.size());
  for (const std::string& key : keys)
    members.emplace_back(marked(key) ? kTagMark + key : key, get_member(object, key));
  return Value::object_from_pairs(std::move(members));
}

// A JSON.rawJSON object: the writer puts out its text as it is.
Value raw_json(std::string text) {
  return Value::object_from_pairs({{"__proto_override__", Value::null()},
                                   {"rawJSON", Value::from_string(std::move(text))},
                                   {std::string(kRawJsonSlot), Value::boolean(true)}});
}

Value tagged(std::string_view tag, std::string_view json_payload) {
  return raw_json("{" + json_quote(tag) + ":" + std::string(json_payload) + "}");
}

std::optional<std::string_view> number_name(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  if (d == 0 && std::signbit(d)) return "-0";
  return std::nullopt;
}

// The replacer: `this` holds the value before toJSON ran, args[1] after.
Completion message_replacer(const Value& holder, const Value* args, size_t argc) {
  const Value& key = arg_at(args, argc, 0);
  const Value& value = arg_at(args, argc, 1);
  const Value original = holder.is_object() || holder.is_array() ? get_member(holder, key.to_string()) : value;
  if (std::optional<Value> time = original.is_object() ? get_own(original, "__time__") : std::nullopt) {
    const double t = time->to_number();
    return Completion::normal(tagged(kDateTag, std::isnan(t) ? "null" : Value::number(t).to_string()));
  }
  if (original.is_heap_kind(HeapKind::Regex)) {
    const RegexRecord& re = *original.regex();
    return Completion::normal(tagged(kRegExpTag, "[" + json_quote(re.source) + "," + json_quote(re.flags) + "]"));
  }
  if (value.is_object() && !is_raw_json(value))
    if (std::optional<Value> escaped = with_marked_keys_escaped(value)) return Completion::normal(*escaped);
  if (value.is_undefined()) return Completion::normal(tagged(kUndefinedTag, "true"));
  if (value.is_number())
    if (std::optional<std::string_view> name = number_name(value.as_number()))
      return Completion::normal(tagged(kNumberTag, json_quote(*name)));
  return Completion::normal(value);
}

Value number_named(std::string_view name) {
  if (name == "NaN") return Value::number(std::nan(""));
  if (name == "Infinity") return Value::number(INFINITY);
  if (name == "-Infinity") return Value::number(-INFINITY);
  return Value::number(-0.0);
}

// The value a tag object stands for, when `j` is one.
std::optional<Value> tag_value(const base::JsonValue& j) {
  if (j.object.size() != 1) return std::nullopt;
  const auto& [key, payload] = j.object.front();
  if (key == kUndefinedTag) return Value();
  if (key == kNumberTag && payload.kind == base::JsonValue::Kind::String) return number_named(payload.string);
  if (key == kDateTag)
    return make_date_object(payload.kind == base::JsonValue::Kind::Number ? payload.number : std::nan(""));
  if (key == kRegExpTag && payload.kind == base::JsonValue::Kind::Array && payload.array.size() == 2 &&
      payload.array[0].kind == base::JsonValue::Kind::String && payload.array[1].kind == base::JsonValue::Kind::String) {
    Completion re = new_regex_value(payload.array[0].string, payload.array[1].string);
    return re.thrown ? Value() : re.value;
  }
  return std::nullopt;
}

// A tag object as its value; any other object keeps its members in order,
// one mark fewer on a marked key, and keys in the engine's namespace stay
// the script's own.
Value value_from_json(const base::JsonValue& json) {
  return json_tree_value(json, [](const base::JsonValue& j, const auto& convert) {
    if (std::optional<Value> tag = tag_value(j)) return *tag;
    Value object = Value::new_object();
    for (const base::JsonMember& m : j.object) {
      std::string_view key = m.first;
      if (marked(key)) key.remove_prefix(1);
      set_property(object, script_key(key), convert(m.second));
    }
    return object;
  });
}

}  // namespace

std::optional<std::string> write_message_text(const Value& message) {
  Vm* vm = current_vm();
  if (!vm) return json_stringify_value(message);
  StringifyOptions options;
  options.replacer = Value::new_native(message_replacer);
  Completion c = json_stringify_with_callbacks(vm, message, options);
  if (c.thrown || !c.value.is_str()) return std::nullopt;
  return std::string(c.value.str());
}

Value read_message_text(std::string_view text) {
  base::Result<base::JsonValue> parsed = base::parse_json(text);
  return parsed ? value_from_json(*parsed) : Value();
}

}  // namespace js
