// Array.fromAsync (ECMA-262 §23.1.2.2): its steps are an async function
// written in script, since each value, mapped value and iterator result is
// awaited. The native compiles that function for the call and hands it the
// well-known symbols it looks the iterators up by, so that a script that
// replaced the global Symbol changes nothing.
#include <string_view>

#include "builtins/array_from_async.h"
#include "builtins/native_names.h"
#include "js/builtins.h"
#include "js/env.h"
#include "js/vm.h"

namespace js {

namespace {

// The steps, as a function of the symbols that makes the async function.
// `C` is the this value when it is a constructor, else undefined.
constexpr std::string_view kFromAsyncSteps = R"js((function (asyncIteratorKey, iteratorKey) {
  "use strict";
  const apply = Reflect.apply, defineProperty = Object.defineProperty, ObjectOf = Object;
  const TypeErrorOf = TypeError, ArrayOf = Array;
  const isObject = (v) => (typeof v === "object" && v !== null) || typeof v === "function";
  const getMethod = (v, key) => {
    const f = v[key];
    if (f === undefined || f === null) return undefined;
    if (typeof f !== "function") throw new TypeErrorOf("Array.fromAsync: the iterator method is not a function");
    return f;
  };
  // CreateDataPropertyOrThrow.
  const define = (a, k, v) => {
    defineProperty(a, k, { __proto__: null, value: v, writable: true, enumerable: true, configurable: true });
  };
  // IteratorClose / AsyncIteratorClose after a throw: the iterator's return
  // runs (and its promise is awaited), what it does is ignored.
  const closeAfterThrow = async (iterator, isAsync) => {
    try {
      const close = iterator.return;
      if (close === undefined || close === null) return;
      const result = apply(close, iterator, []);
      if (isAsync) await result;
      else if (isObject(result)) { result.done; await result.value; }
    } catch (ignored) {}
  };
  // ToLength.
  const toLength = (v) => {
    const n = +v;
    if (!(n > 0)) return 0;
    if (n >= 9007199254740991) return 9007199254740991;
    return n - (n % 1);
  };
  return async function fromAsync(C, asyncItems, mapper, thisArg) {
    const mapping = mapper !== undefined;
    if (mapping && typeof mapper !== "function") throw new TypeErrorOf("Array.fromAsync: the mapper is not a function");
    const usingAsyncIterator = getMethod(asyncItems, asyncIteratorKey);
    const usingSyncIterator = usingAsyncIterator === undefined ? getMethod(asyncItems, iteratorKey) : undefined;
    if (usingAsyncIterator !== undefined || usingSyncIterator !== undefined) {
      const isAsync = usingAsyncIterator !== undefined;
      const iterator = apply(isAsync ? usingAsyncIterator : usingSyncIterator, asyncItems, []);
      if (!isObject(iterator)) throw new TypeErrorOf("Array.fromAsync: the iterator is not an object");
      const next = iterator.next;
      const A = C !== undefined ? new C() : [];
      for (let k = 0; ; k++) {
        if (k >= 9007199254740991) {
          const error = new TypeErrorOf("Array.fromAsync: too many values");
          await closeAfterThrow(iterator, isAsync);
          throw error;
        }
        let result = apply(next, iterator, []);
        if (isAsync) result = await result;
        if (!isObject(result)) throw new TypeErrorOf("Array.fromAsync: the iterator result is not an object");
        const done = !!result.done;
        let value = result.value;
        if (!isAsync) {
          // CreateAsyncFromSyncIterator: the value is awaited, and a
          // rejection closes the iterator while it is not done.
          try {
            value = await value;
          } catch (error) {
            if (!done) await closeAfterThrow(iterator, false);
            throw error;
          }
        }
        if (done) {
          A.length = k;
          return A;
        }
        try {
          if (mapping) value = await apply(mapper, thisArg, [value, k]);
          define(A, k, value);
        } catch (error) {
          await closeAfterThrow(iterator, isAsync);
          throw error;
        }
      }
    }
    const arrayLike = ObjectOf(asyncItems);
    const len = toLength(arrayLike.length);
    const A = C !== undefined ? new C(len) : new ArrayOf(len);
    for (let k = 0; k < len; k++) {
      let value = await arrayLike[k];
      if (mapping) value = await apply(mapper, thisArg, [value, k]);
      define(A, k, value);
    }
    A.length = len;
    return A;
  };
}))js";

// Works in three stages: running the source yields the outer function, calling that with the
// symbols yields the async function, and calling that starts the work. A throw in the first two
// stages comes back as a thrown completion. An error inside the async function, such as a mapper
// that is not callable, rejects the promise instead.
Completion array_from_async(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("TypeError: no script is running");
  // The source is a single parenthesised function expression, so the value of running it is the
  // outer function itself. It runs in a root environment of its own and so does not see the local
  // variables of the calling script.
  Completion factory = compile_and_run(*vm, kFromAsyncSteps, Env::new_root());
  if (factory.thrown) return factory;
  // The order must match the parameters (asyncIteratorKey, iteratorKey). Swapped, the steps would
  // look up the sync iterator first and treat what it returns as an async one.
  const Value keys[2] = {Value::new_symbol_from_str("@@asyncIterator"), Value::new_symbol_from_str("@@iterator")};
  Completion steps = call_function(*vm, factory.value, Value(), keys, 2);
  if (steps.thrown) return steps;
  // The receiver travels as the parameter `C`, not as the this value. If it is no constructor, as
  // when the function is called detached, `C` is undefined and the steps build a plain array. The
  // other three are the items, the mapper and its this value; with items alone the mapper is
  // undefined and no mapping takes place.
  const Value given[4] = {is_constructor(self) ? self : Value(), arg_at(args, argc, 0), arg_at(args, argc, 1),
                          arg_at(args, argc, 2)};
  // The completion's value is the promise of the async function, returned at its first await or,
  // if it reaches none, at its end. The this value stays undefined because the steps do not use
  // one.
  return call_function(*vm, steps.value, Value(), given, 4);
}

}  // namespace

// The length of 1 counts just the items argument; the mapper and its this value are optional,
// though the native reads all three.
Value array_from_async_native() { return named_native(array_from_async, "fromAsync", 1); }

}  // namespace js
