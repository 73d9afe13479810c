#pragma once
// Small shared operations around values: hidden-slot readers, value filters,
// iterator results, the per-thread Iterator prototype, the arrays' named
// properties table and a few natives other parts install as methods.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "js/value.h"

namespace js {

// ---- hidden slots (the first entry of the key; a new reference) ----
std::optional<Value> get_map_data(const PropList& props);
std::optional<Value> get_set_data(const PropList& props);
std::optional<Value> get_search_params_data(const PropList& props);
std::optional<Value> get_ctor_chain(const PropList& props);
bool is_html_collection(const PropList& props);
// Blob and File objects (an own "__blob__").
bool is_blob(const Value& v);
// Whether `index` is below the current member count of a live collection.
bool live_collection_has_index(const Value& collection, uint64_t index);
// The member count of a live collection, worked out afresh each time; the
// document bindings install theirs (the default counts none).
using LiveCollectionCounter = size_t (*)(const Value& collection);
LiveCollectionCounter set_live_collection_counter(LiveCollectionCounter counter);
// The current members of a live collection, in order, worked out afresh
// each time; the document bindings install theirs (the default has none).
using LiveCollectionMembers = std::vector<Value> (*)(const Value& collection);
LiveCollectionMembers set_live_collection_members(LiveCollectionMembers members);
// The members now, or the member at `index` now (undefined at or past the
// member count).
std::vector<Value> live_collection_members(const Value& collection);
Value live_collection_member(const Value& collection, uint64_t index);
// The one member at an index (undefined past the end), installed beside
// the other two so an indexed read makes one wrapper, not all of them.
using LiveCollectionMemberAt = Value (*)(const Value& collection, uint64_t index);
LiveCollectionMemberAt set_live_collection_member_at(LiveCollectionMemberAt member_at);
// An HTMLCollection's named properties (DOM §4.2.10.1): the member a name
// gives now (undefined for none; a NodeList has none), and the supported
// names in order.
using LiveCollectionNamed = Value (*)(const Value& collection, std::string_view name);
using LiveCollectionNames = std::vector<std::string> (*)(const Value& collection);
void set_live_collection_named(LiveCollectionNamed named, LiveCollectionNames names);
Value live_collection_named(const Value& collection, std::string_view name);
std::vector<std::string> live_collection_names(const Value& collection);

// ---- value filters (the given value is taken over) ----
std::optional<Value> take_callable(std::optional<Value> v);
std::optional<Value> take_bytecode_function(std::optional<Value> v);
// A new reference to every element, in order.
std::vector<Value> array_snapshot(Rc<ArrayData> items);
// (element, index, array): the arguments of array callback natives.
std::vector<Value> callback_args3(const Value& array, const Value& element, uint64_t index);

// ---- iterator results and the Iterator prototype ----
// {"value": undefined, "done": true}.
Value iter_result_done();
// {"value": v, "done": done}.
Value iter_result_of(Value v, bool done);
// The prototype of the iterators the engine makes: the running realm's, else
// the thread's, built on the first request; every request gives the same object.
Value iterator_prototype();
// The thread's Iterator prototype, made on first use: every realm built on
// the thread starts with it.
Value shared_iterator_prototype();
// %ArrayIteratorPrototype% (ECMA-262 §23.1.5.2) or %StringIteratorPrototype%
// (§22.1.5.1): a "next" of its own and its tag over the Iterator prototype,
// one each per Iterator prototype.
Value list_iterator_prototype(bool strings);
// A fresh one for the realms built from now on: what one page added to it
// is not seen by the next page run on the thread.
void renew_shared_iterator_prototype();

// ---- named properties of arrays ----
// Forgets every array's named properties (a page's scripts start afresh).
void array_extra_props_reset();
// Arrays on this thread that hold named properties now (for tests).
size_t array_extra_props_count();

// ---- natives ----
// this's "__primitive__" when it is a primitive wrapper, else this itself.
Completion primitive_value_of(const Value& self, const Value* args, size_t argc);

// ---- callbacks handed to other parts ----
// A headers object's entry "_hdr_NAME": (NAME, the value's text), else none.
std::optional<std::pair<std::string, std::string>> header_pair_from_entry(std::string_view key, const Value& value);

}  // namespace js
