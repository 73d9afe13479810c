// URLSearchParams objects (WHATWG URL §6.2): an ordered list of name/value
// texts in the hidden "__spdata__" Array of [name, value] Arrays, with the
// members as own natives. One made by a URL object also carries that URL in
// "__url__", and every change writes the list back as the URL's query.
#include "js/builtins.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/page_location.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"
#include "url/url.h"

#include <algorithm>
#include <numeric>

namespace js {

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

constexpr std::string_view kSlot = "__spdata__";

std::string form_decode(std::string_view raw) {
  std::string text(raw);
  std::replace(text.begin(), text.end(), '+', ' ');
  return uri_decode(text);
}

Value pair_array(const std::string& name, const std::string& value) {
  return Value::new_array({Value::from_string(name), Value::from_string(value)});
}

std::vector<Value> pair_arrays(const Pairs& pairs) {
  std::vector<Value> out;
  out.reserve(pairs.size());
  for (const auto& [name, value] : pairs) out.push_back(pair_array(name, value));
  return out;
}

std::optional<Value> entry_store(const Value& self) {
  std::optional<Value> store = get_own(self, kSlot);
  if (!store || !store->is_array()) return std::nullopt;
  return store;
}

Pairs read_store(const Value& store) {
  Pairs out;
  const ArrayData& data = *store.array_data();
  std::vector<Value> items;
  {
    ReadBorrow reading(data.borrow);
    items = data.items;
  }
  out.reserve(items.size());
  for (const Value& entry : items) {
    out.emplace_back(get_index(entry, Value::number(0)).to_string(), get_index(entry, Value::number(1)).to_string());
  }
  return out;
}

// The URL standard's "update" steps: the linked URL's query becomes the
// serialised list, or none when the list is empty.
void update_linked_url(const Value& self, const Pairs& pairs) {
  std::optional<Value> owner = get_own(self, "__url__");
  if (!owner || !owner->is_object()) return;
  std::optional<Value> href = get_own(*owner, "__href__");
  if (!href || !href->is_str()) return;
  std::optional<url::Url> parsed = url::parse(href->str());
  if (!parsed) return;
  std::string query = serialize_query_pairs(pairs);
  if (query.empty()) parsed->query.reset();
  else parsed->query = std::move(query);
  set_property(*owner, "__href__", Value::from_string(parsed->serialize()));
}

void write_store(const Value& self, const Value& store, const Pairs& pairs) {
  std::vector<Value> fresh = pair_arrays(pairs);
  {
    ArrayData& data = *store.array_data();
    WriteBorrow writing(data.borrow);
    data.items.swap(fresh);
  }
  fresh.clear();  // the old entries go once the borrow has ended
  update_linked_url(self, pairs);
}

std::string name_argument(const Value* args, size_t argc, size_t i = 0) { return arg_at(args, argc, i).to_string(); }

// The members over the list: `read` answers from the entries, `edit` changes
// them and they are written back; a receiver without a list answers `empty`
// or changes nothing.
template <class Read>
Completion read_member(const Value& self, Read read, Value empty) {
  std::optional<Value> store = entry_store(self);
  if (!store) return Completion::normal(std::move(empty));
  return Completion::normal(read(read_store(*store)));
}

template <class Edit>
Completion edit_member(const Value& self, Edit edit) {
  std::optional<Value> store = entry_store(self);
  if (!store) return Completion::normal(Value());
  Pairs pairs = read_store(*store);
  edit(pairs);
  write_store(self, *store, pairs);
  return Completion::normal(Value());
}

// has(name, value) and delete(name, value) match the value too when one is given.
bool entry_matches(const std::pair<std::string, std::string>& entry, const std::string& name,
                   const std::optional<std::string>& value) {
  return entry.first == name && (!value || entry.second == *value);
}

std::optional<std::string> optional_value(const Value* args, size_t argc) {
  if (argc < 2 || args[1].is_undefined()) return std::nullopt;
  return args[1].to_string();
}

Completion search_params_get(const Value& self, const Value* args, size_t argc) {
  const std::string name = name_argument(args, argc);
  return read_member(self, [&](const Pairs& pairs) {
    for (const auto& entry : pairs)
      if (entry.first == name) return Value::from_string(entry.second);
    return Value::null();
  }, Value::null());
}

Completion search_params_get_all(const Value& self, const Value* args, size_t argc) {
  const std::string name = name_argument(args, argc);
  return read_member(self, [&](const Pairs& pairs) {
    std::vector<Value> out;
    for (const auto& entry : pairs)
      if (entry.first == name) out.push_back(Value::from_string(entry.second));
    return Value::new_array(std::move(out));
  }, Value::new_array({}));
}

Completion search_params_has(const Value& self, const Value* args, size_t argc) {
  const std::string name = name_argument(args, argc);
  const std::optional<std::string> value = optional_value(args, argc);
  return read_member(self, [&](const Pairs& pairs) {
    return Value::boolean(std::any_of(pairs.begin(), pairs.end(),
                                      [&](const auto& entry) { return entry_matches(entry, name, value); }));
  }, Value::boolean(false));
}

Completion search_params_set(const Value& self, const Value* args, size_t argc) {
  const std::string name = name_argument(args, argc), value = name_argument(args, argc, 1);
  return edit_member(self, [&](Pairs& pairs) {
    auto first = std::find_if(pairs.begin(), pairs.end(), [&](const auto& entry) { return entry.first == name; });
    if (first == pairs.end()) {
      pairs.emplace_back(name, value);
      return;
    }
    first->second = value;
    // The URL standard's set: later entries of the name go.
    pairs.erase(std::remove_if(first + 1, pairs.end(), [&](const auto& entry) { return entry.first == name; }),
                pairs.end());
  });
}

Completion search_params_append(const Value& self, const Value* args, size_t argc) {
  const std::string name = name_argument(args, argc), value = name_argument(args, argc, 1);
  return edit_member(self, [&](Pairs& pairs) { pairs.emplace_back(name, value); });
}

Completion search_params_delete(const Value& self, const Value* args, size_t argc) {
  const std::string name = name_argument(args, argc);
  const std::optional<std::string> value = optional_value(args, argc);
  return edit_member(self, [&](Pairs& pairs) {
    std::erase_if(pairs, [&](const auto& entry) { return entry_matches(entry, name, value); });
  });
}

// The entries themselves are put in order: each name is read once, an
// index list is sorted stably under the names, and the same [name, value]
// Arrays are laid out again, none made or freed.
Completion search_params_sort(const Value& self, const Value*, size_t) {
  std::optional<Value> store = entry_store(self);
  if (!store) return Completion::normal(Value());
  ArrayData& data = *store->array_data();
  std::vector<Value> entries;
  {
    ReadBorrow reading(data.borrow);
    entries = data.items;
  }
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const Value& entry : entries) names.push_back(search_params_sort_key(entry));
  std::vector<size_t> order(entries.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return search_params_key_less(names[a], names[b]); });
  std::vector<Value> sorted;
  sorted.reserve(entries.size());
  for (size_t at : order) sorted.push_back(std::move(entries[at]));
  {
    WriteBorrow writing(data.borrow);
    data.items.swap(sorted);
  }
  sorted.clear();  // the old list goes once the borrow has ended
  if (get_own(self, "__url__")) update_linked_url(self, read_store(*store));
  return Completion::normal(Value());
}

// The entry at `index` of the list as it is now; none past its end.
std::optional<std::pair<std::string, std::string>> entry_at(const Value& store, size_t index) {
  Value entry;
  {
    const ArrayData& data = *store.array_data();
    ReadBorrow reading(data.borrow);
    if (index >= data.items.size()) return std::nullopt;
    entry = data.items[index];
  }
  return std::pair{get_index(entry, Value::number(0)).to_string(), get_index(entry, Value::number(1)).to_string()};
}

// WebIDL §3.7.10 pair iterators: the object and a position; each step reads
// the list as it is then, so changes made during the walk are seen.
template <int Part>  // 0 keys, 1 values, 2 entries
Completion search_params_iterator_next(const Value& self, const Value*, size_t) {
  const double at = get_member(self, "__sp_i").to_number();
  std::optional<Value> store = entry_store(get_member(self, "__sp_target"));
  std::optional<std::pair<std::string, std::string>> entry;
  if (store && at >= 0) entry = entry_at(*store, static_cast<size_t>(at));
  if (!entry) return Completion::normal(iter_result_of(Value(), true));
  if (self.is_object()) set_property(self, "__sp_i", Value::number(at + 1));
  if constexpr (Part == 0) return Completion::normal(iter_result_of(Value::from_string(entry->first), false));
  else if constexpr (Part == 1) return Completion::normal(iter_result_of(Value::from_string(entry->second), false));
  else return Completion::normal(iter_result_of(pair_array(entry->first, entry->second), false));
}

template <int Part>
Completion search_params_iterate(const Value& self, const Value*, size_t) {
  return Completion::normal(Value::object_from_pairs({{"__sp_target", self},
                                                      {"__sp_i", Value::number(0)},
                                                      {"next", Value::new_native(search_params_iterator_next<Part>)},
                                                      {"@@iterator", Value::new_native(return_this)}}));
}

// forEach calls the callback with (value, name, the object) for each entry
// of the list as the walk reaches it (WebIDL §3.7.10.1: the list is read
// again after each call); a throw ends the walk and propagates.
Completion search_params_for_each(const Value& self, const Value* args, size_t argc) {
  const Value& fn = arg_at(args, argc, 0);
  Vm* vm = current_vm();
  if (!vm || !is_callable(fn)) return throw_error("TypeError: " + fn.to_string() + " is not a function");
  const Value this_arg = arg_at(args, argc, 1);
  for (size_t at = 0;; ++at) {
    std::optional<Value> store = entry_store(self);
    std::optional<std::pair<std::string, std::string>> entry = store ? entry_at(*store, at) : std::nullopt;
    if (!entry) break;
    Value call_args[3] = {Value::from_string(entry->second), Value::from_string(entry->first), self};
    Completion r = call_function(*vm, fn, this_arg, call_args, 3);
    if (r.thrown) return r;
  }
  return Completion::normal(Value());
}

Completion search_params_to_string(const Value& self, const Value*, size_t) {
  return read_member(self, [](const Pairs& pairs) { return Value::from_string(serialize_query_pairs(pairs)); },
                     Value::from_str(""));
}

// WebIDL sequence<sequence<USVString>>: each element is a pair, anything
// else is the TypeError.
Completion append_sequence_pairs(const std::vector<Value>& elements, Pairs& out) {
  for (const Value& element : elements) {
    const std::vector<Value> pair =
        element.is_array() || element.is_object() ? iterate_to_vec(element) : std::vector<Value>{};
    if (pair.size() != 2) return throw_error("TypeError: URLSearchParams: each pair must have two items");
    out.emplace_back(pair[0].to_string(), pair[1].to_string());
  }
  return Completion::normal(Value());
}

Completion initial_pairs(const Value& init, Pairs& out) {
  if (init.is_str()) {
    out = parse_query_pairs(init.str());
    return Completion::normal(Value());
  }
  if (init.is_array()) return append_sequence_pairs(iterate_to_vec(init), out);
  if (!init.is_object()) return Completion::normal(Value());
  // WHATWG URL §6.2 constructor step 1: an object with Symbol.iterator is a
  // sequence of pairs; a URLSearchParams with its own iteration unchanged is
  // read from its list directly.
  const Value method = get_member(init, "@@iterator");
  std::optional<Value> store = entry_store(init);
  if (store && method.is_heap_kind(HeapKind::Native)) {
    out = read_store(*store);
    return Completion::normal(Value());
  }
  if (Vm* vm = current_vm(); vm && is_callable(method)) {
    CollectedValues items = collect_iterable(*vm, init);
    if (items.thrown) return Completion::thrown_value(std::move(items.error));
    return append_sequence_pairs(items.values, out);
  }
  if (store) {
    out = read_store(*store);
    return Completion::normal(Value());
  }
  std::vector<std::pair<std::string, Value>> own;
  {
    const PropList& props = *init.props();
    ReadBorrow reading(props.borrow);
    own = props.entries;
  }
  for (const auto& [key, value] : own) {
    if (!is_public_key(key) || is_callable(value)) continue;
    out.emplace_back(std::string(shown_key(key)), value.to_string());
  }
  return Completion::normal(Value());
}

Value params_object(const Pairs& pairs) {
  return Value::object_from_pairs({
      {std::string(kSlot), Value::new_array(pair_arrays(pairs))},
      {"get", Value::new_native(search_params_get)},
      {"getAll", Value::new_native(search_params_get_all)},
      {"has", Value::new_native(search_params_has)},
      {"set", Value::new_native(search_params_set)},
      {"append", Value::new_native(search_params_append)},
      {"forEach", Value::new_native(search_params_for_each)},
      {"keys", Value::new_native(search_params_iterate<0>)},
      {"values", Value::new_native(search_params_iterate<1>)},
      {"entries", Value::new_native(search_params_iterate<2>)},
      {"@@iterator", Value::new_native(search_params_iterate<2>)},
      {"sort", Value::new_native(search_params_sort)},
      {"delete", Value::new_native(search_params_delete)},
      {"toString", Value::new_native(search_params_to_string)},
  });
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parse_query_pairs(std::string_view text) {
  Pairs out;
  size_t at = text.find_first_not_of('?');
  if (at == std::string_view::npos) return out;
  text.remove_prefix(at);
  // One pass over the text: each piece is found once and decoded once.
  while (!text.empty()) {
    size_t amp = text.find('&');
    std::string_view piece = text.substr(0, amp);
    text.remove_prefix(amp == std::string_view::npos ? text.size() : amp + 1);
    if (piece.empty()) continue;
    size_t eq = piece.find('=');
    std::string_view name = piece.substr(0, eq);
    std::string_view value = eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
    out.emplace_back(form_decode(name), form_decode(value));
  }
  return out;
}

std::string serialize_query_pairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    out += form_urlencode(name);
    out += '=';
    out += form_urlencode(value);
  }
  return out;
}

std::optional<std::vector<std::pair<std::string, std::string>>> search_params_pairs(const Value& params) {
  std::optional<Value> store = entry_store(params);
  if (!store) return std::nullopt;
  return read_store(*store);
}

Value make_url_search_params(const Value* init) {
  Pairs pairs;
  // A throw from a script's iterator leaves the list as far as it got.
  if (init) (void)initial_pairs(*init, pairs);
  return params_object(pairs);
}

Completion search_params_construct(const Value&, const Value* args, size_t argc) {
  Pairs pairs;
  if (argc && !args[0].is_undefined()) {
    Completion filled = initial_pairs(args[0], pairs);
    if (filled.thrown) return filled;
  }
  return Completion::normal(params_object(pairs));
}

}  // namespace js
