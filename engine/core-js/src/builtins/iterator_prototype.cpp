// Iterator results and the Iterator prototype: the object the iterators the
// engine makes inherit their helper methods from.
#include "builtins/native_names.h"
#include "js/cycles.h"
#include "js/iteration.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"

namespace js {

namespace {

Completion iterator_prototype_self(const Value& self, const Value*, size_t) { return Completion::normal(self); }

Value make_iterator_prototype() {
  std::vector<std::pair<std::string, Value>> entries;
  entries.emplace_back("@@iterator", named_native(iterator_prototype_self, "[Symbol.iterator]", 0));
  static constexpr std::pair<const char*, IntrinsicId> kHelpers[] = {
      {"map", IntrinsicId::IterMap},         {"filter", IntrinsicId::IterFilter}, {"take", IntrinsicId::IterTake},
      {"drop", IntrinsicId::IterDrop},       {"flatMap", IntrinsicId::IterFlatMap},
      {"reduce", IntrinsicId::IterReduce},   {"toArray", IntrinsicId::IterToArray},
      {"forEach", IntrinsicId::IterForEach}, {"some", IntrinsicId::IterSome},     {"every", IntrinsicId::IterEvery},
      {"find", IntrinsicId::IterFind}};
  for (const auto& [name, id] : kHelpers) entries.emplace_back(name, Value::new_intrinsic(id));
  // Built-in methods are not enumerable (ECMA-262 §18).
  for (const auto& [name, id] : kHelpers) entries.emplace_back(std::string("__nonenum_") + name, Value::boolean(true));
  entries.emplace_back("__nonenum_@@iterator", Value::boolean(true));
  for (const char* name : {"includes", "join", "chunks", "windows"}) {
    entries.emplace_back(name, named_native(iterator_prototype_native(name), name, 1));
    entries.emplace_back(std::string("__nonenum_") + name, Value::boolean(true));
  }
  // Iterator.prototype[@@toStringTag] and .constructor are accessors whose
  // setters write on the receiver only (ECMA-262 §27.1.4.1, §27.1.4.14).
  entries.emplace_back("__get_@@toStringTag", named_native(iterator_prototype_native("get @@toStringTag"), "get [Symbol.toStringTag]", 0));
  entries.emplace_back("__set_@@toStringTag", named_native(iterator_prototype_native("set @@toStringTag"), "set [Symbol.toStringTag]", 1));
  entries.emplace_back("__nonenum_@@toStringTag", Value::boolean(true));
  entries.emplace_back("__get_constructor", named_native(iterator_prototype_native("get constructor"), "get constructor", 0));
  entries.emplace_back("__set_constructor", named_native(iterator_prototype_native("set constructor"), "set constructor", 1));
  entries.emplace_back("__nonenum_constructor", Value::boolean(true));
  return Value::object_from_pairs(std::move(entries));
}

}  // namespace

Value list_iterator_prototype(bool strings) {
  Value base = iterator_prototype();
  const char* slot = strings ? "__stringiterproto__" : "__arrayiterproto__";
  if (std::optional<Value> made = get_own(base, slot); made && made->is_object()) return *made;
  Value proto = Value::object_from_pairs({{"next", named_native(list_iterator_next_checked, "next", 0)},
                                          {"__nonenum_next", Value::boolean(true)},
                                          {"@@toStringTag", Value::from_str(strings ? "String Iterator" : "Array Iterator")},
                                          {"__nonenum_@@toStringTag", Value::boolean(true)},
                                          {"__nonwritable_@@toStringTag", Value::boolean(true)},
                                          {"__proto_override__", base}});
  set_property(base, slot, proto);
  return proto;
}

Value iter_result_done() { return iter_result_of(Value(), true); }

Value iter_result_of(Value v, bool done) {
  // Built in place: an initializer list would copy the value and both keys.
  std::vector<std::pair<std::string, Value>> entries;
  entries.reserve(2);
  entries.emplace_back("value", std::move(v));
  entries.emplace_back("done", Value::boolean(done));
  return Value::object_from_plain_pairs(std::move(entries));
}

Value iterator_prototype() {
  // A running realm keeps its own, so it goes with the realm's other values;
  // outside a realm there is one per thread. The collector's thread tables are
  // touched first so that they outlive that one when the thread ends (thread
  // values go in reverse order).
  if (Vm* vm = current_vm()) {
    if (!vm->iterator_prototype.is_object()) vm->iterator_prototype = make_iterator_prototype();
    return vm->iterator_prototype;
  }
  return shared_iterator_prototype();
}

namespace {

Value& thread_iterator_prototype() {
  (void)possible_root_count();
  thread_local Value prototype = make_iterator_prototype();
  return prototype;
}

}  // namespace

Value shared_iterator_prototype() { return thread_iterator_prototype(); }

void renew_shared_iterator_prototype() { thread_iterator_prototype() = make_iterator_prototype(); }

}  // namespace js
