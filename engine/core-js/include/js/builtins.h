#pragma once
// The built-in library the interpreter reaches: property reads on any value,
// the intrinsic executor, error objects and a few shared helpers.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "js/source_span.h"
#include "js/value.h"

namespace js {

struct Vm;
struct CodeVec;
struct Env;

// value.name by the built-in tables (own properties, primitive methods); no
// prototype walk, no getters; never throws.
Value get_member(const Value& v, std::string_view name);
// Object.prototype's hasOwnProperty, propertyIsEnumerable, isPrototypeOf,
// toLocaleString and valueOf as the built-in natives (one cell per thread),
// whatever a realm's prototype holds now; undefined for other names.
Value object_prototype_native(std::string_view name);
// value[key]: characters, elements, then get_member.
Value get_index(const Value& v, const Value& key);
// Whether the text form of value[index] is `text` (sort and search natives).
bool index_value_text_eq(const Value& v, const Value& index, std::string_view text);
Completion call_intrinsic(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc);
// The same for a built-in called as a value: one that carries words of its
// own (Value::new_intrinsic_with_words) reads them from `callee`.
Completion call_intrinsic(Vm& vm, const Value& callee, const Value& self, const Value* args, size_t argc);
// The arm of Reflect.construct(target, argumentsList, newTarget).
Completion reflect_construct(Vm& vm, const Value* args, size_t argc);
// Construct(target, args, newTarget) for a target is_constructor accepts;
// `text` names the target in a "not a constructor" error.
Completion construct_with_new_target(Vm& vm, const Value& target, const Value* args, size_t argc,
                                     const Value& new_target, const std::string& text);
// f.bind(thisArg, ...args): a TypeError for a target that is not callable.
Completion bind_function(Vm& vm, const Value& target, const Value* args, size_t argc);
// ECMA-262 §7.3.19 CreateListFromArrayLike: an Array's elements, or the
// elements an object's "length" names, read as property reads (getters run);
// a primitive is a TypeError.
Completion create_list_from_array_like(Vm& vm, const Value& v, std::vector<Value>& out);
uint8_t array_method_intrinsic_id(std::string_view name);  // 255: none
// A native array method by name, or undefined.
Value array_method_native(std::string_view name);
// [index, element] Arrays in element order, the index a number counting
// from 0: the entries of Array.prototype.entries, and of a DOMTokenList
// over its tokens.
std::vector<Value> index_entry_pairs(const std::vector<Value>& items);
std::vector<Value> token_entry_pairs(const std::vector<std::string>& tokens);
// toString, toFixed, toPrecision, toExponential and valueOf of numbers, or
// undefined; number_method_native adds toLocaleString.
Value number_format_native(std::string_view name);
Value number_method_native(std::string_view name);
// toString and valueOf of booleans (each checks its receiver), or undefined.
Value boolean_method_native(std::string_view name);
// Elements of an Array, or of an array-like Object ("length" and indexes);
// an array-like longer than any element list may be is refused unread.
enum class ArrayLike : uint8_t { No, Yes, TooLong };
ArrayLike array_like_to_vec(const Value& v, std::vector<Value>& out);

// SameValueZero (ECMA-262 §7.2.11): NaN equals NaN, +0 equals −0, other
// values as strict equality compares them.
bool same_value_zero(const Value& a, const Value& b);
// A Map over the collected items: element 0 of each is a key, element 1 its
// value (read as index reads; a later equal key replaces the value).
Value make_map_from_items(const std::vector<Value>& items);
// A Map over what `iterate_to_vec` gives for `iterable` (none: empty).
Value make_map_object(const Value* iterable = nullptr);

// escape's and unescape's text forms (ECMA-262 §B.2.1; a character beyond
// U+FFFF escapes as its two %u code units, and such a pair unescapes to it).
std::string escape_text(std::string_view text);
std::string unescape_text(std::string_view text);
// application/x-www-form-urlencoded text of a name or value: component-mode
// URI encoding with each space written "+".
std::string form_urlencode(std::string_view text);

Value new_error_object(std::string_view class_name, const Value* args, size_t argc);
// A DOMException: an error object named `name` with `message` and the
// name's legacy "code" (WebIDL §3.14.1, the error names table; 0 for names
// without one).
Value new_dom_exception(std::string_view name, std::string_view message);
// Classifies an engine message into an error class and makes the object.
Value error_from_message(std::string_view message);
Value error_from_string(std::string message);
// Whether error_stack_text would set "stack" on `v`: an error-like object
// that has "message" and no "stack".
bool wants_stack_text(const Value& v);
// Sets "stack" on such an object, V8's form: its header line, then one
// "    at NAME (URL:LINE:COLUMN)" line a frame, innermost first.
void error_stack_text(const Value& v, const std::vector<StackFrameSite>& sites);
// Where a throw of `thrown` that no handler caught stood (its top frame),
// kept for the report of it: a value thrown on through outer runs keeps the
// place it was first thrown from. And where a thrown value came from: that
// place, else an error's own top frame as its stack recorded it.
void note_uncaught_throw_site(const Value& thrown, const CodeVec& code, uint64_t index);
std::optional<StackFrameSite> where_thrown(const Value& thrown);
// How many frames an error records: Error.stackTraceLimit as a script left
// it (10 unless set; none when it is no number).
size_t stack_trace_limit(Vm& vm);
// Error.prototype.toString, Error.captureStackTrace and Error.isError, one
// shared cell each.
// A built-in constructor object: its prototype (which names it back), "length",
// "name", and the natives `new` and a call run.
Value builtin_constructor_object(NativeFn construct, NativeFn call, Value prototype, std::string_view name,
                                 uint8_t length);
// `new Error(message, options)` and its kin for class `class_name`: the
// message converted as script sees it (its toString may throw), then
// new_error_object.
Completion construct_error_object(Vm& vm, std::string_view class_name, const Value* args, size_t argc);
Value error_prototype_to_string_native();
Value error_capture_stack_trace_native();
Value error_is_error_native();
// A primitive of any value without running script.
Value primitive_of(Value v);
// What Function.prototype.toString gives for a callable value: a script
// function's text as the engine keeps it, "function NAME() { [native code] }"
// for the others.
std::string function_source_text(const Value& fn);
// Function.prototype.toString, one shared cell.
Value function_to_string_native();
void bind_parameters(Env& env, const std::vector<std::string>& params, const Value* args, size_t argc);
// The kinds of script function, each with its own constructor and prototype.
enum class FunctionKind : uint8_t { Normal, Async, Generator, AsyncGenerator };
// The Function constructor and its async and generator kin, called or under
// `new` (ECMA-262 §20.2.1.1.1 CreateDynamicFunction): "(function anonymous("
// params "\n) {\n" body "\n})" with the kind's keywords, each argument
// through ToString, run in a fresh root scope.
Completion construct_dynamic_function(Vm& vm, const Value* args, size_t argc,
                                      FunctionKind kind = FunctionKind::Normal);
// The kind a script function was written as; Normal for any other value.
FunctionKind function_kind_of(const Value& fn);
// The realm's constructor of functions of `kind`: Function, or
// %AsyncFunction%, %GeneratorFunction%, %AsyncGeneratorFunction% (ECMA-262
// §27.7.1, §27.3.1, §27.4.1), made on first use; undefined when the realm has
// no Function.
Value function_kind_constructor(Vm& vm, FunctionKind kind);
// Its "prototype" (%AsyncFunction.prototype% and the like), the
// [[Prototype]] of every function of the kind.
Value function_kind_prototype(Vm& vm, FunctionKind kind);
Completion noop_native(const Value& self, const Value* args, size_t argc);
// BigInt.prototype.toString(radix), toLocaleString and valueOf.
Completion bigint_to_string_native(const Value& self, const Value* args, size_t argc);
Completion bigint_to_locale_string_native(const Value& self, const Value* args, size_t argc);
Completion bigint_value_of_native(const Value& self, const Value* args, size_t argc);
Completion native_this_to_string(const Value& self, const Value* args, size_t argc);
Completion native_object_to_string(const Value& self, const Value* args, size_t argc);
// hasOwnProperty: whether the receiver has the key as an own, visible property.
Completion native_has_own_property(const Value& self, const Value* args, size_t argc);
Value intern_str(std::string_view text);
// A string of one character read out of a text (s[i], charAt): an ASCII
// byte comes from a per-thread table, so reading a text piece by piece does
// not allocate.
Value char_str(std::string_view piece);
// One shared cell per native entry (or intrinsic id) and thread: method
// reads hand out a new reference to it rather than a fresh cell per read;
// natives and intrinsics compare by entry and id, so sharing shows nowhere.
Value shared_native(NativeFn fn);
Value shared_intrinsic(IntrinsicId id);

// Promise objects: an object with no properties of its own whose list holds
// the promise's record (js/promise_record.h): its state (0 pending, 1
// fulfilled, 2 rejected), result and reactions. Member reads answer
// Promise.prototype's methods (member_read.cpp).
Value new_promise(int state, Value v);
// Makes `object` (a derived class's new instance) a pending promise: it gets
// a record; its methods come from its prototype.
void make_promise_in(const Value& object);
// Settles a pending promise once (fulfilling with a promise adopts it) and
// turns its reactions into jobs; any later settlement is ignored.
void settle_promise(const Value& promise, bool fulfilled, const Value& v);
inline void resolve_promise(const Value& promise, const Value& v) { settle_promise(promise, true, v); }
// The same fulfilment with an object its caller has shown to have no "then"
// anywhere on its chain, so the read that settle_promise makes of it would
// find nothing (ECMA-262 §27.2.1.3.2 steps 9-13): it is not made.
void fulfil_promise_with_non_thenable(const Value& promise, const Value& v);
bool is_promise(const Value& v);
// A promise's state as a number (0 for any other value), and its result
// (undefined while pending or for any other value).
double promise_state(const Value& promise);
Value promise_result(const Value& promise);
// A member read on a promise new_promise made that has no property of its
// own: what the realm's Promise.prototype holds under the name (a script's
// replacement of a method included), a getter there run on the promise;
// none where the full read must decide.
std::optional<Completion> promise_prototype_read(Vm& vm, const Value& promise, std::string_view name);
// The same read where Promise.prototype holds a data property under the
// name: the value there, or null where promise_prototype_read must decide.
const Value* promise_prototype_data(Vm& vm, const Value& promise, std::string_view name);
// Adds an engine reaction record to a pending promise's list: one with
// "__resume__" (an awaiting frame's id), "adopt" (a promise that follows this
// one) or "combine" and "idx" (a combinator's input).
void add_promise_reaction(const Value& promise, Value record);
// ECMA-262 [[PromiseIsHandled]] set, as a then, an await or a combinator
// does whether or not the promise has settled (a rejected one is then no
// longer reported as unhandled).
void mark_promise_handled(const Value& promise);
// The native answering its own receiver.
Completion return_this(const Value& self, const Value* args, size_t argc);
// The native throwing its first argument.
Completion rethrow_native(const Value& self, const Value* args, size_t argc);
// The rejection handler of a reaction whose own is missing or not callable
// (ECMA-262 §27.2.5.4 step 4, "Thrower"): the reason passes on unchanged.
inline constexpr NativeFn default_reject_handler = rethrow_native;
// The resolve (`fulfil`) or reject function of a promise: a bound function
// over the settling native with the promise as its this.
Value make_bound_function(const Value& promise, bool fulfil);
// A bound function over a native: `fn` called with `self` as its this and
// `args` before the call's own.
Value bind_promise_native(NativeFn fn, Value self, std::vector<Value> args = {});
// The same as a function script sees with "length" 1 and "name" "" of its
// own (ECMA-262 §27.2.1.3: the resolving functions, the combinators'
// element functions and finally's handlers).
Value bind_promise_function(NativeFn fn, Value self, std::vector<Value> args = {});
Value promise_then(const Value& promise, const Value& on_fulfilled, const Value& on_rejected);
// The result promise of a combinator ("all", "allSettled", "any" or "race")
// over `items`; inputs already settled are counted before it returns.
Value settle_promise_combinator(std::vector<Value> items, std::string_view mode);
// One input's outcome (`index` in the input order) handed to its combinator
// record; nothing once the record is done.
void promise_combinator_step(const Value& record, uint64_t index, bool fulfilled, const Value& value);
// What `new` accepts (reflect_calls.cpp).
bool is_constructor(const Value& v);
// ECMA-262 §27.2.1.5 NewPromiseCapability: a promise of the engine's own
// (no functions) for the engine's Promise, else what `new C(executor)` makes
// with the two functions the executor received; `thrown` with the error
// when C is no constructor or gives no callable functions.
struct PromiseCapability {
  Value promise, resolve, reject;
  bool thrown = false;
  Value error;
};
PromiseCapability new_promise_capability(Vm& vm, const Value& constructor);
// A reaction's result that is another constructor's capability: its resolve
// and reject functions and its promise.
Value capability_record(const PromiseCapability& cap);
// Hands a reaction's outcome to its result: an engine promise settles, a
// capability record's function is called.
void settle_reaction_result(Vm& vm, const Value& result, bool fulfilled, const Value& v);
// ECMA-262 §27.2.5.4.1 PerformPromiseThen with the result given (an engine
// promise or a capability record).
void perform_promise_then(const Value& promise, const Value& on_fulfilled, const Value& on_rejected,
                          const Value& result);
// One fewer input left to count; the last settles the result (what a
// capability's resolve threw then comes back).
Completion count_down_combinator(const Value& record);

// ---- value copies ----
// What a deep copy does with a value that contains itself: the copy holds
// the same cycle (structured data), or the copy is refused with
// "TypeError: Converting circular structure to JSON" (JSON).
enum class CopyCycles : uint8_t { Keep, Refuse };
// A copy of Arrays (every element) and ordinary objects (only their visible
// own properties named in `allowed_keys`, in their order); every other value
// is shared. A part reached twice is copied once.
Completion deep_copy_value(const Value& value, std::span<const std::string> allowed_keys, CopyCycles cycles);

// ---- objects: attributes, the Object natives, class tags, proxies ----
// Stores a data property with its enumerable and read-only markers (the
// configurable marker is left as it is).
void define_data_property(const Value& object, std::string_view key, Value v, bool enumerable, bool read_only);
// CopyDataProperties (ECMA-262 §7.3.25) into an object being made (an
// object literal's spread, a rest pattern's object): every own enumerable
// property of `source` but the `excluded` keys (stored keys), read with
// [[Get]] so that getters and proxy traps run, becomes a data property.
Completion copy_data_properties(Vm& vm, const Value& target, const Value& source,
                                std::span<const std::string> excluded = {});
// The Object constructor's native by member name ("__construct__" included), or null.
NativeFn object_static_native(std::string_view name);
// The same as a function value carrying its "name" and "length".
Value object_static_value(std::string_view name);
// Object.prototype's __defineGetter__, __defineSetter__, __lookupGetter__
// and __lookupSetter__ (ECMA-262 Annex B.2.2), not enumerable, appended to
// the prototype's members.
void add_legacy_accessor_methods(std::vector<std::pair<std::string, Value>>& prototype);
// The same method by name (marked or not), for values whose chain ends
// without reaching Object.prototype's own list; undefined for other names.
Value legacy_accessor_method(std::string_view name);
// Object.prototype.toString: "[object " + the class tag + "]".
Completion object_prototype_to_string(const Value& self, const Value* args, size_t argc);
// The Reflect namespace's native by member name, or null.
NativeFn reflect_native(std::string_view name);
// The namespace's member by name: its native with its name and length.
Value reflect_member(std::string_view name);
// A proxy over arguments 0 (target) and 1 (handler), or the TypeError
// "Cannot create proxy with a non-object as target or handler".
Completion make_proxy(const Value* args, size_t argc);
// A platform object's proxy over a non-callable target: as make_proxy, and a
// read of a name its target's chain holds as a plain data property (a
// method on the interface's prototype) answers that value without the get
// trap, as WebIDL §3.9's legacy platform objects without
// [LegacyOverrideBuiltIns] read their members. Other names go to the trap.
Completion make_platform_proxy(const Value& target, const Value& handler);
Completion proxy_construct_native(const Value& self, const Value* args, size_t argc);
// Proxy called without new: the TypeError "Constructor Proxy requires 'new'".
Completion proxy_call_native(const Value& self, const Value* args, size_t argc);
// {proxy, revoke}: revoke cuts the proxy from its target and handler.
Completion proxy_revocable_native(const Value& self, const Value* args, size_t argc);
bool is_proxy(const Value& v);
// A proxy's handler asked for `trap` with (target, rest...): `trapped` when
// the handler has the trap (or the proxy was revoked, or reading the trap
// threw), with its outcome in `result`; otherwise the caller runs the
// operation on `target`.
struct ProxyTrapCall {
  bool trapped = false;
  Completion result;
  Value target;
};
ProxyTrapCall call_proxy_trap(const Value& proxy, std::string_view trap, std::initializer_list<Value> rest);
// Whether an Object's list is a proxy's (its target slot tried first where
// make_proxy puts it).
bool is_proxy_list(const PropList& p);
// A proxy's target (null once revoked); none for any other value.
std::optional<Value> proxy_target_of(const Value& proxy);
// True (with the TypeError in `error`) when `proxy` was revoked.
bool is_revoked_proxy(const Value& proxy, std::string_view trap, Completion& error);
// 0 for a proxy over a non-callable target, 1 callable, 2 also a constructor.
int proxy_call_kind(const Value& proxy);
// A proxy's [[Call]] and [[Construct]] through its apply and construct traps.
Completion proxy_call(Vm& vm, const Value& proxy, const Value& self, const Value* args, size_t argc);
Completion proxy_construct(Vm& vm, const Value& proxy, const Value* args, size_t argc, const Value& new_target);
// A proxy's [[Get]], [[Set]] (answering whether the write was taken) and
// [[HasProperty]] through its get, set and has traps, for a stored key.
Completion proxy_get(Vm& vm, const Value& proxy, std::string_view name, const Value& receiver);
Completion proxy_set(Vm& vm, const Value& proxy, std::string_view name, const Value& v, const Value& receiver);
Completion proxy_has(Vm& vm, const Value& proxy, std::string_view name);

// ---- string helpers ----
// The text padded to `target` characters (scalar values) with `fill`
// repeated and cut, at the start or the end; unchanged when it is not
// shorter or the fill is empty (ECMA-262 §22.1.3.17.1).
std::string string_pad(std::string_view text, uint64_t target, std::string_view fill, bool at_start);

// String.raw(template, ...substitutions).
Completion string_raw_native(const Value& self, const Value* args, size_t argc);

// ---- percent-encoding ----
// The text's UTF-8 bytes, each outside the unreserved set as "%" and two
// upper-case hex digits; `keep_reserved` also keeps ";/?:@&=+$,#" (encodeURI).
std::string uri_encode(std::string_view text, bool keep_reserved);
// Escapes "%XX" as their bytes, anything else (a "%" starting no escape
// included) as it is; the bytes read as UTF-8 with each ill-formed part
// U+FFFD. Never fails (URL parameters and script URLs).
std::string uri_decode(std::string_view text);
// The four URI globals; the decoders throw URIError "URI malformed" on an
// escape that is cut short or spells no well-formed UTF-8 character.
Completion encode_uri_component_native(const Value& self, const Value* args, size_t argc);
Completion encode_uri_native(const Value& self, const Value* args, size_t argc);
Completion decode_uri_component_native(const Value& self, const Value* args, size_t argc);
Completion decode_uri_native(const Value& self, const Value* args, size_t argc);

// Argument i of a native's argument list (undefined past the count).
inline const Value& arg_at(const Value* args, size_t argc, size_t i) {
  static const Value kUndefined;
  return i < argc ? args[i] : kUndefined;
}

// Thrown-value helpers for natives.
inline Completion throw_error(std::string_view message) { return Completion::thrown_value(error_from_message(message)); }

}  // namespace js
