// The steps a lowered for-await loop calls: GetIterator(obj, async)
// (ECMA-262 §7.4.3) and the check of each step's result (§7.4.8
// IteratorNext steps 4-5, then IteratorComplete).
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

bool is_object_value(const Value& v) { return v.is_object_type(); }

}  // namespace

// [iterator, whether it is asynchronous]: the object's Symbol.asyncIterator
// iterator, else its Symbol.iterator one, whose steps the loop awaits (the
// values a synchronous iterator gives are awaited one by one, as
// CreateAsyncFromSyncIterator does).
Completion async_iter_open_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  const Value& iterable = arg_at(args, argc, 0);
  if (iterable.is_nullish())
    return throw_error("TypeError: " + iterable.to_string() + " is not async iterable");
  for (const bool asynchronous : {true, false}) {
    Completion method = read_member(*vm, iterable, asynchronous ? "@@asyncIterator" : "@@iterator");
    if (method.thrown) return method;
    if (method.value.is_nullish()) continue;
    if (!is_callable(method.value)) return throw_error("TypeError: object is not async iterable");
    Completion iterator = call_function(*vm, method.value, iterable, nullptr, 0);
    if (iterator.thrown) return iterator;
    if (!is_object_value(iterator.value))
      return throw_error(asynchronous ? "TypeError: Result of the Symbol.asyncIterator method is not an object"
                                      : "TypeError: Result of the Symbol.iterator method is not an object");
    return Completion::normal(Value::new_array({std::move(iterator.value), Value::boolean(asynchronous)}));
  }
  return throw_error("TypeError: object is not async iterable");
}

// Whether a step's result says the iterator is done; a result that is not
// an object is a TypeError.
Completion async_iter_done_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  const Value& result = arg_at(args, argc, 0);
  if (!is_object_value(result))
    return throw_error("TypeError: Iterator result " + result.to_string() + " is not an object");
  Completion done = read_member(*vm, result, "done");
  if (done.thrown) return done;
  return Completion::normal(Value::boolean(done.value.to_boolean()));
}

}  // namespace js
