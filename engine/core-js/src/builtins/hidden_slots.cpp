// Readers of the hidden slots that built-in objects carry, and filters that
// keep a value only when it has the wanted kind.
#include <atomic>

#include "js/object.h"
#include "js/runtime_helpers.h"

namespace js {

namespace {

// Reads hidden own properties by key and answers questions about live collections through
// replaceable hooks. The hooks are process-wide atomics: setters install a function, and the query
// functions load it at each call and pass the collection on. Counting and listing fall back to an
// empty collection, while the optional hooks may be null and are tested before use. The remaining
// functions filter callables, copy array contents and prepare callback arguments or header pairs.
std::optional<Value> first_entry(const PropList& props, std::string_view key) {
  std::optional<size_t> at = find_own_property(props, key);
  if (!at) return std::nullopt;
  ReadBorrow reading(props.borrow);
  return props.entries[*at].second;
}

// Stands in for a missing counter, so live_collection_has_index can call the loaded pointer
// without a null test. With a count of 0 no index is present.
size_t no_live_members(const Value&) { return 0; }

std::vector<Value> no_members(const Value&) { return {}; }

// One for the process: the document bindings install theirs at start-up.
std::atomic<LiveCollectionCounter> g_live_collection_counter{no_live_members};
// Starts at a real function because live_collection_members calls it untested.
std::atomic<LiveCollectionMembers> g_live_collection_members{no_members};
// Null is a valid state for this hook and makes live_collection_member build the full list
// instead.
std::atomic<LiveCollectionMemberAt> g_live_collection_member_at{nullptr};
// While this is null, a lookup by name gives undefined.
std::atomic<LiveCollectionNamed> g_live_collection_named{nullptr};
// While this is null, the list of names is empty.
std::atomic<LiveCollectionNames> g_live_collection_names{nullptr};

}  // namespace

std::optional<Value> get_map_data(const PropList& props) { return first_entry(props, "__mapdata__"); }
std::optional<Value> get_set_data(const PropList& props) { return first_entry(props, "__setdata__"); }
std::optional<Value> get_search_params_data(const PropList& props) { return first_entry(props, "__spdata__"); }
std::optional<Value> get_ctor_chain(const PropList& props) { return first_entry(props, "__ctorchain__"); }
bool is_html_collection(const PropList& props) { return find_own_property(props, "__htmlcollection__").has_value(); }

bool is_blob(const Value& v) { return v.is_object() && find_own_property(*v.props(), "__blob__").has_value(); }

// Indexes count from zero: with three members, 2 is present and 3 is not.
bool live_collection_has_index(const Value& collection, uint64_t index) {
  return index < g_live_collection_counter.load(std::memory_order_relaxed)(collection);
}

// Null restores the empty default, keeping the stored pointer callable. The previous counter is
// returned, so a caller can put it back later.
LiveCollectionCounter set_live_collection_counter(LiveCollectionCounter counter) {
  return g_live_collection_counter.exchange(counter ? counter : no_live_members);
}

LiveCollectionMembers set_live_collection_members(LiveCollectionMembers members) {
  return g_live_collection_members.exchange(members ? members : no_members);
}

std::vector<Value> live_collection_members(const Value& collection) {
  return g_live_collection_members.load(std::memory_order_relaxed)(collection);
}

// Null is stored as it is and switches the direct lookup off.
LiveCollectionMemberAt set_live_collection_member_at(LiveCollectionMemberAt member_at) {
  return g_live_collection_member_at.exchange(member_at);
}

void set_live_collection_named(LiveCollectionNamed named, LiveCollectionNames names) {
  g_live_collection_named.store(named);
  g_live_collection_names.store(names);
}

Value live_collection_named(const Value& collection, std::string_view name) {
  LiveCollectionNamed named = g_live_collection_named.load(std::memory_order_relaxed);
  return named ? named(collection, name) : Value();
}

std::vector<std::string> live_collection_names(const Value& collection) {
  LiveCollectionNames names = g_live_collection_names.load(std::memory_order_relaxed);
  return names ? names(collection) : std::vector<std::string>();
}

// Without a direct hook this builds the whole member list to give one element, so a loop over
// indexes costs a list per step. On that path an index past the end gives undefined.
Value live_collection_member(const Value& collection, uint64_t index) {
  if (LiveCollectionMemberAt at = g_live_collection_member_at.load(std::memory_order_relaxed))
    return at(collection, index);
  std::vector<Value> members = live_collection_members(collection);
  return index < members.size() ? members[static_cast<size_t>(index)] : Value();
}

// Accepts script functions and natives, whereas take_bytecode_function lets natives drop out. An
// empty optional stays empty.
std::optional<Value> take_callable(std::optional<Value> v) {
  if (v && (v->is_function() || v->is_heap_kind(HeapKind::Native))) return v;
  return std::nullopt;
}

std::optional<Value> take_bytecode_function(std::optional<Value> v) {
  if (v && v->is_function()) return v;
  return std::nullopt;
}

// The copy is made while the read borrow is held. Afterwards the caller owns an independent
// vector, so changes to the array's length or slots do not disturb a walk over it.
std::vector<Value> array_snapshot(Rc<ArrayData> items) {
  ReadBorrow reading(items->borrow);
  return items->items;
}

// The order is that of array callbacks: element, index, array.
std::vector<Value> callback_args3(const Value& array, const Value& element, uint64_t index) {
  return {element, Value::number(static_cast<double>(index)), array};
}

// An object without the slot, like a value that is no object, is returned unchanged.
Completion primitive_value_of(const Value& self, const Value*, size_t) {
  if (self.is_object())
    if (std::optional<Value> p = first_entry(*self.props(), "__primitive__")) return Completion::normal(std::move(*p));
  return Completion::normal(self);
}

// The prefix has five characters, hence substr(5): "_hdr_accept" gives the name "accept". Keys
// without it give no pair.
std::optional<std::pair<std::string, std::string>> header_pair_from_entry(std::string_view key, const Value& value) {
  if (!key.starts_with("_hdr_")) return std::nullopt;
  return std::pair<std::string, std::string>(std::string(key.substr(5)), value.to_string());
}

}  // namespace js
