// Headers objects (Fetch §5.2): the header list in the hidden "__hdrs__"
// slot, names stored lower-cased, values stored normalised; the members as
// natives on the realm's Headers.prototype. A list
// made by the engine (a response's) is held as one packed text until a
// change or a script-visible copy needs the Array of [name, value] Arrays
// (most responses are read with get() or not at all). Reads combine the values of a name
// with ", ", iteration goes over the sorted and combined list (Fetch §2.2.2
// "sort and combine"), set-cookie values staying one entry each.
#include <algorithm>
#include <array>

#include "base/ascii.h"
#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/page_fetch.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr std::string_view kHeadersSlot = "__hdrs__";
constexpr std::string_view kGuardSlot = "__hdrs_guard__";

HeadersGuard guard_of(const Value& self) {
  std::optional<Value> g = self.is_object() ? get_own(self, kGuardSlot) : std::nullopt;
  return g && g->is_number() ? static_cast<HeadersGuard>(static_cast<int>(g->to_number())) : HeadersGuard::None;
}

// Fetch §5.2 "validate": whether the guard lets (name, value) into the list
// (name lower-cased). A no-cors request's list is also held to 128 bytes a
// combined value, which `combined` (the value once appended) shows.
bool guard_admits(HeadersGuard guard, std::string_view name, std::string_view combined) {
  switch (guard) {
    case HeadersGuard::Request: return !is_forbidden_request_header(name);
    case HeadersGuard::RequestNoCors: return is_cors_safelisted_request_header(name, combined);
    case HeadersGuard::Response: return name != "set-cookie" && name != "set-cookie2";
    default: return true;
  }
}

Completion immutable_refusal(std::string_view member) {
  return throw_error("TypeError: Headers." + std::string(member) + ": the headers are immutable");
}

// RFC 9110 §5.6.2 token characters.
// RFC 9110 §5.6.2 tchar, one flag a byte, worked out at compile time.
constexpr std::array<bool, 256> kTokenChars = [] {
  std::array<bool, 256> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = true;
  for (int c = 'a'; c <= 'z'; ++c) table[c] = table[c - 'a' + 'A'] = true;
  for (char c : std::string_view("!#$%&'*+-.^_`|~")) table[static_cast<unsigned char>(c)] = true;
  return table;
}();

bool is_token_char(unsigned char c) { return kTokenChars[c]; }

bool is_http_whitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

Value header_pair_array(std::string_view name, std::string_view value) {
  return Value::new_array({Value::from_str(name), Value::from_str(value)});
}

// The packed list: per pair the name's and the value's byte counts (four
// bytes each, little-endian), each followed by its bytes. Values may hold
// any byte the network gave, so no separator would do.
void pack_text(std::string& out, std::string_view text) {
  const auto n = static_cast<uint32_t>(text.size());
  const char length[4] = {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                          static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
  out.append(length, 4).append(text);
}

std::string packed_header_list(const HeaderPairs& pairs) {
  size_t size = 0;
  for (const auto& [name, value] : pairs) size += 8 + name.size() + value.size();
  std::string out;
  out.reserve(size);
  for (const auto& [name, value] : pairs) {
    pack_text(out, name);
    pack_text(out, value);
  }
  return out;
}

// Calls fn(name, value) for each pair of a packed list, in order.
template <class Fn>
void for_each_packed_pair(std::string_view packed, Fn fn) {
  auto take = [&](std::string_view& out) {
    if (packed.size() < 4) return false;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(packed[i])) << (8 * i);
    if (packed.size() - 4 < n) return false;
    out = packed.substr(4, n);
    packed.remove_prefix(4 + n);
    return true;
  };
  std::string_view name, value;
  while (take(name) && take(value)) fn(name, value);
}

HeaderPairs unpacked_pairs(std::string_view packed) {
  HeaderPairs out;
  for_each_packed_pair(packed, [&](std::string_view name, std::string_view value) { out.emplace_back(name, value); });
  return out;
}

// The list as the Array of pairs, made from the packed text the first time
// something needs it and kept in the slot from then on.
std::optional<Value> header_store(const Value& self) {
  if (!self.is_object()) return std::nullopt;
  std::optional<Value> store = get_own(self, kHeadersSlot);
  if (store && store->is_str()) {
    std::vector<Value> entries;
    for_each_packed_pair(store->str(), [&](std::string_view name, std::string_view value) {
      entries.push_back(header_pair_array(name, value));
    });
    Value made = Value::new_array(std::move(entries));
    set_property(self, kHeadersSlot, made);
    return made;
  }
  if (!store || !store->is_array()) return std::nullopt;
  return store;
}

// The packed text of a list no change has reached yet, or none.
std::optional<Value> packed_store(const Value& self) {
  if (!self.is_object()) return std::nullopt;
  std::optional<Value> store = get_own(self, kHeadersSlot);
  if (!store || !store->is_str()) return std::nullopt;
  return store;
}

HeaderPairs read_header_store(const Value& store) {
  const std::vector<Value> items = array_snapshot(Rc<ArrayData>::share(store.array_data()));
  HeaderPairs out;
  out.reserve(items.size());
  for (const Value& entry : items)
    out.emplace_back(get_index(entry, Value::number(0)).to_string(), get_index(entry, Value::number(1)).to_string());
  return out;
}

// The list's pairs, packed or not; none when `self` holds no list.
std::optional<HeaderPairs> list_pairs(const Value& self) {
  if (std::optional<Value> packed = packed_store(self)) return unpacked_pairs(packed->str());
  std::optional<Value> store = header_store(self);
  if (!store) return std::nullopt;
  return read_header_store(*store);
}

void write_header_store(const Value& store, const HeaderPairs& pairs) {
  std::vector<Value> fresh;
  fresh.reserve(pairs.size());
  for (const auto& [name, value] : pairs) fresh.push_back(header_pair_array(name, value));
  {
    ArrayData& data = *store.array_data();
    WriteBorrow writing(data.borrow);
    data.items.swap(fresh);
  }
}

Completion invalid_header(std::string_view member, std::string_view what, std::string_view text) {
  return throw_error("TypeError: Headers." + std::string(member) + ": invalid header " + std::string(what) + " " +
                     std::string(text));
}

// The name and the normalised value of a (name, value) argument pair, or the
// TypeError Fetch §5.2 "append" step 2 throws.
Completion too_few_arguments(std::string_view member, size_t needed) {
  return throw_error("TypeError: Headers." + std::string(member) + ": " + std::to_string(needed) +
                     " argument" + (needed == 1 ? "" : "s") + " required");
}

Completion checked_pair(std::string_view member, const Value& name_arg, const Value& value_arg, std::string& name,
                        std::string& value) {
  name = name_arg.to_string();
  value = normalize_header_value(value_arg.to_string());
  if (!is_header_name(name)) return invalid_header(member, "name", name);
  if (!is_header_value(value)) return invalid_header(member, "value", value);
  name = base::to_ascii_lower(name);
  return Completion::normal(Value());
}

Completion headers_append(const Value& self, const Value* args, size_t argc) {
  if (argc < 2) return too_few_arguments("append", 2);
  std::string name, value;
  if (Completion c = checked_pair("append", arg_at(args, argc, 0), arg_at(args, argc, 1), name, value); c.thrown)
    return c;
  std::optional<Value> store = header_store(self);
  if (!store) return Completion::normal(Value());
  const HeadersGuard guard = guard_of(self);
  if (guard == HeadersGuard::Immutable) return immutable_refusal("append");
  if (guard == HeadersGuard::RequestNoCors) {
    std::optional<std::string> combined = combined_header_value(read_header_store(*store), name);
    if (!guard_admits(guard, name, combined ? *combined + ", " + value : value)) return Completion::normal(Value());
  } else if (!guard_admits(guard, name, value)) {
    return Completion::normal(Value());
  }
  Value entry = header_pair_array(name, value);
  ArrayData& data = *store->array_data();
  WriteBorrow writing(data.borrow);
  data.items.push_back(std::move(entry));
  return Completion::normal(Value());
}

Completion headers_set(const Value& self, const Value* args, size_t argc) {
  if (argc < 2) return too_few_arguments("set", 2);
  std::string name, value;
  if (Completion c = checked_pair("set", arg_at(args, argc, 0), arg_at(args, argc, 1), name, value); c.thrown)
    return c;
  std::optional<Value> store = header_store(self);
  if (!store) return Completion::normal(Value());
  if (guard_of(self) == HeadersGuard::Immutable) return immutable_refusal("set");
  if (!guard_admits(guard_of(self), name, value)) return Completion::normal(Value());
  HeaderPairs pairs = read_header_store(*store);
  // Fetch §2.2.2 "set": the first entry of the name takes the value, the rest go.
  auto first = std::find_if(pairs.begin(), pairs.end(), [&](const auto& e) { return e.first == name; });
  if (first == pairs.end()) {
    pairs.emplace_back(std::move(name), std::move(value));
  } else {
    first->second = std::move(value);
    pairs.erase(std::remove_if(first + 1, pairs.end(), [&](const auto& e) { return e.first == name; }), pairs.end());
  }
  write_header_store(*store, pairs);
  return Completion::normal(Value());
}

// The name argument of get, has and delete, lower-cased, or the TypeError.
Completion checked_name(std::string_view member, const Value* args, size_t argc, std::string& name) {
  if (argc < 1) return too_few_arguments(member, 1);
  name = arg_at(args, argc, 0).to_string();
  if (!is_header_name(name)) return invalid_header(member, "name", name);
  name = base::to_ascii_lower(name);
  return Completion::normal(Value());
}

// The values of `name` joined with ", ", read from the list in place; false
// (and nothing read) when an entry is not a [string, string] pair, which
// only script writing into the list makes.
bool combined_in_place(const Value& store, std::string_view name, std::optional<std::string>& out) {
  const ArrayData& data = *store.array_data();
  ReadBorrow reading(data.borrow);
  for (const Value& entry : data.items) {
    if (!entry.is_array()) return false;
    const std::vector<Value>& pair = entry.array_data()->items;
    if (pair.size() < 2 || !pair[0].is_str() || !pair[1].is_str()) return false;
  }
  for (const Value& entry : data.items) {
    const std::vector<Value>& pair = entry.array_data()->items;
    if (pair[0].str() != name) continue;
    if (out) *out += ", ";
    else out.emplace();
    *out += pair[1].str();
  }
  return true;
}

Completion headers_get(const Value& self, const Value* args, size_t argc) {
  std::string name;
  if (Completion c = checked_name("get", args, argc, name); c.thrown) return c;
  if (std::optional<Value> packed = packed_store(self)) {
    std::optional<std::string> combined;
    for_each_packed_pair(packed->str(), [&](std::string_view n, std::string_view value) {
      if (n != name) return;
      if (combined) *combined += ", ";
      else combined.emplace();
      *combined += value;
    });
    return Completion::normal(combined ? Value::from_string(std::move(*combined)) : Value::null());
  }
  std::optional<Value> store = header_store(self);
  if (!store) return Completion::normal(Value::null());
  std::optional<std::string> combined;
  if (!combined_in_place(*store, name, combined)) combined = combined_header_value(read_header_store(*store), name);
  return Completion::normal(combined ? Value::from_string(std::move(*combined)) : Value::null());
}

Completion headers_get_set_cookie(const Value& self, const Value*, size_t) {
  std::vector<Value> out;
  if (std::optional<HeaderPairs> pairs = list_pairs(self))
    for (const auto& [name, value] : *pairs)
      if (name == "set-cookie") out.push_back(Value::from_string(value));
  return Completion::normal(Value::new_array(std::move(out)));
}

Completion headers_has(const Value& self, const Value* args, size_t argc) {
  std::string name;
  if (Completion c = checked_name("has", args, argc, name); c.thrown) return c;
  std::optional<HeaderPairs> listed = list_pairs(self);
  if (!listed) return Completion::normal(Value::boolean(false));
  const HeaderPairs& pairs = *listed;
  return Completion::normal(
      Value::boolean(std::any_of(pairs.begin(), pairs.end(), [&](const auto& e) { return e.first == name; })));
}

Completion headers_delete(const Value& self, const Value* args, size_t argc) {
  std::string name;
  if (Completion c = checked_name("delete", args, argc, name); c.thrown) return c;
  std::optional<Value> store = header_store(self);
  if (!store) return Completion::normal(Value());
  const HeadersGuard guard = guard_of(self);
  if (guard == HeadersGuard::Immutable) return immutable_refusal("delete");
  // A name the guard would not let in is left as it is.
  if (!guard_admits(guard, name, "")) return Completion::normal(Value());
  HeaderPairs pairs = read_header_store(*store);
  std::erase_if(pairs, [&](const auto& e) { return e.first == name; });
  write_header_store(*store, pairs);
  return Completion::normal(Value());
}

HeaderPairs sorted_pairs_of(const Value& self) {
  std::optional<HeaderPairs> pairs = list_pairs(self);
  return pairs ? sort_and_combine(*pairs) : HeaderPairs{};
}

template <int Part>  // 0 keys, 1 values, 2 entries
Completion headers_iterate(const Value& self, const Value*, size_t) {
  std::vector<Value> items;
  for (const auto& [name, value] : sorted_pairs_of(self)) {
    if constexpr (Part == 0) items.push_back(Value::from_string(name));
    else if constexpr (Part == 1) items.push_back(Value::from_string(value));
    else items.push_back(header_pair_array(name, value));
  }
  return Completion::normal(make_list_iterator(std::move(items)));
}

// forEach calls (value, name, headers) over the sorted list taken at the call.
Completion headers_for_each(const Value& self, const Value* args, size_t argc) {
  const Value& fn = arg_at(args, argc, 0);
  Vm* vm = current_vm();
  if (!vm || !is_callable(fn)) return throw_error("TypeError: " + fn.to_string() + " is not a function");
  const Value this_arg = arg_at(args, argc, 1);
  for (const auto& [name, value] : sorted_pairs_of(self)) {
    Value call_args[3] = {Value::from_string(value), Value::from_string(name), self};
    Completion r = call_function(*vm, fn, this_arg, call_args, 3);
    if (r.thrown) return r;
  }
  return Completion::normal(Value());
}

bool is_function_value(const Value& v) {
  return v.is_function() || v.is_heap_kind(HeapKind::Native) || v.is_heap_kind(HeapKind::Intrinsic);
}

// One [name, value] of a sequence init: exactly two items (Fetch §5.2 "fill").
Completion append_sequence_pair(const Value& element, HeaderPairs& out) {
  std::vector<Value> items;
  if (element.is_array()) {
    items = iterate_to_vec(element);
  } else if (Vm* vm = current_vm(); vm && element.is_object() && get_member(element, "@@iterator").is_function()) {
    CollectedValues collected = collect_iterable(*vm, element);
    if (collected.thrown) return Completion::thrown_value(std::move(collected.error));
    items = std::move(collected.values);
  } else {
    return throw_error("TypeError: Headers: a header init pair must be a sequence");
  }
  if (items.size() != 2) return throw_error("TypeError: Headers: a header init pair must have two items");
  std::string name, value;
  if (Completion c = checked_pair("append", items[0], items[1], name, value); c.thrown) return c;
  out.emplace_back(std::move(name), std::move(value));
  return Completion::normal(Value());
}

// A proxy record (Web IDL §3.2.20 record conversion): its own keys through
// its ownKeys trap, then per key its getOwnPropertyDescriptor trap and, when
// enumerable, its get trap. An enumerable symbol key is no ByteString: the
// TypeError.
Completion append_proxy_record_pairs(const Value& init, HeaderPairs& out) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  std::vector<std::string> keys;
  if (Completion c = own_property_keys(init, keys); c.thrown) return c;
  for (const std::string& key : keys) {
    std::optional<OwnDescriptor> d;
    if (Completion c = get_own_property(init, key, d); c.thrown) return c;
    if (!d || !d->enumerable) continue;
    if (key.starts_with("@@")) return throw_error("TypeError: Headers: a symbol is not a header name");
    Completion read = read_member(*vm, init, key);
    if (read.thrown) return read;
    std::string name, text;
    if (Completion c = checked_pair("append", Value::from_string(std::string(shown_key(key))), read.value, name, text);
        c.thrown)
      return c;
    out.emplace_back(std::move(name), std::move(text));
  }
  return Completion::normal(Value());
}

Completion append_record_pairs(const Value& init, HeaderPairs& out) {
  std::vector<std::pair<std::string, Value>> own;
  {
    const PropList& props = *init.props();
    ReadBorrow reading(props.borrow);
    own = props.entries;
  }
  for (const auto& [key, value] : own) {
    if (!is_public_key(key) || is_function_value(value)) continue;
    std::string name, text;
    if (Completion c = checked_pair("append", Value::from_string(std::string(shown_key(key))), value, name, text);
        c.thrown)
      return c;
    out.emplace_back(std::move(name), std::move(text));
  }
  return Completion::normal(Value());
}

}  // namespace

bool is_header_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) { return is_token_char(static_cast<unsigned char>(c)); });
}

bool is_header_value(std::string_view value) {
  if (value.find_first_of(std::string_view("\0\n\r", 3)) != std::string_view::npos) return false;
  // A ByteString (Web IDL §3.2.10): no code point above U+00FF, so no UTF-8
  // lead byte past 0xC3.
  if (std::any_of(value.begin(), value.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xC4 && static_cast<unsigned char>(c) <= 0xF4; }))
    return false;
  return value.empty() || (!is_http_whitespace(value.front()) && !is_http_whitespace(value.back()));
}

std::string normalize_header_value(std::string_view value) {
  while (!value.empty() && is_http_whitespace(value.front())) value.remove_prefix(1);
  while (!value.empty() && is_http_whitespace(value.back())) value.remove_suffix(1);
  return std::string(value);
}

void normalize_header_pair(std::pair<std::string, std::string>& pair) {
  for (char& c : pair.first)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::string& value = pair.second;
  if (!value.empty() && (is_http_whitespace(value.front()) || is_http_whitespace(value.back())))
    value = normalize_header_value(value);
}

std::optional<std::string> combined_header_value(const HeaderPairs& pairs, std::string_view lower_name) {
  std::optional<std::string> out;
  for (const auto& [name, value] : pairs) {
    if (name != lower_name) continue;
    if (out) *out += ", ";
    else out.emplace();
    *out += value;
  }
  return out;
}

HeaderPairs sort_and_combine(const HeaderPairs& pairs) {
  std::vector<std::string> names;
  for (const auto& entry : pairs) names.push_back(entry.first);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  HeaderPairs out;
  for (const std::string& name : names) {
    if (name == "set-cookie") {
      for (const auto& [n, value] : pairs)
        if (n == name) out.emplace_back(name, value);
      continue;
    }
    out.emplace_back(name, *combined_header_value(pairs, name));
  }
  return out;
}

Completion header_init_pairs(const Value& init, HeaderPairs& out) {
  if (init.is_undefined()) return Completion::normal(Value());
  // A Headers object is copied as its list, unless script gave it an
  // iterator of its own (Web IDL sequence conversion uses @@iterator).
  if (is_headers_object(init) && !get_member(init, "@@iterator").is_function()) {
    const HeaderPairs copied = list_pairs(init).value_or(HeaderPairs{});
    out.insert(out.end(), copied.begin(), copied.end());
    return Completion::normal(Value());
  }
  if (!init.is_object() && !init.is_array()) return throw_error("TypeError: Headers: the init is not an object");
  if (is_proxy(init)) {
    // Web IDL's union conversion asks for @@iterator first, through the trap.
    Vm* vm = current_vm();
    Completion method = vm ? read_member(*vm, init, "@@iterator") : Completion::normal(Value());
    if (method.thrown) return method;
    if (method.value.is_nullish()) return append_proxy_record_pairs(init, out);
  }
  const bool sequence = init.is_array() || get_member(init, "@@iterator").is_function();
  if (!sequence) return append_record_pairs(init, out);
  std::vector<Value> elements;
  if (init.is_array()) {
    elements = iterate_to_vec(init);
  } else if (Vm* vm = current_vm()) {
    CollectedValues collected = collect_iterable(*vm, init);
    if (collected.thrown) return Completion::thrown_value(std::move(collected.error));
    elements = std::move(collected.values);
  }
  for (const Value& element : elements)
    if (Completion c = append_sequence_pair(element, out); c.thrown) return c;
  return Completion::normal(Value());
}

std::optional<HeaderPairs> headers_object_pairs(const Value& headers) { return list_pairs(headers); }

HeadersGuard headers_object_guard(const Value& headers) { return guard_of(headers); }

namespace {

Value make_headers_prototype() {
  return Value::object_from_pairs({
      {"append", shared_native(headers_append)},
      {"set", shared_native(headers_set)},
      {"get", shared_native(headers_get)},
      {"getSetCookie", shared_native(headers_get_set_cookie)},
      {"has", shared_native(headers_has)},
      {"delete", shared_native(headers_delete)},
      {"forEach", shared_native(headers_for_each)},
      {"entries", shared_native(headers_iterate<2>)},
      {"@@iterator", shared_native(headers_iterate<2>)},
      {"values", shared_native(headers_iterate<1>)},
      {"keys", shared_native(headers_iterate<0>)},
  });
}

}  // namespace

Value headers_prototype() { return realm_interface_prototype(WebInterface::Headers, make_headers_prototype); }

std::string admitted_header_text(const HeaderPairs& pairs, HeadersGuard guard) {
  // The guard admits every pair of an unguarded or immutable list.
  if (guard == HeadersGuard::None || guard == HeadersGuard::Immutable) return packed_header_list(pairs);
  HeaderPairs kept;
  kept.reserve(pairs.size());
  HeaderPairs admitted;
  for (const auto& [name, value] : pairs) {
    if (guard == HeadersGuard::RequestNoCors) {
      const std::string lower = base::to_ascii_lower(name);
      std::optional<std::string> combined = combined_header_value(admitted, lower);
      if (!guard_admits(guard, lower, combined ? *combined + ", " + value : value)) continue;
      admitted.emplace_back(lower, value);
    } else if (guard == HeadersGuard::Request || guard == HeadersGuard::Response) {
      if (!guard_admits(guard, base::to_ascii_lower(name), value)) continue;
    }
    kept.emplace_back(name, value);
  }
  return packed_header_list(kept);
}

Value headers_object_over(Value admitted, HeadersGuard guard) {
  return Value::object_from_pairs({
      {std::string(kHeadersSlot), std::move(admitted)},
      {std::string(kGuardSlot), Value::number(static_cast<int>(guard))},
      {"__proto_override__", headers_prototype()},
  });
}

Value make_headers_object(const HeaderPairs& pairs, HeadersGuard guard) {
  return headers_object_over(Value::from_string(admitted_header_text(pairs, guard)), guard);
}

bool is_headers_object(const Value& v) { return v.is_object() && has_own(v, kHeadersSlot); }

Completion headers_construct(const Value&, const Value* args, size_t argc) {
  HeaderPairs pairs;
  if (Completion filled = header_init_pairs(arg_at(args, argc, 0), pairs); filled.thrown) return filled;
  return Completion::normal(make_headers_object(pairs));
}

Completion headers_call(const Value&, const Value*, size_t) {
  return throw_error("TypeError: the constructor must be called with new");
}

Value make_headers_global(const GlobalBindings&) {
  return Value::object_from_pairs({{"__construct__", shared_native(headers_construct)},
                                   {"__call__", shared_native(headers_call)},
                                   {"prototype", make_headers_prototype()}});
}

}  // namespace js
