// WeakMap, WeakSet, WeakRef and FinalizationRegistry. Values are counted and
// there is no tracing collector, so nothing here is weak: the collections
// hold their keys strongly in a hidden Array until script deletes them or the
// collection goes. What is settled is which values may be keys, how keys
// compare and the objects' shapes.
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

// The hidden list of `self` found by the member read, when it is an Array.
std::optional<Value> hidden_list(const Value& self, std::string_view key) {
  Value list = get_member(self, key);
  if (!list.is_array()) return std::nullopt;
  return list;
}

// The first Array entry whose element 0 is the same key.
std::optional<size_t> find_entry(const ArrayData& entries, const Value& key) {
  ReadBorrow reading(entries.borrow);
  for (size_t i = 0; i < entries.items.size(); ++i) {
    const Value& e = entries.items[i];
    if (!e.is_array()) continue;
    const ArrayData& pair = *e.array_data();
    ReadBorrow reading_pair(pair.borrow);
    if (!pair.items.empty() && weak_key_same(pair.items[0], key)) return i;
  }
  return std::nullopt;
}

std::optional<size_t> find_member(const ArrayData& members, const Value& key) {
  ReadBorrow reading(members.borrow);
  for (size_t i = 0; i < members.items.size(); ++i)
    if (weak_key_same(members.items[i], key)) return i;
  return std::nullopt;
}

Value entry_value(const Value& entry) {
  const ArrayData& pair = *entry.array_data();
  ReadBorrow reading(pair.borrow);
  return pair.items.size() > 1 ? pair.items[1] : Value();
}

Completion weak_map_set(const Value& self, const Value* args, size_t argc) {
  const Value& key = arg_at(args, argc, 0);
  if (!is_weak_key(key)) return Completion::thrown_value(weak_key_error("weak map"));
  std::optional<Value> list = hidden_list(self, "__weakmapdata__");
  if (!list) return Completion::normal(self);
  ArrayData& entries = *list->array_data();
  const Value& value = arg_at(args, argc, 1);
  if (std::optional<size_t> at = find_entry(entries, key)) {
    Value entry = entries.items[*at];
    ArrayData& pair = *entry.array_data();
    Value old;  // released once the borrow has ended
    WriteBorrow writing(pair.borrow);
    if (pair.items.size() < 2) pair.items.resize(2);  // a hand-made short entry gets its value slot
    old = std::exchange(pair.items[1], value);
    return Completion::normal(self);
  }
  Value entry = Value::new_array({key, value});
  WriteBorrow writing(entries.borrow);
  entries.items.push_back(std::move(entry));
  return Completion::normal(self);
}

Completion weak_map_get(const Value& self, const Value* args, size_t argc) {
  std::optional<Value> list = hidden_list(self, "__weakmapdata__");
  if (!list) return Completion::normal(Value());
  ArrayData& entries = *list->array_data();
  std::optional<size_t> at = find_entry(entries, arg_at(args, argc, 0));
  if (!at) return Completion::normal(Value());
  Value entry = entries.items[*at];
  return Completion::normal(entry_value(entry));
}

Completion weak_map_has(const Value& self, const Value* args, size_t argc) {
  std::optional<Value> list = hidden_list(self, "__weakmapdata__");
  return Completion::normal(Value::boolean(list && find_entry(*list->array_data(), arg_at(args, argc, 0))));
}

Completion weak_map_delete(const Value& self, const Value* args, size_t argc) {
  std::optional<Value> list = hidden_list(self, "__weakmapdata__");
  if (!list) return Completion::normal(Value::boolean(false));
  return Completion::normal(Value::boolean(weak_map_remove_key(*list->array_data(), arg_at(args, argc, 0)) > 0));
}

Completion weak_set_add(const Value& self, const Value* args, size_t argc) {
  const Value& key = arg_at(args, argc, 0);
  if (!is_weak_key(key)) return Completion::thrown_value(weak_key_error("weak set"));
  std::optional<Value> list = hidden_list(self, "__weaksetdata__");
  if (!list) return Completion::normal(self);
  ArrayData& members = *list->array_data();
  if (find_member(members, key)) return Completion::normal(self);
  WriteBorrow writing(members.borrow);
  members.items.push_back(key);
  return Completion::normal(self);
}

Completion weak_set_has(const Value& self, const Value* args, size_t argc) {
  std::optional<Value> list = hidden_list(self, "__weaksetdata__");
  return Completion::normal(Value::boolean(list && find_member(*list->array_data(), arg_at(args, argc, 0))));
}

Completion weak_set_delete(const Value& self, const Value* args, size_t argc) {
  std::optional<Value> list = hidden_list(self, "__weaksetdata__");
  if (!list) return Completion::normal(Value::boolean(false));
  return Completion::normal(Value::boolean(weak_set_remove_key(*list->array_data(), arg_at(args, argc, 0)) > 0));
}

Completion weak_map_construct(const Value&, const Value* args, size_t argc) {
  std::vector<Value> entries;
  const Value& initial = arg_at(args, argc, 0);
  if (initial.is_array()) {
    std::vector<Value> items = initial.array_data()->items;
    for (const Value& item : items) {
      if (!item.is_array()) continue;
      std::vector<Value> pair = item.array_data()->items;
      Value key = pair.empty() ? Value() : pair[0];
      Value value = pair.size() > 1 ? pair[1] : Value();
      if (!is_weak_key(key)) return Completion::thrown_value(weak_key_error("weak map"));
      entries.push_back(Value::new_array({std::move(key), std::move(value)}));
    }
  }
  return Completion::normal(Value::object_from_plain_pairs({{"__weakmapdata__", Value::new_array(std::move(entries))},
                                                            {"set", shared_native(weak_map_set)},
                                                            {"get", shared_native(weak_map_get)},
                                                            {"has", shared_native(weak_map_has)},
                                                            {"delete", shared_native(weak_map_delete)}}));
}

Completion weak_set_construct(const Value&, const Value* args, size_t argc) {
  std::vector<Value> members;
  const Value& initial = arg_at(args, argc, 0);
  if (initial.is_array()) {
    members = initial.array_data()->items;
    for (const Value& m : members)
      if (!is_weak_key(m)) return Completion::thrown_value(weak_key_error("weak set"));
  }
  return Completion::normal(Value::object_from_plain_pairs({{"__weaksetdata__", Value::new_array(std::move(members))},
                                                            {"add", shared_native(weak_set_add)},
                                                            {"has", shared_native(weak_set_has)},
                                                            {"delete", shared_native(weak_set_delete)}}));
}

Completion weak_ref_deref(const Value& self, const Value*, size_t) {
  if (!self.is_object()) return Completion::normal(Value());
  return Completion::normal(get_own(self, "__weakref__").value_or(Value()));
}

Completion weak_ref_construct(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::object_from_plain_pairs(
      {{"__weakref__", arg_at(args, argc, 0)}, {"deref", shared_native(weak_ref_deref)}}));
}

Completion finalization_unregister(const Value&, const Value*, size_t) { return Completion::normal(Value::boolean(false)); }

Completion finalization_registry_construct(const Value&, const Value*, size_t) {
  return Completion::normal(Value::object_from_plain_pairs(
      {{"register", shared_native(noop_native)}, {"unregister", shared_native(finalization_unregister)}}));
}

// Removes, in place and in order, the elements `same` picks; each removed
// value is released once, after the list is whole again.
template <class Pick>
size_t remove_elements_if(ArrayData& list, Pick same) {
  std::vector<Value> removed;
  {
    WriteBorrow writing(list.borrow);
    size_t kept = 0;
    for (size_t i = 0; i < list.items.size(); ++i) {
      Value& v = list.items[i];
      if (same(v)) removed.push_back(std::move(v));
      else if (kept++ != i) list.items[kept - 1] = std::move(v);
    }
    list.items.erase(list.items.begin() + static_cast<std::ptrdiff_t>(kept), list.items.end());
  }
  return removed.size();
}

Value weak_constructor_object(NativeFn construct, std::string_view brand) {
  std::vector<std::pair<std::string, Value>> pairs{{"__construct__", Value::new_native(construct)}};
  if (!brand.empty()) pairs.emplace_back("__brand__", Value::from_str(brand));
  return Value::object_from_plain_pairs(std::move(pairs));
}

}  // namespace

bool is_weak_key(const Value& v) {
  switch (v.kind()) {
    case ValueKind::Regex:
    case ValueKind::Function:
    case ValueKind::Array:
    case ValueKind::Object:
    case ValueKind::Dom: return true;
    default: return false;
  }
}

bool weak_key_same(const Value& a, const Value& b) {
  if (!is_weak_key(a) || a.kind() != b.kind()) return false;
  if (a.is_function()) return a.fn_def() == b.fn_def() && a.fn_env() == b.fn_env();
  // The shared payload record; for a DOM wrapper its node (wrappers are made
  // afresh on every read).
  if (a.is_heap_kind(HeapKind::Dom)) return a.dom_node() == b.dom_node() && a.is_window() == b.is_window();
  return a.cell()->a == b.cell()->a;
}

Value weak_key_error(std::string_view what) {
  Value message = Value::from_string("Invalid value used as " + std::string(what) + " key");
  return new_error_object("TypeError", &message, 1);
}

size_t weak_map_remove_key(ArrayData& entries, const Value& key) {
  return remove_elements_if(entries, [&](const Value& e) {
    if (!e.is_array()) return false;
    const ArrayData& pair = *e.array_data();
    return !pair.items.empty() && weak_key_same(pair.items[0], key);
  });
}

size_t weak_set_remove_key(ArrayData& members, const Value& key) {
  return remove_elements_if(members, [&](const Value& m) { return weak_key_same(m, key); });
}

Value weak_collection_constructor(std::string_view name) {
  if (name == "WeakMap") return weak_constructor_object(weak_map_construct, "WeakMap");
  return weak_constructor_object(weak_set_construct, "WeakSet");
}

void install_weak_collections(GlobalBindings& globals) {
  globals["WeakMap"] = weak_collection_constructor("WeakMap");
  globals["WeakSet"] = weak_collection_constructor("WeakSet");
  globals["WeakRef"] = weak_constructor_object(weak_ref_construct, "");
  globals["FinalizationRegistry"] = weak_constructor_object(finalization_registry_construct, "");
}

}  // namespace js
