#pragma once
// The natives and value makers the global table binds; their bodies live
// with their subjects (core constructors, number functions, Math, the web
// platform objects, the document's location, dialogs, DOM interfaces,
// performance).
#include <string_view>

#include "js/env.h"
#include "js/value.h"

namespace js {

// ---- number and text functions ----
// ToNumber (ECMA-262 §7.1.4): an object's conversion methods run; a Symbol
// or BigInt throws a TypeError.
Completion to_number_value(const Value& v);
Completion parse_int_native(const Value& self, const Value* args, size_t argc);
Completion parse_float_native(const Value& self, const Value* args, size_t argc);
Completion global_is_nan_native(const Value& self, const Value* args, size_t argc);
Completion global_is_finite_native(const Value& self, const Value* args, size_t argc);
// Number's own tests, which never convert their argument.
Completion number_is_nan_native(const Value& self, const Value* args, size_t argc);
Completion number_is_finite_native(const Value& self, const Value* args, size_t argc);
Completion number_is_integer_native(const Value& self, const Value* args, size_t argc);
Completion number_is_safe_integer_native(const Value& self, const Value* args, size_t argc);
// escape and unescape (ECMA-262 §B.2.1).
Completion escape_native(const Value& self, const Value* args, size_t argc);
Completion unescape_native(const Value& self, const Value* args, size_t argc);

// ---- the engine's own helpers callable by name ----
Completion ystar_native(const Value& self, const Value* args, size_t argc);
Completion accessor_key_native(const Value& self, const Value* args, size_t argc);
Completion iterarr_native(const Value& self, const Value* args, size_t argc);
Completion make_generator_native(const Value& self, const Value* args, size_t argc);
Completion dynamic_import_native(const Value& self, const Value* args, size_t argc);

// ---- small natives shared by several rows ----
// The rest element of an object pattern: (source, the keys named before it).
Completion object_rest_native(const Value& self, const Value* args, size_t argc);
// The keys a for-in loop over its one argument visits, own then inherited.
Completion for_in_keys_native(const Value& self, const Value* args, size_t argc);
// A lowered for-await loop's GetIterator(obj, async) and step check.
Completion async_iter_open_native(const Value& self, const Value* args, size_t argc);
Completion async_iter_done_native(const Value& self, const Value* args, size_t argc);
// A tagged template's strings object: (site number, cooked strings, raw strings).
Completion template_object_native(const Value& self, const Value* args, size_t argc);
// `super(args)` of a derived class: (parent, this, the arguments).
Completion super_construct_native(const Value& self, const Value* args, size_t argc);
Completion derived_result_native(const Value& self, const Value* args, size_t argc);
Completion derived_bind_native(const Value& self, const Value* args, size_t argc);
// Class definitions' members, `super` through a home object and private names.
Completion class_define_native(const Value& self, const Value* args, size_t argc);
Completion class_heritage_native(const Value& self, const Value* args, size_t argc);
Completion class_name_native(const Value& self, const Value* args, size_t argc);
Completion class_call_error_native(const Value& self, const Value* args, size_t argc);
Completion define_fields_native(const Value& self, const Value* args, size_t argc);
Completion super_get_native(const Value& self, const Value* args, size_t argc);
Completion super_set_native(const Value& self, const Value* args, size_t argc);
Completion private_get_native(const Value& self, const Value* args, size_t argc);
Completion private_set_native(const Value& self, const Value* args, size_t argc);
Completion private_call_native(const Value& self, const Value* args, size_t argc);
Completion private_update_native(const Value& self, const Value* args, size_t argc);
Completion private_define_native(const Value& self, const Value* args, size_t argc);
Completion private_in_native(const Value& self, const Value* args, size_t argc);
Completion private_brand_native(const Value& self, const Value* args, size_t argc);
Completion null_native(const Value& self, const Value* args, size_t argc);
Completion empty_array_native(const Value& self, const Value* args, size_t argc);
Completion alert_native(const Value& self, const Value* args, size_t argc);
Completion confirm_native(const Value& self, const Value* args, size_t argc);
Completion prompt_native(const Value& self, const Value* args, size_t argc);
// The current time in whole milliseconds since the Unix epoch.
Completion date_now_native(const Value& self, const Value* args, size_t argc);
// Milliseconds since the thread's performance time origin.
Completion performance_now_native(const Value& self, const Value* args, size_t argc);

// ---- Math ----
// The native of a Math method by name, or null.
NativeFn math_function_by_name(std::string_view name);
Value make_math_object(const GlobalBindings& built);
// Map and Set: constructor objects with their realm's prototypes.
Value make_map_constructor(const GlobalBindings& built);
Value make_set_constructor(const GlobalBindings& built);

// ---- the language's constructors and values ----
Value make_global_object(const GlobalBindings& built);
Value make_this_global(const GlobalBindings& built);
Value make_promise_constructor(const GlobalBindings& built);
// Promise.all, allSettled, race, any, allKeyed and allSettledKeyed by name,
// or null.
NativeFn promise_combinator_static(std::string_view name);
Value make_symbol_object(const GlobalBindings& built);
Value make_console_global(const GlobalBindings& built);
Value make_string_constructor(const GlobalBindings& built);
Value make_number_constructor(const GlobalBindings& built);
Value make_boolean_constructor(const GlobalBindings& built);
Value make_array_constructor(const GlobalBindings& built);
Value make_object_constructor(const GlobalBindings& built);
Value make_function_constructor(const GlobalBindings& built);
Value make_json_object(const GlobalBindings& built);
Value make_iterator_global(const GlobalBindings& built);
Value make_reflect_object(const GlobalBindings& built);
Value make_proxy_constructor(const GlobalBindings& built);
Value make_bigint_constructor(const GlobalBindings& built);
Value make_date_constructor(const GlobalBindings& built);
Value make_nan_global(const GlobalBindings& built);
Value make_infinity_global(const GlobalBindings& built);
Value make_undefined_global(const GlobalBindings& built);
Value make_false_global(const GlobalBindings& built);

// ---- the web platform's objects ----
Value make_abort_signal_object(const GlobalBindings& built);
Value make_indexed_db_object(const GlobalBindings& built);
Value make_websocket_constructor(const GlobalBindings& built);
Value make_custom_elements_object(const GlobalBindings& built);
Value make_crypto_object(const GlobalBindings& built);
Value make_import_meta_object(const GlobalBindings& built);
Value make_css_object(const GlobalBindings& built);
Value make_local_storage_object(const GlobalBindings& built);
Value make_session_storage_object(const GlobalBindings& built);
Value make_intersection_observer_entry(const GlobalBindings& built);
Value make_navigator_global(const GlobalBindings& built);
Value make_url_global(const GlobalBindings& built);
Value make_history_global(const GlobalBindings& built);
Value make_location_global(const GlobalBindings& built);
Value make_origin_global(const GlobalBindings& built);
Value make_secure_context_global(const GlobalBindings& built);
Value make_performance_object(const GlobalBindings& built);
Value make_performance_observer_constructor(const GlobalBindings& built);

// The window's style queries: matchMedia's media-query list and
// getComputedStyle's snapshot (an empty object for anything but an element).
Completion match_media_native(const Value& self, const Value* args, size_t argc);
Completion get_computed_style_native(const Value& self, const Value* args, size_t argc);

// ---- DOM interface objects ----
Value make_interface_object(std::string_view name);
Value make_node_filter_object(const GlobalBindings& built);
Value make_dom_parser_constructor(const GlobalBindings& built);

}  // namespace js
