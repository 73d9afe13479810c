// URL objects (WHATWG URL §6.1): the href text in the hidden "__href__"
// slot, parsed again by every getter and written back by every setter, and
// one URLSearchParams object that follows the query both ways.
#include "js/builtins.h"
#include "js/object.h"
#include "js/page_location.h"
#include "url/setters.h"
#include "url/url.h"

namespace js {

namespace {

// Getters and setters reach the URL only through here, so the href text is the single state and
// nothing parsed is cached. A receiver without a text "__href__" of its own, or whose text no
// longer parses, gives none; the component getters then answer an empty string and the component
// setters do nothing.
std::optional<url::Url> url_of(const Value& self) {
  std::optional<Value> href = get_own(self, "__href__");
  if (!href || !href->is_str()) return std::nullopt;
  return url::parse(href->str());
}

// The component is a template argument because a native is a plain function with no room for
// captured data; each instantiation becomes a separate native.
template <url::Component Which>
Completion url_getter(const Value& self, const Value*, size_t) {
  std::optional<url::Url> u = url_of(self);
  return Completion::normal(Value::from_string(u ? url::get_component(*u, Which) : std::string()));
}

Completion url_get_href(const Value& self, const Value*, size_t) {
  std::optional<url::Url> u = url_of(self);
  return Completion::normal(Value::from_string(u ? u->serialize() : std::string()));
}

// A receiver without a URL answers the text "null", not the empty string the other getters fall
// back to.
Completion url_get_origin(const Value& self, const Value*, size_t) {
  std::optional<url::Url> u = url_of(self);
  return Completion::normal(Value::from_string(u ? u->origin() : std::string("null")));
}

// The query's new entries reach the linked URLSearchParams object.
void refresh_search_params(const Value& self, const url::Url& u) {
  // The existing list is refilled instead of making a new searchParams object, so a reference that
  // script took earlier keeps following the URL.
  std::optional<Value> params = get_own(self, "searchParams");
  if (!params || !params->is_object()) return;
  std::optional<Value> store = get_own(*params, "__spdata__");
  if (!store || !store->is_array()) return;
  // The new entries are complete before the borrow starts. After the swap `fresh` holds the old
  // ones, and being declared before `writing` it is destroyed after it, so they are released
  // outside the borrow. A query "a=1&b=2" gives [["a","1"],["b","2"]].
  std::vector<Value> fresh;
  for (const auto& [name, value] : parse_query_pairs(u.query.value_or("")))
    fresh.push_back(Value::new_array({Value::from_string(name), Value::from_string(value)}));
  ArrayData& data = *store->array_data();
  WriteBorrow writing(data.borrow);
  data.items.swap(fresh);
}

// Writes in one direction, URL to list. The list is swapped directly, not through the
// URLSearchParams methods, so the change does not come back as another write of the href.
void store_url(const Value& self, const url::Url& u) {
  set_property(self, "__href__", Value::from_string(u.serialize()));
  refresh_search_params(self, u);
}

template <url::Component Which>
Completion url_setter(const Value& self, const Value* args, size_t argc) {
  std::optional<url::Url> u = url_of(self);
  if (!u) return Completion::normal(Value());
  // The outcome of the component change is not looked at: whatever `u` holds afterwards is
  // serialised and stored, and the query list is rebuilt even when another component was set.
  url::set_component(*u, Which, arg_at(args, argc, 0).to_string());
  store_url(self, *u);
  return Completion::normal(Value());
}

// Unlike the component setters this replaces the whole URL, so the old href is not needed and no
// base applies. The parse comes before any write: on the TypeError the object keeps its former URL
// and list.
Completion url_set_href(const Value& self, const Value* args, size_t argc) {
  std::optional<url::Url> u = url::parse(arg_at(args, argc, 0).to_string());
  if (!u) return throw_error("TypeError: Invalid URL");
  store_url(self, *u);
  return Completion::normal(Value());
}

// Accessors are stored as "__get_" and "__set_" properties; origin has a getter only. toString and
// toJSON share the href getter.
Value make_url_object(const url::Url& u) {
  using C = url::Component;
  const Value query = Value::from_string(u.query.value_or(""));
  Value object = Value::object_from_pairs({
      {"__href__", Value::from_string(u.serialize())},
      {"__get_href", Value::new_native(url_get_href)},
      {"__set_href", Value::new_native(url_set_href)},
      {"__get_origin", Value::new_native(url_get_origin)},
      {"__get_protocol", Value::new_native(url_getter<C::Protocol>)},
      {"__set_protocol", Value::new_native(url_setter<C::Protocol>)},
      {"__get_username", Value::new_native(url_getter<C::Username>)},
      {"__set_username", Value::new_native(url_setter<C::Username>)},
      {"__get_password", Value::new_native(url_getter<C::Password>)},
      {"__set_password", Value::new_native(url_setter<C::Password>)},
      {"__get_host", Value::new_native(url_getter<C::Host>)},
      {"__set_host", Value::new_native(url_setter<C::Host>)},
      {"__get_hostname", Value::new_native(url_getter<C::Hostname>)},
      {"__set_hostname", Value::new_native(url_setter<C::Hostname>)},
      {"__get_port", Value::new_native(url_getter<C::Port>)},
      {"__set_port", Value::new_native(url_setter<C::Port>)},
      {"__get_pathname", Value::new_native(url_getter<C::Pathname>)},
      {"__set_pathname", Value::new_native(url_setter<C::Pathname>)},
      {"__get_search", Value::new_native(url_getter<C::Search>)},
      {"__set_search", Value::new_native(url_setter<C::Search>)},
      {"__get_hash", Value::new_native(url_getter<C::Hash>)},
      {"__set_hash", Value::new_native(url_setter<C::Hash>)},
      {"searchParams", make_url_search_params(&query)},
      {"toString", Value::new_native(url_get_href)},
      {"toJSON", Value::new_native(url_get_href)},
  });
  // The back link can only be set once the object exists. Without it, edits through searchParams
  // would change the list but leave "__href__" as it was.
  if (std::optional<Value> params = get_own(object, "searchParams")) set_property(*params, "__url__", object);
  return object;
}

// The constructor's steps (§6.1 "API URL parser"): a base that does not
// parse, or an input that does not parse against it, is a TypeError.
std::optional<url::Url> api_parse(const Value* args, size_t argc) {
  const std::string input = arg_at(args, argc, 0).to_string();
  // An explicit undefined as base counts as no base, so the input must then be an absolute URL.
  if (argc < 2 || args[1].is_undefined()) return url::parse(input);
  std::optional<url::Url> base = url::parse(args[1].to_string());
  if (!base) return std::nullopt;
  return url::parse(input, &*base);
}

Completion url_construct(const Value&, const Value* args, size_t argc) {
  std::optional<url::Url> u = api_parse(args, argc);
  if (!u) return throw_error("TypeError: Invalid URL");
  return Completion::normal(make_url_object(*u));
}

Completion url_called_without_new(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Failed to construct 'URL': Please use the 'new' operator");
}

Completion url_can_parse(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(api_parse(args, argc).has_value()));
}

// The same parse as the constructor, but a failure is answered with null instead of a thrown
// TypeError.
Completion url_parse_static(const Value&, const Value* args, size_t argc) {
  std::optional<url::Url> u = api_parse(args, argc);
  return Completion::normal(u ? make_url_object(*u) : Value::null());
}

}  // namespace

// HTML §10.3.1 WorkerLocation: the worker's URL through the URL getters,
// read-only, with no URLSearchParams of its own.
Value make_worker_location(const url::Url& u) {
  using C = url::Component;
  // The shared getters need nothing but "__href__", so they work here unchanged; leaving out the
  // "__set_" entries is what makes the object read-only.
  return Value::object_from_pairs({
      {"__href__", Value::from_string(u.serialize())},
      {"__class__", Value::from_str("WorkerLocation")},
      {"__get_href", Value::new_native(url_get_href)},
      {"__get_origin", Value::new_native(url_get_origin)},
      {"__get_protocol", Value::new_native(url_getter<C::Protocol>)},
      {"__get_host", Value::new_native(url_getter<C::Host>)},
      {"__get_hostname", Value::new_native(url_getter<C::Hostname>)},
      {"__get_port", Value::new_native(url_getter<C::Port>)},
      {"__get_pathname", Value::new_native(url_getter<C::Pathname>)},
      {"__get_search", Value::new_native(url_getter<C::Search>)},
      {"__get_hash", Value::new_native(url_getter<C::Hash>)},
      {"toString", Value::new_native(url_get_href)},
  });
}

// "__construct__" serves `new URL(...)` and "__call__" a plain call, which throws; canParse and
// parse are the static functions.
Value make_url_constructor() {
  return Value::object_from_pairs({{"__construct__", Value::new_native(url_construct)},
                                   {"__call__", Value::new_native(url_called_without_new)},
                                   {"canParse", Value::new_native(url_can_parse)},
                                   {"parse", Value::new_native(url_parse_static)}});
}

}  // namespace js
