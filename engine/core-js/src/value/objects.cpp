// Property lists: lookup, write, delete and the prototype chain.
#include "js/object.h"

#include "js/bytecode.h"

namespace js {

namespace {

std::string_view stored_key(std::string_view key) {
  return key == "__proto__" ? std::string_view("__proto_override__") : key;
}

// A new entry at the end, with the bookkeeping its key asks for.
void append_entry(PropList& p, std::string_view key, Value v) {
  if (is_accessor_or_proxy_key(key)) {
    bump_ic_epoch();
    register_accessor_list(&p);
  }
  if (is_write_mark_key(key)) p.write_marks = true;
  p.entries.emplace_back(std::string(key), std::move(v));
}

}  // namespace

Value* own_props_slot(const Value& v) {
  if (v.is_function()) return &v.fn_def()->props;
  if (v.is_heap_kind(HeapKind::Regex)) return &v.regex()->props;
  return nullptr;
}

const Value& own_props_made(const Value& v) {
  Value* slot = own_props_slot(v);
  if (!slot->is_object()) *slot = Value::new_object();
  return *slot;
}

std::optional<size_t> find_own_property(const PropList& props, std::string_view key) {
  if (!props.entries.may_hold(key)) return std::nullopt;
  ReadBorrow reading(props.borrow);
  if (props.entries.indexed()) return props.entries.find(key);
  for (size_t i = 0; i < props.entries.size(); ++i) {
    if (same_key(props.entries[i].first, key)) return i;
  }
  return std::nullopt;
}

std::optional<Value> get_own(const Value& object, std::string_view key) {
  if (!object.is_object()) {
    const Value* props = own_props_slot(object);
    if (!props || !props->is_object()) return std::nullopt;
    return get_own(*props, key);
  }
  const PropList& p = *object.props();
  auto at = find_own_property(p, stored_key(key));
  if (!at) return std::nullopt;
  ReadBorrow reading(p.borrow);
  return p.entries[*at].second;
}

bool has_own(const Value& object, std::string_view key) { return get_own(object, key).has_value(); }

void set_property(const Value& object, std::string_view key, Value v) {
  if (!object.is_object()) {
    if (own_props_slot(object)) set_property(own_props_made(object), key, std::move(v));
    return;
  }
  PropList& p = *object.props();
  key = stored_key(key);
  Value old;  // released once the borrow has ended
  auto at = find_own_property(p, key);
  WriteBorrow writing(p.borrow);
  if (at) {
    old = std::move(p.entries[*at].second);
    p.entries[*at].second = std::move(v);
    return;
  }
  append_entry(p, key, std::move(v));
}

void append_property(const Value& object, std::string_view key, Value v) {
  if (!object.is_object()) return;
  PropList& p = *object.props();
  WriteBorrow writing(p.borrow);
  append_entry(p, key, std::move(v));
}

void set_property_str(const Value& object, std::string_view key, Value v) { set_property(object, key, std::move(v)); }

void set_property_rc(const Value& object, Rc<StrData> key, Value v) {
  set_property(object, key->text, std::move(v));
}

void replace_entry(const Value& object, size_t at, std::string_view key, Value v) {
  if (!object.is_object()) return;
  PropList& p = *object.props();
  if (at >= p.entries.size()) return;
  Value old;  // released once the borrow has ended
  {
    WriteBorrow writing(p.borrow);
    old = std::move(p.entries[at].second);
    p.entries.replace(at, {std::string(key), std::move(v)});
  }
  // The position now holds another key: every cached position is stale.
  bump_ic_epoch();
  if (is_accessor_or_proxy_key(key)) register_accessor_list(&p);
  if (is_write_mark_key(key)) p.write_marks = true;
}

bool delete_property(const Value& object, std::string_view key) {
  if (!object.is_object()) {
    const Value* props = own_props_slot(object);
    if (!props || !props->is_object()) return true;
    return delete_property(*props, key);
  }
  PropList& p = *object.props();
  auto at = find_own_property(p, stored_key(key));
  if (!at) return true;
  Value old;  // released once the borrow has ended
  WriteBorrow writing(p.borrow);
  old = std::move(p.entries[*at].second);
  p.entries.erase(p.entries.begin() + static_cast<std::ptrdiff_t>(*at));
  // Later entries moved up: every cached position on the thread is stale.
  bump_ic_epoch();
  return true;
}

std::optional<Value> array_extra_prop_get(const Value& array, std::string_view name) {
  if (!array.is_array()) return std::nullopt;
  const Value& named = array.array_data()->named;
  return named.is_object() ? get_own(named, name) : std::nullopt;
}

void array_extra_prop_set(const Value& array, std::string_view name, Value v) {
  if (!array.is_array()) return;
  ArrayData& data = *array.array_data();
  if (!data.named.is_object()) {
    data.named = Value::new_object();
    list_array_with_named_props(data);
  }
  Value named = data.named;  // the write may release the array's last other holder
  set_property(named, name, std::move(v));
}

int64_t array_index_of_key(std::string_view s) {
  if (s.empty() || s.size() > 10 || (s.size() > 1 && s[0] == '0')) return -1;
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n < 4294967295LL ? n : -1;
}

int64_t element_index_of_text(const Value& key) { return key.is_str() ? array_index_of_key(key.str()) : -1; }

bool is_public_key(std::string_view key) {
  // Every engine key starts with "__" or "@@".
  if (key.size() < 2 || (key[0] != '_' && key[0] != '@')) return true;
  if (key.size() >= 5 && key.starts_with("__") && key.ends_with("__")) return false;
  // The slots of binary data (a buffer's counted handle, a view's kind), a
  // WebGL context's id, a promise's brand and a body's record and parts are
  // named without the closing "__" and stay out of listings and copies too.
  for (std::string_view slot : {"__bytes_id", "__ta", "__dv", "__glid", "__promise", "__body_bytes", "__has_body",
                                "__body_stream", "__headers_list"})
    if (key == slot) return false;
  // WebCodecs objects keep their state in "__wc_" and "__cfg_" slots,
  // IndexedDB handles the names they stand for in "__idb_" slots.
  for (std::string_view prefix :
       {"__get_", "__set_", "__enum_", "__nonenum_", "__nonwritable_", "__proxy_", "__wc_", "__cfg_", "__idb_", "@@"})
    if (key.starts_with(prefix)) return false;
  return true;
}

bool is_public_key_value(const Value& key) {
  std::string text = key.to_string();
  return text.size() < 2 || !text.starts_with("__");
}

bool is_reserved_key(std::string_view key) {
  if (!is_public_key(key)) return true;
  if (!key.empty() && key[0] == kScriptKeyMark) return true;
  for (std::string_view engine_read : {"__promise", "__ta"})
    if (key == engine_read) return true;
  return false;
}

std::string script_key(std::string_view key) {
  if (!is_reserved_key(key)) return std::string(key);
  std::string out(1, kScriptKeyMark);
  out += key;
  return out;
}

std::string script_accessor_key(std::string_view key) {
  if (!(key.starts_with("__get_") || key.starts_with("__set_"))) return script_key(key);
  return std::string(key.substr(0, 6)) + script_key(key.substr(6));
}

std::string stored_accessor_key(const Value& key) {
  if (key.is_heap_kind(HeapKind::Symbol)) return std::string(key.str());
  return script_accessor_key(to_property_key(key));
}

std::string script_property_key(const Value& key) {
  std::string k = to_property_key(key);
  if (key.is_heap_kind(HeapKind::Symbol)) return k;
  return script_key(k);
}

std::string_view shown_key(std::string_view stored) {
  if (!stored.empty() && stored[0] == kScriptKeyMark) stored.remove_prefix(1);
  return stored;
}

Value function_prototype(const Value& fn) {
  if (auto p = get_own(fn, "prototype")) return *p;
  Value proto = Value::new_object();
  // A constructor's fresh prototype names it back, non-enumerable
  // (ECMA-262 §10.2.5 MakeConstructor); a generator's prototype does not.
  if (fn.is_function() && !fn.fn_def()->is_generator) {
    set_property(proto, "constructor", fn);
    set_property(proto, "__nonenum_constructor", Value::boolean(true));
  }
  set_property(fn, "prototype", proto);
  // Writable, neither enumerable nor configurable (ECMA-262 §10.2.5 MakeConstructor).
  set_property(fn, "__nonenum_prototype", Value::boolean(true));
  set_property(fn, "__noconf_prototype__", Value::boolean(true));
  return proto;
}

namespace {

// Whether a class's chain of heritage ("__staticbase__", at most 64 links)
// ends at the Array constructor.
bool extends_array(const Value& ctor) {
  Value level = ctor;
  for (int depth = 0; depth < 64 && level.is_function(); ++depth) {
    if (!level.fn_def()->props.is_object()) return false;
    std::optional<Value> base = get_own(level, "__staticbase__");
    // A function given its prototype by setPrototypeOf is no derived class:
    // `new` of it makes an ordinary object.
    if (!base || has_own(level, "__proto_set__")) return false;
    if (base->is_object()) return has_own(*base, "__intrinsic_array__");
    level = std::move(*base);
  }
  return false;
}

}  // namespace

Value object_for_constructor(const Value& ctor) {
  if (ctor.is_function()) {
    // ECMA-262 §10.1.13 OrdinaryCreateFromConstructor: the prototype is
    // read once, now; a later write to the constructor's "prototype" does
    // not move objects made before it.
    function_prototype(ctor);
    const Value* proto = constructed_prototype_slot(ctor);
    // A subclass of Array makes an Array exotic object (ECMA-262 §10.4.2.2
    // ArrayCreate with the subclass's prototype); `super(...)` fills it.
    if (extends_array(ctor)) [[unlikely]] {
      Value array = Value::new_array({});
      if (proto) array_extra_prop_set(array, "__proto_override__", *proto);
      return array;
    }
    if (proto) return Value::object_from_pairs({{"__protolink__", *proto}});
    // A "prototype" that is a function or an array links as well: any
    // object may be a prototype.
    if (std::optional<Value> other = get_own(ctor, "prototype"); other && (other->is_function() || other->is_array()))
      return Value::object_from_pairs({{"__protolink__", *other}});
  }
  return Value::new_object();
}

const Value* prototype_slot(const Value& v) {
  if (!v.is_object()) [[unlikely]] {
    // An array given a prototype of its own (an instance of a subclass of
    // Array) keeps it among its named properties.
    if (!v.is_array() || !v.array_data()->named.is_object()) return nullptr;
    const PropList& named = *v.array_data()->named.props();
    if (!named.entries.may_hold("__proto_override__")) return nullptr;
    ReadBorrow reading(named.borrow);
    auto at = find_own_property(named, "__proto_override__");
    if (!at || !named.entries[*at].second.is_object()) return nullptr;
    return &named.entries[*at].second;
  }
  // One pass finds both slots: the first entry of each key counts.
  const Value* override_slot = nullptr;
  const Value* link = nullptr;
  {
    const PropList& p = *v.props();
    // A list that never took either slot links to nothing of its own.
    if (!p.entries.may_hold_prototype_slots()) return nullptr;
    ReadBorrow reading(p.borrow);
    // Without an override the link is the one fixed at construction, which
    // objects made by `new` hold first.
    if (!p.entries.may_hold("__proto_override__")) {
      if (!p.entries.may_hold("__protolink__")) return nullptr;
      if (!p.entries.empty() && same_key(p.entries[0].first, "__protolink__"))
        return p.entries[0].second.is_object() ? &p.entries[0].second : nullptr;
    }
    for (const auto& [k, value] : p.entries) {
      if (!override_slot && same_key(k, "__proto_override__")) override_slot = &value;
      else if (!link && same_key(k, "__protolink__")) link = &value;
    }
  }
  if (override_slot && override_slot->is_object()) return override_slot;
  // A prototype set to null cuts the chain, whatever `new` linked.
  if (override_slot && override_slot->is_null()) return nullptr;
  return link && link->is_object() ? link : nullptr;
}

std::optional<Value> function_or_array_prototype(const Value& object) {
  if (!object.is_object()) return std::nullopt;
  const PropList& p = *object.props();
  if (!p.entries.may_hold_prototype_slots()) return std::nullopt;
  std::optional<Value> slot = get_own(object, "__proto_override__");
  if (!slot) slot = get_own(object, "__protolink__");
  if (slot && (slot->is_function() || slot->is_array())) return slot;
  return std::nullopt;
}

const Value* constructed_prototype_slot(const Value& ctor) {
  if (!ctor.is_function()) return nullptr;
  FnDef* def = ctor.fn_def();
  if (!def->props.is_object()) return nullptr;
  const PropList& fp = *def->props.props();
  const Value* proto = nullptr;
  if (def->prototype_at < fp.entries.size() && same_key(fp.entries[def->prototype_at].first, "prototype")) {
    proto = &fp.entries[def->prototype_at].second;
  } else {
    auto at = find_own_property(fp, "prototype");
    if (!at) return nullptr;
    if (*at <= 0xFFFFFFFFu) def->prototype_at = static_cast<uint32_t>(*at);
    proto = &fp.entries[*at].second;
  }
  return proto->is_object() ? proto : nullptr;
}

std::optional<Value> get_prototype(const Value& v) {
  if (const Value* p = prototype_slot(v)) return *p;
  return std::nullopt;
}

std::optional<Value> proto_chain_lookup(const Value& object, std::string_view key) {
  std::optional<Value> p = get_prototype(object);
  for (int step = 0; step < 64; ++step) {
    if (!p || !p->is_object()) return std::nullopt;
    if (auto v = get_own(*p, key); v && !v->is_undefined()) return v;
    p = get_prototype(*p);
  }
  return std::nullopt;
}

std::optional<Value> get_own_slot(const Value& object, std::string_view key) {
  if (auto own = get_own(object, key)) return own;
  if (!object.is_object()) return std::nullopt;
  return proto_chain_lookup(object, key);
}

bool assign_existing_property(const Value& object, std::string_view key, Value v) {
  if (!object.is_object() || !get_own_slot(object, key)) return false;
  set_property(object, key, std::move(v));
  return true;
}

namespace {

bool first_text_entry_is(const PropList* props, std::string_view key, std::string_view want) {
  if (!props) return false;
  auto at = find_own_property(*props, key);
  if (!at) return false;
  const Value& v = props->entries[*at].second;
  return v.is_str() && v.str() == want;
}

}  // namespace

bool class_tag_is(const PropList* props, std::string_view tag) { return first_text_entry_is(props, "__class__", tag); }
bool typed_array_tag_is(const PropList* props, std::string_view kind) {
  return first_text_entry_is(props, "__ta", kind);
}

}  // namespace js
