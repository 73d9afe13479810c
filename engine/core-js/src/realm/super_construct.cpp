// `super(args)` in a derived class constructor ("__super_construct"). The
// class's `new` has already made the object with the derived prototype
// (ECMA-262 §10.1.13 OrdinaryCreateFromConstructor with NewTarget); a parent
// written in script runs on it as a call. A built-in parent must give the
// object its internal slots instead (§10.2.2 [[Construct]], §13.3.7.1 super
// calls): one that can build straight into a given object ("__construct_into__",
// Promise, whose resolving functions must settle that very object) does so;
// any other constructs its own object, whose slots the new object takes over
// while it keeps the derived prototype.
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {
namespace {

bool is_builtin_constructor(const Value& parent) {
  return parent.is_object() && !has_own(parent, "__bound_target__") &&
         (has_own(parent, "__construct__") || has_own(parent, "__errctor__") || has_own(parent, "__call__"));
}

// Keys the object made by `new` keeps as its own: its constructor link (the
// derived prototype) and whatever it holds already.
bool kept_by_receiver(const Value& receiver, const Value& made, const std::string& key) {
  if (key == "__protolink__" || key == "__proto_override__") return true;
  // An error's own "name" is its class's name; the derived class names
  // itself through its prototype (§20.5.3.3: "name" lives on prototypes).
  if (key == "name" && has_own(made, "__errname__")) return true;
  return has_own(receiver, key);
}

void take_over_slots(const Value& receiver, const Value& made) {
  std::vector<std::pair<std::string, Value>> entries = made.props()->entries;
  for (auto& [key, value] : entries)
    if (!kept_by_receiver(receiver, made, key)) set_property(receiver, key, std::move(value));
}

}  // namespace

// (parent, this, arguments as an array or array-like, new.target).
Completion super_construct_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  const Value& parent = arg_at(args, argc, 0);
  const Value& receiver = arg_at(args, argc, 1);
  std::vector<Value> list;
  if (const Value& given = arg_at(args, argc, 2); given.is_array()) {
    list = given.array_data()->items;
  } else if (vm && !given.is_nullish()) {
    if (Completion c = create_list_from_array_like(*vm, given, list); c.thrown) return c;
  }
  if (!vm) return Completion::normal(receiver);
  if (receiver.is_array() && is_builtin_constructor(parent)) {
    // The Array a subclass's `new` made takes the elements Array(...) gives.
    Completion made = construct(*vm, parent, list.data(), list.size(), "");
    if (made.thrown) return made;
    if (made.value.is_array()) {
      ArrayData& from = *made.value.array_data();
      ArrayData& into = *receiver.array_data();
      into.items = std::move(from.items);
      // `super(3)` leaves three holes, as Array(3) does.
      for (size_t at = 0; from.holes && at < into.items.size(); ++at)
        if (element_hole_bit(*from.holes, at)) mark_array_holes(into, at, at + 1);
    }
    return Completion::normal(receiver);
  }
  if (!is_builtin_constructor(parent) || !receiver.is_object()) {
    // A parent written in script runs on the object; one that returns an
    // object of its own gives that (ECMA-262 §10.2.2 [[Construct]] step 10).
    const Value& new_target = arg_at(args, argc, 3);
    Completion ran = new_target.is_undefined()
                         ? call_function(*vm, parent, receiver, list.data(), list.size())
                         : call_with_new_target(*vm, parent, receiver, list.data(), list.size(), new_target);
    if (ran.thrown || ran.value.is_object_type()) return ran;
    return Completion::normal(receiver);
  }
  if (auto into = get_own(parent, "__construct_into__"); into && into->is_heap_kind(HeapKind::Native)) {
    Completion built = into->native_fn()(receiver, list.data(), list.size());
    if (built.thrown) return built;
    return Completion::normal(receiver);
  }
  Completion made = construct(*vm, parent, list.data(), list.size(), "");
  if (made.thrown) return made;
  // A built-in whose instances are not property lists (Array, Function)
  // leaves the object as it is.
  if (made.value.is_object() && made.value.props() != receiver.props()) take_over_slots(receiver, made.value);
  return Completion::normal(receiver);
}

// (value, bound, this): what a derived constructor's `return value` gives
// (ECMA-262 §10.2.2 [[Construct]] steps 10-12). An object is the result;
// undefined gives `this`, which a super call must have bound; any other
// value is a TypeError.
Completion derived_result_native(const Value&, const Value* args, size_t argc) {
  const Value& value = arg_at(args, argc, 0);
  if (value.is_object_type()) return Completion::normal(value);
  if (!value.is_undefined())
    return throw_error("TypeError: Derived constructors may only return object or undefined");
  if (!arg_at(args, argc, 1).to_boolean())
    return throw_error(
        "ReferenceError: Must call super constructor in derived class before accessing 'this' or returning from "
        "derived constructor");
  return Completion::normal(arg_at(args, argc, 2));
}

// (bound): a super call's binding of `this` (ECMA-262 §9.1.1.3.1
// BindThisValue): once bound, a second call throws after its parent ran.
Completion derived_bind_native(const Value&, const Value* args, size_t argc) {
  if (arg_at(args, argc, 0).to_boolean()) return throw_error("ReferenceError: Super constructor may only be called once");
  return Completion::normal(Value::boolean(true));
}

}  // namespace js
