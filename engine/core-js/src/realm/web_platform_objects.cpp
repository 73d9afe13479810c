// The web platform's namespace and constructor objects of a realm, member
// by member; the natives behind most of them belong to their own subsystems
// and answer undefined until they are written.
#include "dom/custom_elements.h"
#include "js/builtins.h"
#include "js/crypto.h"
#include "js/event_objects.h"
#include "js/indexed_db.h"
#include "js/navigator.h"
#include "js/page_location.h"
#include "js/script_threads.h"
#include "js/web_storage.h"
#include "js/thread_lookups.h"
#include "realm/global_natives.h"

namespace js {

namespace {

// customElements.get: the constructor registered under the name (ASCII
// lower-cased, as define stores it), or undefined.
Completion custom_element_get(const Value&, const Value* args, size_t argc) {
  std::string name = argc ? args[0].to_string() : std::string();
  // Only the bytes A to Z change, so "My-Tag" is looked up as "my-tag". The bytes of a non-ASCII
  // character fall outside the range and pass through as they are. A name lower-cased by any wider
  // rule here would miss the entry.
  for (char& c : name)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return Completion::normal(ce_definition_lookup(name).value_or(Value()));
}

}  // namespace

// A plain property list tagged with its interface name. It holds the two static methods and gets
// no construct entry here.
Value make_abort_signal_object(const GlobalBindings&) {
  return Value::object_from_pairs({{"__dom_iface__", Value::from_str("AbortSignal")},
                                   {"abort", Value::new_native(abort_signal_abort)},
                                   {"timeout", Value::new_native(abort_signal_timeout)}});
}

// The call without arguments picks the overload that takes none, so this forwards and does not
// recurse.
Value make_indexed_db_object(const GlobalBindings&) { return make_indexed_db_object(); }

Value make_websocket_constructor(const GlobalBindings&) { return make_websocket_constructor_object(); }

Value make_custom_elements_object(const GlobalBindings&) {
  // `define` is an intrinsic id, while its three neighbours are native function pointers. A change
  // to how elements are defined therefore belongs where that id is handled, not in this table.
  return Value::object_from_pairs({{"define", Value::new_intrinsic(IntrinsicId::DefineElement)},
                                   {"get", Value::new_native(custom_element_get)},
                                   {"upgrade", Value::new_native(custom_element_upgrade)},
                                   {"whenDefined", Value::new_native(custom_element_when_defined)}});
}

Value make_crypto_object(const GlobalBindings&) { return install_crypto(); }

Value make_import_meta_object(const GlobalBindings&) { return Value::object_from_pairs({{"url", Value::from_str("")}}); }

// Both storages come from one builder, and the flag alone tells them apart: true for local, false
// for session.
Value make_local_storage_object(const GlobalBindings&) { return make_storage_object(true); }
Value make_session_storage_object(const GlobalBindings&) { return make_storage_object(false); }

Value make_intersection_observer_entry(const GlobalBindings&) {
  // The members sit on the prototype with neutral defaults, so script can test for a name such as
  // "isIntersecting" without having an entry. Nothing here makes the outer object callable or
  // constructible.
  Value prototype = Value::object_from_pairs({
      {"isIntersecting", Value::boolean(false)},
      {"intersectionRatio", Value::number(0)},
      {"intersectionRect", Value::null()},
      {"boundingClientRect", Value::null()},
      {"rootBounds", Value::null()},
      {"target", Value::null()},
      {"time", Value::number(0)},
  });
  return Value::object_from_pairs({{"prototype", std::move(prototype)}});
}

Value make_navigator_global(const GlobalBindings&) { return make_navigator(); }
Value make_history_global(const GlobalBindings&) { return make_history_object(); }
Value make_url_global(const GlobalBindings&) { return make_url_constructor(); }

}  // namespace js
