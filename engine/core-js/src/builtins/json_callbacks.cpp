// JSON.parse and JSON.stringify as intrinsics: the argument rules, the
// reviver walk, the replacer's allow-list and the indentation text
// (ECMA-262 §25.5.1, §25.5.2).
#include <algorithm>
#include <bit>
#include <cmath>

#include "base/utf8.h"
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "js/json.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr size_t kMaxIndent = 10;

// A value the reviver walks into (an Array, or an Object that is not callable).
bool is_walked(const Value& v) { return v.is_array() || (v.is_object() && !is_callable(v)); }

// A revived member goes back as CreateDataProperty; undefined deletes it
// (ECMA-262 §25.5.1.1 InternalizeJSONProperty). A refused definition or
// deletion is passed over; a trap that throws is heard.
Completion store_revived(const Value& holder, const std::string& key, Value v) {
  if (holder.is_array() && v.is_undefined()) {
    ArrayData& list = *holder.array_data();
    int64_t i = array_index_of_key(key);
    if (i < 0 || static_cast<size_t>(i) >= list.items.size()) return Completion::normal(Value());
    Value old;  // released once the borrow has ended
    WriteBorrow writing(list.borrow);
    old = std::move(list.items[static_cast<size_t>(i)]);
    list.items[static_cast<size_t>(i)] = Value();
    return Completion::normal(Value());
  }
  if (v.is_undefined()) return delete_member(holder, key);
  GivenDescriptor d;
  d.value = std::move(v);
  d.writable = d.enumerable = d.configurable = true;
  return define_own_property(holder, key, d, false);
}

// holder[key] for a key as stored, as script reads it (a hole of an Array
// reads along its prototype chain).
Completion read_child(Vm& vm, const Value& holder, const std::string& key) {
  if (holder.is_array()) {
    const std::vector<Value>& items = holder.array_data()->items;
    int64_t i = array_index_of_key(key);
    if (i >= 0 && static_cast<size_t>(i) < items.size() && !items[static_cast<size_t>(i)].is_undefined())
      return Completion::normal(items[static_cast<size_t>(i)]);
    return read_index(vm, holder, Value::from_str(key));
  }
  return read_member(vm, holder, key);
}

// The indentation text of the third argument.
Completion indent_of(Vm& vm, const Value& space_arg, std::string& indent) {
  Value space = space_arg;
  if (space.is_object()) {
    if (auto p = get_own(space, "__primitive__"); p && (p->is_number() || p->is_str())) {
      Completion c = p->is_str() ? coerce_to_string(vm, space) : to_primitive(vm, space, "number");
      if (c.thrown) return c;
      space = p->is_str() ? std::move(c.value) : Value::number(c.value.to_number());
    }
  }
  if (space.is_number()) {
    double n = std::trunc(space.as_number());
    if (n >= 1) indent.assign(static_cast<size_t>(std::min(n, static_cast<double>(kMaxIndent))), ' ');
  } else if (space.is_str()) {
    std::string_view s = space.str();
    size_t pos = 0;
    for (size_t count = 0; count < kMaxIndent && pos < s.size(); ++count) base::utf8_next(s, pos);
    indent.assign(s.substr(0, pos));
  }
  return Completion::normal(Value());
}

// The allow-list of an Array replacer: strings, numbers and their wrappers,
// in order, without repeats.
Completion replacer_keys(Vm& vm, const Value& list, std::vector<std::string>& keys) {
  size_t length = 0;
  if (Completion c = length_of_array_like(vm, list, length); c.thrown) return c;
  std::vector<Value> items;
  for (size_t i = 0; i < length; ++i) {
    Completion item = read_index(vm, list, Value::number(static_cast<double>(i)));
    if (item.thrown) return item;
    items.push_back(std::move(item.value));
  }
  for (Value item : items) {
    if (item.is_object()) {
      auto p = get_own(item, "__primitive__");
      if (!p || !(p->is_str() || p->is_number())) continue;
      Completion text = coerce_to_string(vm, item);
      if (text.thrown) return text;
      item = std::move(text.value);
    }
    if (!item.is_str() && !item.is_number()) continue;
    std::string key = script_key(item.to_string());
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(std::move(key));
  }
  return Completion::normal(Value());
}

}  // namespace

namespace {

// SameValue of a value and the one its source record was made for.
bool same_as_parsed(const Value& v, const Value& parsed) {
  if (v.is_number() && parsed.is_number())
    return std::bit_cast<uint64_t>(v.as_number()) == std::bit_cast<uint64_t>(parsed.as_number());
  return strict_equals(v, parsed);
}

// The record of a member of a container record, or none.
const JsonSourceNode* member_source(const JsonSourceNode* node, bool is_array, const std::string& key) {
  if (!node) return nullptr;
  if (is_array) {
    int64_t i = array_index_of_key(key);
    return i >= 0 && static_cast<size_t>(i) < node->children.size() ? &node->children[static_cast<size_t>(i)] : nullptr;
  }
  for (size_t i = 0; i < node->keys.size() && i < node->children.size(); ++i)
    if (node->keys[i] == key) return &node->children[i];
  return nullptr;
}

// Lets go of a record tree level by level, without recursion.
void release_sources(JsonSourceNode& root) {
  std::vector<JsonSourceNode> work = std::move(root.children);
  while (!work.empty()) {
    JsonSourceNode node = std::move(work.back());
    work.pop_back();
    for (JsonSourceNode& child : node.children) work.push_back(std::move(child));
  }
}

}  // namespace

Completion json_parse_revive(Vm& vm, const Value& value, const Value& reviver, const JsonSourceNode* sources) {
  // One frame per walked value still open: its holder and key, the value,
  // its source record while it is still the parsed value, and the keys of
  // its members that are still to be revived.
  // An array's members are its indexes below the length read when it was
  // entered; an object's, its enumerable own keys at that moment.
  struct Frame {
    Value holder;
    std::string key;
    Value value;
    const JsonSourceNode* source = nullptr;
    std::vector<std::string> keys;
    size_t next = 0, length = 0;
    bool expanded = false, is_array = false;
  };
  std::vector<Frame> stack;
  if (sources && !same_as_parsed(value, sources->value)) sources = nullptr;
  stack.push_back({Value::object_from_plain_pairs({{"", value}}), "", value, sources, {}, 0, 0, false, false});
  for (;;) {
    Frame& f = stack.back();
    if (!f.expanded && is_walked(f.value)) {
      f.expanded = true;
      if (Completion c = is_array_seen_through(f.value, f.is_array); c.thrown) return c;
      if (f.is_array) {
        if (Completion c = length_of_array_like(vm, f.value, f.length); c.thrown) return c;
      } else {
        if (Completion c = enumerable_own_keys_of(f.value, f.keys); c.thrown) return c;
        f.length = f.keys.size();
      }
    }
    if (f.next < f.length) {
      std::string key = f.is_array ? std::to_string(f.next) : f.keys[f.next];
      Value holder = f.value;
      const JsonSourceNode* source = member_source(f.source, f.is_array, key);
      Completion child = read_child(vm, holder, key);
      if (child.thrown) return child;
      if (source && !same_as_parsed(child.value, source->value)) source = nullptr;
      if (stack.size() > kJsonMaxDepth) return throw_error("RangeError: JSON nesting too deep");
      stack.push_back({std::move(holder), std::move(key), std::move(child.value), source, {}, 0, 0, false, false});
      continue;
    }
    Value context = Value::new_object();
    if (f.source && !is_walked(f.value)) set_property(context, "source", Value::from_str(f.source->source));
    Value args[3] = {Value::from_str(shown_key(f.key)), f.value, std::move(context)};
    Completion r = call_function(vm, reviver, f.holder, args, 3);
    if (r.thrown || stack.size() == 1) return r;
    std::string key = std::move(f.key);
    stack.pop_back();
    Frame& parent = stack.back();
    Value holder = parent.value;
    ++parent.next;
    if (Completion c = store_revived(holder, key, std::move(r.value)); c.thrown) return c;
  }
}

Completion json_parse_intrinsic(Vm& vm, const Value* args, size_t argc) {
  if (arg_at(args, argc, 0).is_heap_kind(HeapKind::Symbol))
    return throw_error("TypeError: Cannot convert a Symbol value to a string");
  Completion text = coerce_to_string(vm, arg_at(args, argc, 0));
  if (text.thrown) return text;
  bool revive = argc > 1 && is_callable(args[1]);
  JsonSourceNode sources;
  Completion parsed = json_parse(text.value.str(), revive ? &sources : nullptr);
  if (parsed.thrown || !revive) return parsed;
  Completion r = json_parse_revive(vm, parsed.value, args[1], &sources);
  release_sources(sources);
  return r;
}

Completion json_stringify_intrinsic(Vm& vm, const Value* args, size_t argc) {
  StringifyOptions options;
  const Value& replacer = arg_at(args, argc, 1);
  if (is_callable(replacer)) options.replacer = replacer;
  else if (replacer.is_object() || replacer.is_array()) {
    bool is_array = false;
    if (Completion c = is_array_seen_through(replacer, is_array); c.thrown) return c;
    if (is_array) {
      Completion c = replacer_keys(vm, replacer, options.keys.emplace());
      if (c.thrown) return c;
    }
  }
  if (argc > 2) {
    Completion c = indent_of(vm, args[2], options.indent);
    if (c.thrown) return c;
  }
  return json_stringify_with_callbacks(&vm, arg_at(args, argc, 0), options);
}

}  // namespace js
