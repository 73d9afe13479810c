// Property reads and writes from bytecode.
#include "member_access.h"

#include <cmath>

#include "base/utf8.h"
#include "js/builtins.h"
#include "js/bytecode.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

Completion nullish_property_error(const Value& object, std::string_view verb, std::string_view name) {
  std::string m = "Cannot ";
  m += verb;
  m += " properties of ";
  m += object.is_null() ? "null" : "undefined";
  m += " (";
  m += verb == "read" ? "reading" : "setting";
  m += " '";
  m += shown_key(name);
  m += "')";
  return Completion::thrown_value(error_from_string(std::move(m)));
}

// The entry whose key is `prefix` followed by `name`, compared in place.
const Value* find_prefixed(const Value& object, std::string_view prefix, std::string_view name) {
  if (!object.is_object()) return nullptr;
  for (const auto& [k, v] : object.props()->entries) {
    if (k.size() == prefix.size() + name.size() && std::string_view(k).starts_with(prefix) &&
        std::string_view(k).substr(prefix.size()) == name)
      return &v;
  }
  return nullptr;
}

// Finds an own value or an accessor along the chain; true when found.
bool lookup_with_accessors(Vm& vm, const Value& object, std::string_view name, Completion& out) {
  Value cur = object;
  for (int depth = 0; depth < 64; ++depth) {
    if (const Value* v = find_prefixed(cur, "", name == "__proto__" ? "__proto_override__" : name)) {
      out = Completion::normal(*v);
      return true;
    }
    if (const Value* g = find_prefixed(cur, "__get_", name)) {
      Value getter = *g;
      out = call_function(vm, getter, object, nullptr, 0);
      return true;
    }
    auto next = get_prototype(cur);
    if (!next) return false;
    cur = std::move(*next);
  }
  return false;
}

}  // namespace

int64_t array_index_of(const Value& key) {
  if (key.is_number()) {
    double d = key.as_number();
    if (d >= 0 && d < 4294967295.0 && std::floor(d) == d) return static_cast<int64_t>(d);
    return -1;
  }
  if (key.is_str()) {
    std::string_view s = key.str();
    if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return -1;
    int64_t n = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return -1;
      n = n * 10 + (c - '0');
    }
    return n < 4294967295LL ? n : -1;
  }
  return -1;
}

namespace {

std::optional<Value> global_binding(Vm& vm, std::string_view name) {
  auto it = vm.globals.find(name);
  if (it == vm.globals.end() || it->second.is_undefined()) return std::nullopt;
  return it->second;
}

// The value `constructor` reads when nothing else answers, by kind.
Value constructor_fallback(Vm& vm, const Value& o) {
  const char* binding = nullptr;
  switch (o.kind()) {
    case ValueKind::Number: binding = "Number"; break;
    case ValueKind::BigInt: binding = "BigInt"; break;
    case ValueKind::Symbol: binding = "Symbol"; break;
    case ValueKind::Str: binding = "String"; break;
    case ValueKind::Bool: binding = "Boolean"; break;
    case ValueKind::Array: binding = "Array"; break;
    case ValueKind::Object: {
      if (auto ctor = get_own(o, "__ctor__"); ctor && ctor->is_function()) {
        if (auto proto = get_own(*ctor, "prototype"); proto && proto->is_object()) {
          if (auto c = get_own(*proto, "constructor"); c && !c->is_undefined()) return *c;
        }
        return *ctor;
      }
      if (auto name = get_own(o, "__errname__"); name && name->is_str()) {
        return global_binding(vm, name->str()).value_or(Value());
      }
      if (has_own(o, "__primitive__")) return Value();
      binding = "Object";
      break;
    }
    default: return Value();
  }
  return global_binding(vm, binding).value_or(Value());
}

}  // namespace

Completion read_member(Vm& vm, const Value& object, std::string_view name) {
  if (object.is_nullish()) return nullish_property_error(object, "read", name);
  if (object.is_object()) {
    Completion found;
    if (lookup_with_accessors(vm, object, name, found)) {
      if (found.thrown || !found.value.is_undefined()) return found;
    }
  } else if (object.is_function()) {
    if (auto g = get_own(object, "__get_" + std::string(name)); g && is_callable(*g))
      return call_function(vm, *g, object, nullptr, 0);
  }
  // The general read: the built-in tables, then the fallbacks.
  Value r = get_member(object, name);
  if (name == "constructor") {
    if (r.is_undefined()) r = constructor_fallback(vm, object);
    return Completion::normal(std::move(r));
  }
  if (r.is_undefined()) r = get_own_slot(object, name).value_or(Value());
  if (!(object.is_object() && has_own(object, name))) {
    if (auto p = get_own_slot(object, name); p && is_callable(*p)) return Completion::normal(std::move(*p));
  }
  if (r.is_undefined() && object.is_object()) {
    if (auto chain = get_own(object, "__ctorchain__"); chain && chain->is_array()) {
      std::vector<Value> members = chain->array_data()->items;
      for (const Value& m : members) {
        if (!m.is_function() && !m.is_object()) continue;
        auto proto = get_own(m, "prototype");
        if (!proto || !proto->is_object()) continue;
        if (auto v = get_own(*proto, name); v && !v->is_undefined()) {
          r = *v;
          break;
        }
      }
    }
    if (r.is_undefined()) {
      if (auto g = vm.globals.find("globalThis");
          g != vm.globals.end() && g->second.is_object() && g->second.props() == object.props())
        r = global_binding(vm, name).value_or(Value());
    }
  }
  return Completion::normal(std::move(r));
}

Completion write_member(Vm& vm, const Value& object, std::string_view name, const Value& v) {
  if (object.is_nullish()) return nullish_property_error(object, "set", name);
  if (object.is_object()) {
    if (!has_own(object, name)) {
      Value cur = object;
      for (int depth = 0; depth < 64; ++depth) {
        if (const Value* s = find_prefixed(cur, "__set_", name)) {
          Value setter = *s;
          Completion r = call_function(vm, setter, object, &v, 1);
          if (r.thrown) return r;
          return Completion::normal(v);
        }
        if (depth > 0 && has_own(cur, name)) break;
        auto next = get_prototype(cur);
        if (!next) break;
        cur = std::move(*next);
      }
    }
    if (find_prefixed(object, "__nonwritable_", name)) return Completion::normal(v);
    set_property(object, name, v);
    return Completion::normal(v);
  }
  if (object.is_function()) {
    set_property(object, name, v);
    return Completion::normal(v);
  }
  if (object.is_array() && name == "length") {
    double n = v.to_number();
    auto& items = object.array_data()->items;
    // Arrays are dense: growing by more than 2^24 elements at once is refused
    // rather than allocated.
    if (n >= 0 && n <= static_cast<double>(items.size() + (size_t{1} << 24)) && std::floor(n) == n) {
      std::vector<Value> removed;
      if (static_cast<size_t>(n) < items.size()) {
        removed.assign(std::make_move_iterator(items.begin() + static_cast<std::ptrdiff_t>(n)),
                       std::make_move_iterator(items.end()));
      }
      items.resize(static_cast<size_t>(n));
      return Completion::normal(v);
    }
    return throw_error("Invalid array length");
  }
  return Completion::normal(v);  // other refused writes are silent
}

Completion read_index(Vm& vm, const Value& object, const Value& key) {
  if (object.is_nullish()) return nullish_property_error(object, "read", to_property_key(key));
  if (object.is_array()) {
    int64_t i = array_index_of(key);
    if (i >= 0) {
      const auto& items = object.array_data()->items;
      return Completion::normal(static_cast<size_t>(i) < items.size() ? items[static_cast<size_t>(i)] : Value());
    }
  }
  if (object.is_str()) {
    int64_t i = array_index_of(key);
    if (i >= 0) return Completion::normal(get_index(object, key));
  }
  return read_member(vm, object, script_property_key(key));
}

Completion write_index(Vm& vm, const Value& object, const Value& key, const Value& v) {
  if (object.is_nullish()) return nullish_property_error(object, "set", to_property_key(key));
  if (object.is_array()) {
    int64_t i = array_index_of(key);
    if (i >= 0) {
      ArrayData& list = *object.array_data();
      auto& items = list.items;
      auto at = static_cast<size_t>(i);
      if (at > items.size() + (size_t{1} << 24)) return throw_error("Invalid array length");
      Value old;  // released once the borrow has ended
      WriteBorrow writing(list.borrow);
      // Arrays are dense: a write past the end fills the gap with undefined,
      // bounded so a single write cannot allocate without limit.
      if (at >= items.size()) items.resize(at + 1);
      old = std::move(items[at]);
      items[at] = v;
      return Completion::normal(v);
    }
  }
  return write_member(vm, object, script_property_key(key), v);
}

Completion delete_member(const Value& object, std::string_view name) {
  if (object.is_nullish()) return nullish_property_error(object, "read", name);
  if (object.is_object() && has_own(object, "__noconf_" + std::string(name) + "__"))
    return Completion::normal(Value::boolean(false));
  delete_property(object, name);
  return Completion::normal(Value::boolean(true));
}

Completion has_property(const Value& key, const Value& object) {
  if (object.is_array()) {
    int64_t i = array_index_of(key);
    if (i >= 0) return Completion::normal(Value::boolean(static_cast<size_t>(i) < object.array_data()->items.size()));
    std::string k = script_property_key(key);
    return Completion::normal(Value::boolean(k == "length" || !get_member(object, k).is_undefined()));
  }
  if (object.is_object() || object.is_function()) {
    std::string k = script_property_key(key);
    bool found = get_own_slot(object, k).has_value() || get_own_slot(object, "__get_" + k).has_value();
    if (!found && object.is_function()) found = !get_member(object, k).is_undefined();
    return Completion::normal(Value::boolean(found));
  }
  if (object.is_heap() && !object.is_str() && !object.is_heap_kind(HeapKind::Symbol) &&
      !object.is_heap_kind(HeapKind::BigInt))
    return Completion::normal(Value::boolean(!get_member(object, to_property_key(key)).is_undefined()));
  return throw_error("TypeError: Cannot use 'in' operator to search for '" + to_property_key(key) + "' in " +
                     object.to_string());
}

Completion instance_of(const Value& v, const Value& ctor) {
  if (!is_callable(ctor)) return throw_error("TypeError: Right-hand side of 'instanceof' is not callable");
  if (ctor.is_object()) {
    if (auto cls = get_own(ctor, "__errctor__")) {
      if (auto name = get_own(v, "__errname__")) {
        std::string want = cls->to_string(), have = name->to_string();
        return Completion::normal(Value::boolean(want == "Error" || want == have));
      }
    }
    if (auto brand = get_own(ctor, "__brand__")) {
      if (brand->to_string() == "Array") return Completion::normal(Value::boolean(v.is_array()));
      if (brand->to_string() == "Object")
        return Completion::normal(Value::boolean(v.is_object() || v.is_array() || v.is_function()));
      if (brand->to_string() == "Function") return Completion::normal(Value::boolean(is_callable(v)));
    }
    return Completion::normal(Value::boolean(false));
  }
  if (!ctor.is_function() || !v.is_object()) return Completion::normal(Value::boolean(false));
  auto proto = get_own(ctor, "prototype");
  if (!proto || !proto->is_object()) return Completion::normal(Value::boolean(false));
  Value cur = v;
  for (int depth = 0; depth < 64; ++depth) {
    auto next = get_prototype(cur);
    if (!next) break;
    if (strict_equals(*next, *proto)) return Completion::normal(Value::boolean(true));
    cur = std::move(*next);
  }
  return Completion::normal(Value::boolean(false));
}

}  // namespace js
