// The Iterator prototype's methods (ECMA-262 §27.1.4, the iterator helpers):
// map, filter, take, drop and flatMap check their receiver and argument,
// read the receiver's "next" once (GetIteratorDirect) and build a lazy helper
// object whose state lives in its own hidden properties; its "next" and
// "return" come from the realm's %IteratorHelperPrototype%. reduce,
// toArray, forEach, some, every and find consume the receiver. Iterator.from
// gives an iterator that already inherits from Iterator.prototype as it is,
// anything else wrapped (%WrapForValidIteratorPrototype%). A callback that
// throws, an early answer and a refused argument close the underlying
// iterator (IteratorClose); a helper that threw is finished. chunks, windows
// and Iterator.zip/zipKeyed are helpers of the same kind.
#include <cmath>

#include "builtins/property_attributes.h"
#include "interp/member_access.h"
#include "js/builtins.h"
#include "js/conversions.h"
#include "js/iteration.h"
#include "js/object.h"
#include "js/runtime_helpers.h"
#include "js/vm.h"

namespace js {

namespace {

// Implements lazy iterator helpers, consuming methods, joint iteration and iterator wrapping on
// top of one stepping function. A lazy method checks its input and stores source, "next", argument
// and counters in hidden slots; helper_next then guards against re-entry, runs one helper_step
// chosen by the operation name and packs its answer. Failures travel as thrown Completions, so
// callers test thrown before using any output. A source that itself throws or ends is not closed,
// whereas a failing callback or an early end closes it. Zip keeps open flags per iterator for the
// same purpose.
Completion helper_type_error(std::string_view text) { return throw_error("TypeError: " + std::string(text)); }

// IteratorClose with a throw completion: the iterator's "return" is called
// when there is one, whatever it does is ignored, and `thrown` goes on.
Completion close_with_throw(Vm& vm, const Value& iterator, Completion thrown) {
  // A throw while reading "return" is dropped as well, so the original error is the one that
  // reaches the caller.
  Completion ret = read_member(vm, iterator, "return");
  if (!ret.thrown && is_callable(ret.value)) (void)call_function(vm, ret.value, iterator, nullptr, 0);
  return thrown;
}
// IteratorClose with a normal completion: errors of "return" go on.
Completion close_normally(Vm& vm, const Value& iterator, Value result) {
  // A failure while closing replaces the result; otherwise the result passes through untouched.
  if (std::optional<Completion> failed = close_iterator(vm, iterator)) return std::move(*failed);
  return Completion::normal(std::move(result));
}

// IteratorStep over (iterator, next): done (true) or a value.
// With `read_value` false it is IteratorStep: "value" is not read.
Completion step_direct(Vm& vm, const Value& iterator, const Value& next, bool& done, Value& value,
                       bool read_value = true) {
  Completion r = call_function(vm, next, iterator, nullptr, 0);
  if (r.thrown) return r;
  if (!r.value.is_object_type()) return helper_type_error("Iterator result " + r.value.to_string() + " is not an object");
  Completion d = read_member(vm, r.value, "done");
  if (d.thrown) return d;
  // Written only once "done" has been read successfully. When an earlier step throws, the caller's
  // flag and value keep their old contents, so thrown has to be tested first.
  done = d.value.to_boolean();
  // At the end "value" is not read, so a getter on it does not run and the caller's value stays as
  // it was.
  if (done || !read_value) return Completion::normal(Value());
  Completion v = read_member(vm, r.value, "value");
  if (v.thrown) return v;
  value = std::move(v.value);
  return Completion::normal(Value());
}

// A missing slot and a slot holding undefined look the same here. The step functions rely on that:
// they clear an inner iterator or a source by storing undefined.
Value slot(const Value& helper, std::string_view key) { return get_own(helper, key).value_or(Value()); }
double number_slot(const Value& helper, std::string_view key) { return slot(helper, key).to_number(); }

Completion give(Value v) { return Completion::normal(iter_result_of(std::move(v), false)); }

// Declared ahead because helper_prototype puts these functions into the prototype objects before
// their definitions appear.
Completion helper_next_native(const Value& self, const Value*, size_t);
Completion helper_return_native(const Value& self, const Value*, size_t);
Completion wrap_next_native(const Value& self, const Value*, size_t);
Completion wrap_return_native(const Value& self, const Value*, size_t);

// %IteratorHelperPrototype%, one per realm; %WrapForValidIteratorPrototype%
// hangs from it.
Value helper_prototype(Vm& vm) {
  // Built on first use and then kept in the Vm, so helpers made by one Vm share a prototype and
  // its function identities.
  if (vm.iterator_helper_prototype.is_object()) return vm.iterator_helper_prototype;
  // This second prototype has no Vm field of its own; it is stored under "__wrapproto__" below,
  // where iterator_from fetches it.
  Value wrap = Value::object_from_pairs({{"next", Value::new_native(wrap_next_native)},
                                         {"return", Value::new_native(wrap_return_native)},
                                         {"__nonenum_next", Value::boolean(true)},
                                         {"__nonenum_return", Value::boolean(true)},
                                         {"__proto_override__", iterator_prototype()}});
  vm.iterator_helper_prototype = Value::object_from_pairs({{"next", Value::new_native(helper_next_native)},
                                                           {"return", Value::new_native(helper_return_native)},
                                                           {"@@toStringTag", Value::from_str("Iterator Helper")},
                                                           {"__nonenum_next", Value::boolean(true)},
                                                           {"__nonenum_return", Value::boolean(true)},
                                                           {"__nonenum_@@toStringTag", Value::boolean(true)},
                                                           {"__wrapproto__", wrap},
                                                           {"__proto_override__", iterator_prototype()}});
  return vm.iterator_helper_prototype;
}

// The operation slot doubles as the brand: next and return refuse any receiver that lacks it as an
// own property.
bool is_helper(const Value& v) { return v.is_object() && get_own(v, "__hop__").has_value(); }

// One pull of the helper's underlying iterator.
Completion pull(Vm& vm, const Value& self, bool& done, Value& value) {
  return step_direct(vm, slot(self, "__hsrc__"), slot(self, "__hnext__"), done, value);
}

// The callback runs with an undefined receiver and gets the value and its counter.
Completion call_with_counter(Vm& vm, const Value& fn, const Value& v, double counter) {
  Value args[2] = {v, Value::number(counter)};
  return call_function(vm, fn, Value(), args, 2);
}

// GetIteratorFlattenable (ECMA-262 §7.4.13) with strings rejected: flatMap's
// inner iterator and its "next".
Completion flattenable(Vm& vm, const Value& v, bool strings, Value& iterator, Value& next) {
  // The strings flag is set by iterator_from, which accepts a primitive string; flatMap and the
  // zip functions pass false, so a string there is a TypeError.
  if (!v.is_object_type() && !(strings && v.is_str())) return helper_type_error(v.to_string() + " is not an object");
  Completion method = read_member(vm, v, "@@iterator");
  if (method.thrown) return method;
  // A missing or null @@iterator means the value itself serves as the iterator. This output is
  // written before later steps can throw, so it is meaningful only after a normal completion.
  iterator = v;
  if (!method.value.is_nullish()) {
    Completion it = call_function(vm, method.value, v, nullptr, 0);
    if (it.thrown) return it;
    if (!it.value.is_object_type()) return helper_type_error("Result of the Symbol.iterator method is not an object");
    iterator = std::move(it.value);
  }
  Completion n = read_member(vm, iterator, "next");
  if (n.thrown) return n;
  next = std::move(n.value);
  return Completion::normal(Value());
}

// chunks and windows (the iterator-chunking proposal): "__hstate__" is the
// size, "__harg__" true when a short window may be given at the end,
// "__hwindow__" the window last given. Once the source ends it is dropped, so
// that a return after a last short chunk does not reach it.
Completion chunk_step(Vm& vm, const Value& self, bool windows, bool& done, Value& out) {
  // An undefined source marks a helper whose source ran out on an earlier call.
  const Value source = slot(self, "__hsrc__");
  if (source.is_undefined()) {
    done = true;
    return Completion::normal(Value());
  }
  const auto size = static_cast<size_t>(number_slot(self, "__hstate__"));
  std::vector<Value> buffer;
  if (windows) {
    // Windows overlap, so the new one starts from a copy of the last. With size 3 over 1, 2, 3, 4
    // the first call gives [1,2,3]; the second drops 1, pulls 4 and gives [2,3,4].
    if (Value last = slot(self, "__hwindow__"); last.is_array()) buffer = last.array_data()->items;
    if (buffer.size() == size) buffer.erase(buffer.begin());
  }
  Value v;
  // Chunks start empty and pull size values per call. Windows do so for the first one and
  // afterwards need a single pull.
  while (buffer.size() < size) {
    if (Completion s = pull(vm, self, done, v); s.thrown) return s;
    if (!done) {
      buffer.push_back(std::move(v));
      continue;
    }
    set_property(self, "__hsrc__", Value());
    // With size 3 and a source of 1, 2, chunks gives [1,2]. Windows gives it only if partial
    // windows are allowed and no full window came before; otherwise the two values are discarded.
    const bool give_short = windows ? slot(self, "__harg__").to_boolean() && !slot(self, "__hwindow__").is_array()
                                    : true;
    // The pull has already set done to true, so returning here reports the end.
    if (buffer.empty() || !give_short) return Completion::normal(Value());
    // The source has ended but a last value remains to be given. The flag is reset for this call,
    // and the cleared source slot ends the next one.
    done = false;
    out = Value::new_array(std::move(buffer));
    return Completion::normal(Value());
  }
  // The result is built from a copy, and the remembered window is a separate array. Script that
  // changes the array it received therefore does not alter the next window.
  out = Value::new_array(buffer);
  if (windows) set_property(self, "__hwindow__", Value::new_array(std::move(buffer)));
  return Completion::normal(Value());
}

// Joint iteration (Iterator.zip and Iterator.zipKeyed, the joint-iteration
// proposal's IteratorZip). The helper holds in "__harg__" the iterators and
// their "next" methods in pairs, in "__hzipopen__" whether each is still open
// (openIters), in "__hzipnull__" whether a "longest" one ran out and gives
// its padding now, in "__hzippad__" the padding, in "__hzipkeys__" the keys
// of zipKeyed (undefined for zip) and in "__hstate__" the mode.
enum ZipMode { kZipShortest = 0, kZipLongest = 1, kZipStrict = 2 };

// The pointers refer into arrays owned by the helper's slots, not by this struct. They are usable
// only while the helper lives and those slots keep the same arrays.
struct ZipState {
  std::vector<Value>* pairs = nullptr;
  std::vector<Value>* open = nullptr;
  std::vector<Value>* exhausted = nullptr;
  size_t count() const { return pairs ? pairs->size() / 2 : 0; }
};

ZipState zip_state(const Value& self) {
  ZipState z;
  Value pairs = slot(self, "__harg__"), open = slot(self, "__hzipopen__"), gone = slot(self, "__hzipnull__");
  if (pairs.is_array() && open.is_array() && gone.is_array()) {
    z.pairs = &pairs.array_data()->items;
    z.open = &open.array_data()->items;
    z.exhausted = &gone.array_data()->items;
    // The flags must match the iterators one to one. Dropping pairs on a mismatch makes count() 0,
    // so the loops over the state do nothing.
    if (z.open->size() != z.count() || z.exhausted->size() != z.count()) z.pairs = nullptr;
  }
  return z;
}

// IteratorCloseAll (the open ones, last first): a throw goes on past every
// later close; a normal completion is replaced by the first close that fails.
Completion close_all(Vm& vm, const std::vector<Value>& iterators, Completion completion) {
  // The decrement happens inside the test, so the unsigned index runs from size - 1 down to 0 and
  // an empty list is skipped. For A, B, C the order of closing is C, B, A.
  for (size_t i = iterators.size(); i-- > 0;) {
    if (completion.thrown) {
      completion = close_with_throw(vm, iterators[i], std::move(completion));
      continue;
    }
    if (std::optional<Completion> failed = close_iterator(vm, iterators[i])) completion = std::move(*failed);
  }
  return completion;
}

// The open iterators of a zip helper in order, each marked closed.
std::vector<Value> take_open(const ZipState& z) {
  std::vector<Value> open;
  for (size_t i = 0; i < z.count(); ++i)
    if ((*z.open)[i].to_boolean()) {
      // Iterator i sits at 2 * i and its "next" method at 2 * i + 1.
      open.push_back((*z.pairs)[2 * i]);
      (*z.open)[i] = Value::boolean(false);
    }
  return open;
}

Completion close_zip(Vm& vm, const Value& self, Completion completion) {
  return close_all(vm, take_open(zip_state(self)), std::move(completion));
}

// The results in their finished form: an array for zip, a null-prototype
// object under the keys for zipKeyed.
Completion zip_results(const Value& self, std::vector<Value> results) {
  const Value keys = slot(self, "__hzipkeys__");
  // For plain zip the keys slot is undefined, which selects the array form.
  if (!keys.is_array()) return Completion::normal(Value::new_array(std::move(results)));
  Value obj = Value::object_from_pairs({{"__proto_override__", Value::null()}});
  const std::vector<Value>& names = keys.array_data()->items;
  // Result i belongs to key i, so the keys must be stored in the same order as the iterator pairs.
  for (size_t i = 0; i < results.size() && i < names.size(); ++i)
    if (Completion c = create_data_property_or_throw(obj, names[i].to_string(), results[i]); c.thrown) return c;
  return Completion::normal(obj);
}

Completion zip_step(Vm& vm, const Value& self, bool& done, Value& out) {
  // From here on a return resumes it at a yield.
  set_property(self, "__hstarted__", Value::boolean(true));
  ZipState z = zip_state(self);
  const auto mode = static_cast<int>(number_slot(self, "__hstate__"));
  const Value padding = slot(self, "__hzippad__");
  // The end is assumed from the start, so the early returns below report it without further work.
  // Only a completed row sets the flag back to false.
  done = true;
  // Zipping no iterators ends at once instead of giving empty rows forever.
  if (z.count() == 0) return Completion::normal(Value());
  std::vector<Value> results;
  for (size_t i = 0; i < z.count(); ++i) {
    // A padding list shorter than the index gives undefined.
    auto pad = [&] {
      return padding.is_array() && i < padding.array_data()->items.size() ? padding.array_data()->items[i] : Value();
    };
    // An iterator that ran out in an earlier row is not stepped again; its padding fills the
    // place.
    if ((*z.exhausted)[i].to_boolean()) {
      results.push_back(pad());
      continue;
    }
    bool ended = false;
    Value v;
    Completion s = step_direct(vm, (*z.pairs)[2 * i], (*z.pairs)[2 * i + 1], ended, v);
    // An iterator that threw or ended must not get a "return" call, so its flag is cleared before
    // any close_zip below collects the open ones.
    if (s.thrown || ended) (*z.open)[i] = Value::boolean(false);
    if (s.thrown) return close_zip(vm, self, std::move(s));
    if (!ended) {
      results.push_back(std::move(v));
      continue;
    }
    // The first end finishes the whole zip: the values already taken for this row are dropped and
    // the iterators still open are closed.
    if (mode == kZipShortest) return close_zip(vm, self, Completion::normal(Value()));
    if (mode == kZipStrict) {
      // An end after the first position means an earlier iterator did give a value in this row, so
      // the lengths differ.
      if (i != 0) return close_zip(vm, self, helper_type_error("Iterator.zip: the iterators are not of the same length"));
      // The first iterator ended, so each of the others must end in this same round. They are
      // stepped without reading "value", since just the done flag matters.
      for (size_t k = 1; k < z.count(); ++k) {
        bool k_ended = false;
        Value ignored;
        Completion open = step_direct(vm, (*z.pairs)[2 * k], (*z.pairs)[2 * k + 1], k_ended, ignored, false);
        if (open.thrown || k_ended) (*z.open)[k] = Value::boolean(false);
        if (open.thrown) return close_zip(vm, self, std::move(open));
        if (!k_ended)
          return close_zip(vm, self, helper_type_error("Iterator.zip: the iterators are not of the same length"));
      }
      // Every iterator has ended by now, so there is nothing left to close.
      return Completion::normal(Value());
    }
    // The flag of the iterator that just ended is already false. If no other is open, the row
    // would hold nothing but padding and is dropped. Zipping 1, 2 with 3 and no padding gives
    // [1,3], then [2,undefined], then the end.
    bool any_open = false;
    for (const Value& o : *z.open) any_open = any_open || o.to_boolean();
    if (!any_open) return Completion::normal(Value());
    (*z.exhausted)[i] = Value::boolean(true);
    results.push_back(pad());
  }
  Completion finished = zip_results(self, std::move(results));
  // Building the keyed object can fail after every iterator has stepped, so the ones still open
  // are closed here too.
  if (finished.thrown) return close_zip(vm, self, std::move(finished));
  done = false;
  out = std::move(finished.value);
  return Completion::normal(Value());
}

// The body of a helper's next: the value to give, done, or a throw.
Completion helper_step(Vm& vm, const Value& self, bool& done, Value& out) {
  const std::string op = slot(self, "__hop__").to_string();
  const Value source = slot(self, "__hsrc__");
  const Value fn = slot(self, "__harg__");
  Value v;
  if (op == "map" || op == "filter") {
    for (;;) {
      // When the source itself ends or throws, the completion is passed on without closing it.
      if (Completion s = pull(vm, self, done, v); s.thrown || done) return s;
      const double i = number_slot(self, "__hi__");
      // The counter is stored before the callback runs and advances for rejected values too. A
      // filter over 5, 6, 7 therefore calls back with 0, 1, 2 whatever it keeps.
      set_property(self, "__hi__", Value::number(i + 1));
      Completion r = call_with_counter(vm, fn, v, i);
      if (r.thrown) return close_with_throw(vm, source, std::move(r));
      if (op == "map") {
        out = std::move(r.value);
        return Completion::normal(Value());
      }
      if (r.value.to_boolean()) {
        // Filter gives the source's value, not the callback's answer.
        out = std::move(v);
        return Completion::normal(Value());
      }
    }
  }
  if (op == "take") {
    const double remaining = number_slot(self, "__hstate__");
    // The limit is checked before pulling. After take(2) has given two values, the third call
    // closes the source and ends without asking it for another value.
    if (!(remaining > 0)) {
      done = true;
      return close_normally(vm, source, Value());
    }
    // The count drops before the pull, so it is already stored when the source's script runs.
    // Infinity needs no bookkeeping.
    if (!std::isinf(remaining)) set_property(self, "__hstate__", Value::number(remaining - 1));
    if (Completion s = pull(vm, self, done, v); s.thrown || done) return s;
    out = std::move(v);
    return Completion::normal(Value());
  }
  if (op == "drop") {
    // The skipping happens on the first call and its progress is stored, so later calls find 0 and
    // go straight to the pull. drop(2) over a, b, c pulls a and b, then gives c. With Infinity the
    // loop runs until the source ends or throws.
    for (double remaining = number_slot(self, "__hstate__"); remaining > 0;) {
      if (!std::isinf(remaining)) set_property(self, "__hstate__", Value::number(--remaining));
      if (Completion s = pull(vm, self, done, v); s.thrown || done) return s;
    }
    if (Completion s = pull(vm, self, done, v); s.thrown || done) return s;
    out = std::move(v);
    return Completion::normal(Value());
  }
  if (op == "flatMap") {
    for (;;) {
      // An undefined inner slot means that no inner iterator is open and the source has to supply
      // the next one.
      Value inner = slot(self, "__hinner__");
      if (!inner.is_undefined()) {
        bool inner_done = false;
        Completion s = step_direct(vm, inner, slot(self, "__hinnernext__"), inner_done, v);
        // The failed inner iterator is not closed, but the outer source is still open and has to
        // be.
        if (s.thrown) return close_with_throw(vm, source, std::move(s));
        if (!inner_done) {
          out = std::move(v);
          return Completion::normal(Value());
        }
        // An exhausted inner iterator is forgotten before the source is pulled, so a later return
        // does not try to close it. The loop then goes on, which also passes over empty inner
        // iterators.
        set_property(self, "__hinner__", Value());
      }
      if (Completion s = pull(vm, self, done, v); s.thrown || done) return s;
      const double i = number_slot(self, "__hi__");
      set_property(self, "__hi__", Value::number(i + 1));
      Completion r = call_with_counter(vm, fn, v, i);
      if (r.thrown) return close_with_throw(vm, source, std::move(r));
      Value it, next;
      // The callback's answer must be an object. Returning the string "ab" closes the source and
      // throws a TypeError rather than giving its characters.
      if (Completion c = flattenable(vm, r.value, false, it, next); c.thrown)
        return close_with_throw(vm, source, std::move(c));
      set_property(self, "__hinnernext__", std::move(next));
      set_property(self, "__hinner__", std::move(it));
    }
  }
  if (op == "chunks" || op == "windows") return chunk_step(vm, self, op == "windows", done, out);
  if (op == "zip") return zip_step(vm, self, done, out);
  if (op == "concat") {
    // "__harg__": the iterables and their iterator methods, in pairs;
    // "__hi__": the next pair to open.
    const Value list = fn;
    for (;;) {
      Value inner = slot(self, "__hinner__");
      if (!inner.is_undefined()) {
        bool inner_done = false;
        // Concat has no outer source to close, and an inner iterator that threw is not closed, so
        // the throw goes out directly.
        if (Completion s = step_direct(vm, inner, slot(self, "__hinnernext__"), inner_done, v); s.thrown) return s;
        if (!inner_done) {
          out = std::move(v);
          return Completion::normal(Value());
        }
        set_property(self, "__hinner__", Value());
      }
      const auto at = static_cast<size_t>(number_slot(self, "__hi__"));
      // Both entries of the pair must exist. Two items make a list of 4 entries; at position 2 the
      // test is 5 >= 4 and the helper ends.
      if (!list.is_array() || 2 * at + 1 >= list.array_data()->items.size()) {
        done = true;
        return Completion::normal(Value());
      }
      const Value iterable = list.array_data()->items[2 * at];
      const Value method = list.array_data()->items[2 * at + 1];
      // The position moves on before script is called, so an item is not opened a second time.
      set_property(self, "__hi__", Value::number(static_cast<double>(at + 1)));
      Completion it = call_function(vm, method, iterable, nullptr, 0);
      if (it.thrown) return it;
      if (!it.value.is_object_type()) return helper_type_error("Result of the Symbol.iterator method is not an object");
      Completion next = read_member(vm, it.value, "next");
      if (next.thrown) return next;
      set_property(self, "__hinnernext__", std::move(next.value));
      set_property(self, "__hinner__", std::move(it.value));
    }
  }
  // An operation name that matches no branch ends the helper at once.
  done = true;
  return Completion::normal(Value());
}

// The checks go from receiver to running to finished. A callback that calls next on its own helper
// therefore gets a TypeError rather than a nested step over half-updated slots.
Completion helper_next(Vm& vm, const Value& self) {
  if (!is_helper(self)) return helper_type_error("next method called on an incompatible receiver");
  if (slot(self, "__hrun__").to_boolean()) return helper_type_error("Iterator helper is already running");
  if (slot(self, "__hdone__").to_boolean()) return Completion::normal(iter_result_done());
  set_property(self, "__hrun__", Value::boolean(true));
  bool done = false;
  Value out;
  Completion c = helper_step(vm, self, done, out);
  // Cleared on every outcome of the step, since script errors come back as a Completion and do not
  // skip this line.
  set_property(self, "__hrun__", Value::boolean(false));
  if (c.thrown || done) {
    // After an end or a throw the helper stays finished: later calls answer done without touching
    // the source. The inner iterator is released at the same time.
    set_property(self, "__hdone__", Value::boolean(true));
    set_property(self, "__hinner__", Value());
    if (c.thrown) return c;
    return Completion::normal(iter_result_done());
  }
  return give(std::move(out));
}

Completion helper_next_native(const Value& self, const Value*, size_t) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return helper_next(*vm, self);
}

// %IteratorHelperPrototype%.return (ECMA-262 §27.1.2.1.2): a finished helper
// answers done; any other closes its inner iterator (flatMap) and its source.
Completion helper_return_native(const Value& self, const Value*, size_t) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  if (!is_helper(self)) return helper_type_error("return method called on an incompatible receiver");
  if (slot(self, "__hrun__").to_boolean()) return helper_type_error("Iterator helper is already running");
  if (slot(self, "__hdone__").to_boolean()) return Completion::normal(iter_result_done());
  // Set before any closing, because "return" methods can run script. A nested next or return on
  // this helper then finds it finished, unless the running flag refuses it first.
  set_property(self, "__hdone__", Value::boolean(true));
  if (slot(self, "__hop__").to_string() == "zip") {
    // Resumed at a yield, the helper is running while it closes (a nested
    // return is refused); at its start it is already finished.
    const bool started = slot(self, "__hstarted__").to_boolean();
    if (started) set_property(self, "__hrun__", Value::boolean(true));
    Completion closed = close_zip(*vm, self, Completion::normal(Value()));
    set_property(self, "__hrun__", Value::boolean(false));
    if (closed.thrown) return closed;
    return Completion::normal(iter_result_done());
  }
  const Value source = slot(self, "__hsrc__");
  Value inner = slot(self, "__hinner__");
  // Taken out of its slot before it is closed, so the helper no longer holds it while script runs.
  set_property(self, "__hinner__", Value());
  // The inner iterator closes before the source. If that fails, the source is still closed, and
  // the inner failure is what the caller sees.
  if (!inner.is_undefined())
    if (std::optional<Completion> failed = close_iterator(*vm, inner))
      return close_with_throw(*vm, source, std::move(*failed));
  // Concat has no source, and chunks or windows drop theirs at the end, so there may be nothing to
  // close.
  if (source.is_undefined()) return Completion::normal(iter_result_done());
  return close_normally(*vm, source, iter_result_done());
}

// %WrapForValidIteratorPrototype% (ECMA-262 §27.1.3.2.1.1): the wrapped
// iterator's own "next" answers as it is; "return" is forwarded.
Completion wrap_next_native(const Value& self, const Value*, size_t) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  // The hidden slot is the brand of wrapper objects; a receiver without it has no iterator to
  // forward to.
  if (!self.is_object() || !get_own(self, "__hwrapped__")) return helper_type_error("next method called on an incompatible receiver");
  // The answer is passed through without checking that it is an object, and "next" is the method
  // read when the wrapper was made.
  return call_function(*vm, slot(self, "__hnext__"), slot(self, "__hwrapped__"), nullptr, 0);
}
Completion wrap_return_native(const Value& self, const Value*, size_t) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  if (!self.is_object() || !get_own(self, "__hwrapped__")) return helper_type_error("return method called on an incompatible receiver");
  const Value iterator = slot(self, "__hwrapped__");
  // "return" is looked up at each call, unlike "next", so one added to the wrapped iterator later
  // is found.
  Completion ret = read_member(*vm, iterator, "return");
  if (ret.thrown) return ret;
  // An iterator without "return" still gives a proper finished result.
  if (ret.value.is_nullish()) return Completion::normal(iter_result_done());
  return call_function(*vm, ret.value, iterator, nullptr, 0);
}

// Two slots change meaning with the operation. "__harg__" holds the callback, the partial-window
// flag or the list of iterator pairs; "__hstate__" holds the remaining count, the window size or
// the zip mode. A new operation needs a matching branch in helper_step.
Value new_helper(Vm& vm, const Value& source, const Value& next, std::string_view op, const Value& fn, double state) {
  return Value::object_from_pairs({{"__hop__", Value::from_str(op)},
                                   {"__hsrc__", source},
                                   {"__hnext__", next},
                                   {"__harg__", fn},
                                   {"__hstate__", Value::number(state)},
                                   {"__hdone__", Value::boolean(false)},
                                   {"__hrun__", Value::boolean(false)},
                                   {"__hinner__", Value()},
                                   {"__hinnernext__", Value()},
                                   {"__hi__", Value::number(0)},
                                   {"__proto_override__", helper_prototype(vm)}});
}

// The names serve error messages and, for lazy helpers, are also stored as the operation that
// helper_step compares. Changing one here without the other would make that helper end
// immediately.
const char* method_name(IntrinsicId id) {
  switch (id) {
    case IntrinsicId::IterMap: return "map";
    case IntrinsicId::IterFilter: return "filter";
    case IntrinsicId::IterTake: return "take";
    case IntrinsicId::IterDrop: return "drop";
    case IntrinsicId::IterFlatMap: return "flatMap";
    case IntrinsicId::IterReduce: return "reduce";
    case IntrinsicId::IterToArray: return "toArray";
    case IntrinsicId::IterForEach: return "forEach";
    case IntrinsicId::IterSome: return "some";
    case IntrinsicId::IterEvery: return "every";
    default: return "find";
  }
}

// The lazy helpers' opening: receiver, argument (refusals close the
// receiver), then the receiver's "next" read once.
Completion make_helper(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) {
  const char* name = method_name(id);
  if (!self.is_object_type()) return helper_type_error(std::string("Iterator.prototype.") + name + " called on non-object");
  const Value& arg = arg_at(args, argc, 0);
  double state = 0;
  if (id == IntrinsicId::IterTake || id == IntrinsicId::IterDrop) {
    // The conversion can run script and throw, in which case the receiver is closed although its
    // "next" has not been read.
    Completion n = to_primitive(vm, arg, "number");
    if (n.thrown) return close_with_throw(vm, self, std::move(n));
    double count = n.value.to_number();
    if (std::isnan(count))
      return close_with_throw(vm, self, throw_error("RangeError: take/drop count must be a non-negative number"));
    // Truncation comes before the sign test: 2.9 counts as 2, and -0.5 becomes a zero and is
    // accepted, while -1 is refused.
    count = std::trunc(count);
    // Past 2^53 - 1 only Infinity is a count.
    if (count < 0 || (count > 9007199254740991.0 && !std::isinf(count))) return close_with_throw(vm, self, throw_error("RangeError: take/drop count must be a non-negative number"));
    state = count;
  } else if (!is_callable(arg)) {
    return close_with_throw(vm, self, helper_type_error(arg.to_string() + " is not a function"));
  }
  // Read after the argument has been accepted and kept for the helper's lifetime. Replacing the
  // property later has no effect on it.
  Completion next = read_member(vm, self, "next");
  if (next.thrown) return next;
  // take and drop store no callback; their count travels in the state instead.
  return Completion::normal(new_helper(vm, self, next.value,
                                       name, id == IntrinsicId::IterTake || id == IntrinsicId::IterDrop ? Value() : arg,
                                       state));
}

// reduce, toArray, forEach, some, every and find: the receiver stepped until
// it ends or a callback's answer decides.
Completion consume(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) {
  if (!self.is_object_type())
    return helper_type_error(std::string("Iterator.prototype.") + method_name(id) + " called on non-object");
  const Value& fn = arg_at(args, argc, 0);
  if (id != IntrinsicId::IterToArray && !is_callable(fn))
    return close_with_throw(vm, self, helper_type_error(fn.to_string() + " is not a function"));
  Completion next_read = read_member(vm, self, "next");
  if (next_read.thrown) return next_read;
  // Held for the whole loop, so the receiver's "next" is looked up once however many values
  // follow.
  const Value next = next_read.value;
  std::vector<Value> collected;
  Value acc = argc >= 2 ? args[1] : Value();
  // Decided by the number of arguments, not by their value: an explicit undefined counts as an
  // initial value for reduce.
  bool have_acc = id == IntrinsicId::IterReduce && argc >= 2;
  Value v;
  // Counts every value, including the one reduce takes as its start. Summing 5, 6, 7 without an
  // initial value calls back with (5, 6, 1) and then (11, 7, 2), giving 18.
  for (double counter = 0;; ++counter) {
    bool done = false;
    Completion s = step_direct(vm, self, next, done, v);
    if (s.thrown) return s;
    if (done) break;
    switch (id) {
      case IntrinsicId::IterToArray:
        if (collected.size() >= kMaxArrayLength) return throw_error("RangeError: Invalid array length");
        collected.push_back(std::move(v));
        // This continues the outer for loop, passing over the callback code after the switch.
        continue;
      case IntrinsicId::IterReduce: {
        if (!have_acc) {
          acc = std::move(v);
          have_acc = true;
          continue;
        }
        Value call_args[3] = {acc, v, Value::number(counter)};
        Completion r = call_function(vm, fn, Value(), call_args, 3);
        if (r.thrown) return close_with_throw(vm, self, std::move(r));
        acc = std::move(r.value);
        continue;
      }
      // forEach, some, every and find leave the switch and share the callback call below.
      default: break;
    }
    Completion r = call_with_counter(vm, fn, v, counter);
    if (r.thrown) return close_with_throw(vm, self, std::move(r));
    const bool truthy = r.value.to_boolean();
    // An answer found early closes the receiver, which still has values to give; an error from
    // that close replaces the answer. forEach matches none of these tests and runs to the end.
    if (id == IntrinsicId::IterSome && truthy) return close_normally(vm, self, Value::boolean(true));
    if (id == IntrinsicId::IterEvery && !truthy) return close_normally(vm, self, Value::boolean(false));
    if (id == IntrinsicId::IterFind && truthy) return close_normally(vm, self, std::move(v));
  }
  // Reached when the receiver ended without an early answer. For an empty one, some gives false,
  // every gives true, and find and forEach give undefined.
  switch (id) {
    case IntrinsicId::IterToArray: return Completion::normal(Value::new_array(std::move(collected)));
    case IntrinsicId::IterReduce:
      // Without an initial value and without a first element there is nothing to return.
      if (!have_acc) return throw_error("TypeError: Reduce of empty iterator with no initial value");
      return Completion::normal(std::move(acc));
    case IntrinsicId::IterSome: return Completion::normal(Value::boolean(false));
    case IntrinsicId::IterEvery: return Completion::normal(Value::boolean(true));
    default: return Completion::normal(Value());
  }
}

// Iterator.prototype.includes (searchElement, skippedElements): a Number of
// values to pass over first, never converted; the receiver closed once found.
Completion iterator_includes(Vm& vm, const Value& self, const Value* args, size_t argc) {
  if (!self.is_object_type()) return helper_type_error("Iterator.prototype.includes called on non-object");
  const Value& want = arg_at(args, argc, 0);
  const Value& skip_arg = arg_at(args, argc, 1);
  double skip = 0;
  if (!skip_arg.is_undefined()) {
    if (!skip_arg.is_number())
      return close_with_throw(vm, self, helper_type_error("skippedElements must be a number"));
    skip = skip_arg.as_number();
    // Infinity is allowed, but other counts must be whole, not negative and at most 2^53 - 1, so
    // that subtracting 1 stays exact.
    if (std::isnan(skip) || skip < 0 || (!std::isinf(skip) && (std::trunc(skip) != skip || skip > 9007199254740991.0)))
      return close_with_throw(vm, self, throw_error("RangeError: skippedElements must be a non-negative integer"));
  }
  Completion next = read_member(vm, self, "next");
  if (next.thrown) return next;
  for (;;) {
    bool done = false;
    Value v;
    if (Completion s = step_direct(vm, self, next.value, done, v); s.thrown) return s;
    if (done) return Completion::normal(Value::boolean(false));
    // Skipped values are not compared: searching 7, 8 for 7 with a skip of 1 gives false. An
    // infinite skip stays as it is, so the loop consumes the receiver and gives false when it
    // ends.
    if (skip > 0) {
      if (!std::isinf(skip)) --skip;
      continue;
    }
    // This comparison treats NaN as equal to NaN and +0 as equal to -0.
    if (same_value_zero(v, want)) return close_normally(vm, self, Value::boolean(true));
  }
}

// Iterator.prototype.chunks (chunkSize) and .windows (windowSize, undersized):
// the size an integral Number from 1 to 2^32 - 1, "undersized" "only-full"
// (the default) or "allow-partial"; a refusal closes the receiver before its
// "next" is read.
Completion iterator_chunking(Vm& vm, const Value& self, bool windows, const Value* args, size_t argc) {
  const char* name = windows ? "windows" : "chunks";
  if (!self.is_object_type()) return helper_type_error(std::string("Iterator.prototype.") + name + " called on non-object");
  const Value& size = arg_at(args, argc, 0);
  // No conversion takes place. The string "2", NaN, Infinity and 1.5 are all TypeErrors, while
  // whole numbers outside the range, such as 0, fall to the RangeError below.
  if (!size.is_number() || !std::isfinite(size.as_number()) || std::trunc(size.as_number()) != size.as_number())
    return close_with_throw(vm, self, helper_type_error(std::string(name) + " size must be an integral number"));
  if (size.as_number() < 1 || size.as_number() > 4294967295.0)
    return close_with_throw(vm, self, throw_error(std::string("RangeError: ") + name + " size must be from 1 to 2^32 - 1"));
  bool allow_partial = false;
  if (windows) {
    const Value& undersized = arg_at(args, argc, 1);
    // Remains false for undefined and "only-full"; any other value than these and "allow-partial"
    // is refused by the next test.
    allow_partial = undersized.is_str() && undersized.to_string() == "allow-partial";
    if (!undersized.is_undefined() && !allow_partial && !(undersized.is_str() && undersized.to_string() == "only-full"))
      return close_with_throw(vm, self, helper_type_error("undersized must be \"only-full\" or \"allow-partial\""));
  }
  Completion next = read_member(vm, self, "next");
  if (next.thrown) return next;
  // The name becomes the operation, the flag goes into the argument slot and the size into the
  // state slot, where chunk_step reads them.
  return Completion::normal(new_helper(vm, self, next.value, name, Value::boolean(allow_partial), size.as_number()));
}

// Iterator.prototype.join (separator): the values' texts, nullish ones empty.
Completion iterator_join(Vm& vm, const Value& self, const Value* args, size_t argc) {
  if (!self.is_object_type()) return helper_type_error("Iterator.prototype.join called on non-object");
  std::string sep = ",";
  // Only undefined selects the comma. Any other separator is converted to text before "next" is
  // read, and a throw from that conversion closes the receiver.
  if (const Value& given = arg_at(args, argc, 0); !given.is_undefined()) {
    Completion s = coerce_to_string(vm, given);
    if (s.thrown) return close_with_throw(vm, self, std::move(s));
    sep = s.value.to_string();
  }
  Completion next = read_member(vm, self, "next");
  if (next.thrown) return next;
  std::string text;
  for (bool first = true;; first = false) {
    bool done = false;
    Value v;
    if (Completion s = step_direct(vm, self, next.value, done, v); s.thrown) return s;
    if (done) return Completion::normal(Value::from_string(std::move(text)));
    // Added before the nullish test, so empty values keep their place: 1, null, 2 gives "1,,2".
    if (!first) text += sep;
    if (v.is_nullish()) continue;
    Completion s = coerce_to_string(vm, v);
    // The receiver is still open when a value refuses conversion, so it is closed here, unlike
    // after a throw from the step itself.
    if (s.thrown) return close_with_throw(vm, self, std::move(s));
    s.value.to_string(text);
    // The limit is 2^30 bytes, tested after each appended text.
    if (text.size() > (size_t{1} << 30)) return close_with_throw(vm, self, throw_error("RangeError: Invalid string length"));
  }
}

// Iterator.concat (...items): every item an object with a callable
// @@iterator, checked before any is opened; opened one after another.
Completion iterator_concat(Vm& vm, const Value* args, size_t argc) {
  std::vector<Value> pairs;
  for (size_t i = 0; i < argc; ++i) {
    if (!args[i].is_object_type()) return helper_type_error(args[i].to_string() + " is not an object");
    // Read once per item and stored beside it. helper_step later calls this saved method, so
    // changing the item's property afterwards has no effect.
    Completion method = read_member(vm, args[i], "@@iterator");
    if (method.thrown) return method;
    if (!is_callable(method.value)) return helper_type_error(args[i].to_string() + " is not iterable");
    pairs.push_back(args[i]);
    pairs.push_back(std::move(method.value));
  }
  // Source and "next" stay undefined because each item brings its own iterator. A return before
  // the first step therefore finds nothing to close.
  return Completion::normal(new_helper(vm, Value(), Value(), "concat", Value::new_array(std::move(pairs)), 0));
}

Completion iterator_includes_native(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return iterator_includes(*vm, self, args, argc);
}
Completion iterator_join_native(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return iterator_join(*vm, self, args, argc);
}

Completion iterator_chunks_native(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return iterator_chunking(*vm, self, false, args, argc);
}
Completion iterator_windows_native(const Value& self, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return iterator_chunking(*vm, self, true, args, argc);
}

// SetterThatIgnoresPrototypeProperties (ECMA-262 §27.1.4.1.1): a write to
// Iterator.prototype itself is refused, one to an inheriting object lands on
// that object as its own data property.
Completion set_ignoring_prototype(const Value& self, std::string_view key, const Value& v) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  if (!self.is_object_type()) return helper_type_error("Cannot set a property on a non-object");
  const Value home = iterator_prototype();
  // Identity of the property lists tells whether the receiver is the prototype object itself.
  if (self.is_object() && home.is_object() && self.props() == home.props())
    return helper_type_error("Cannot assign to this property of Iterator.prototype");
  std::optional<OwnDescriptor> own;
  if (Completion c = get_own_property(self, key, own); c.thrown) return c;
  // Without an own property, an ordinary write would find the inherited setter and come back here.
  // Defining the property directly on the receiver avoids that.
  if (!own) {
    if (Completion c = create_data_property_or_throw(self, key, v); c.thrown) return c;
    return Completion::normal(Value());
  }
  // An own property already hides the inherited accessor, so the ordinary write applies and
  // respects what that property allows.
  if (Completion c = write_member(*vm, self, key, v, {}, true); c.thrown) return c;
  return Completion::normal(Value());
}
Completion tag_getter_native(const Value&, const Value*, size_t) { return Completion::normal(Value::from_str("Iterator")); }
Completion tag_setter_native(const Value& self, const Value* args, size_t argc) {
  return set_ignoring_prototype(self, "@@toStringTag", arg_at(args, argc, 0));
}
// Looks the constructor up in a hidden slot of the prototype at each read and gives undefined
// while the slot is absent.
Completion constructor_getter_native(const Value&, const Value*, size_t) {
  return Completion::normal(get_own(iterator_prototype(), "__iterctor__").value_or(Value()));
}
Completion constructor_setter_native(const Value& self, const Value* args, size_t argc) {
  return set_ignoring_prototype(self, "constructor", arg_at(args, argc, 0));
}

// Iterator.zip (iterables, options) and Iterator.zipKeyed (iterables,
// options): the options read first (mode, then padding for "longest"), then
// the iterables opened; a failure on the way closes what was opened, last
// first, and the iterable list itself.
struct ZipOptions {
  // The defaults hold when options are undefined. The padding remains undefined unless the mode is
  // "longest" and the option was given.
  int mode = kZipShortest;
  Value padding;
};

Completion read_zip_options(Vm& vm, const Value& options, ZipOptions& out) {
  if (options.is_undefined()) return Completion::normal(Value());
  if (!options.is_object_type()) return helper_type_error("Iterator.zip options must be an object");
  Completion mode = read_member(vm, options, "mode");
  if (mode.thrown) return mode;
  if (!mode.value.is_undefined()) {
    // A mode that is no string becomes an empty text, matches no name and ends in the TypeError;
    // it is not converted.
    const std::string m = mode.value.is_str() ? mode.value.to_string() : std::string();
    if (m == "longest") out.mode = kZipLongest;
    else if (m == "strict") out.mode = kZipStrict;
    else if (m != "shortest") return helper_type_error("Iterator.zip mode must be \"shortest\", \"longest\" or \"strict\"");
  }
  // For the other modes the "padding" property is not read at all, so a getter on it does not run.
  if (out.mode != kZipLongest) return Completion::normal(Value());
  Completion padding = read_member(vm, options, "padding");
  if (padding.thrown) return padding;
  if (!padding.value.is_undefined() && !padding.value.is_object_type())
    return helper_type_error("Iterator.zip padding must be an object");
  out.padding = std::move(padding.value);
  return Completion::normal(Value());
}

// GetIterator (ECMA-262 §7.4.3) for a sync iterator: the iterator and its "next".
Completion open_iterator(Vm& vm, const Value& v, Value& iterator, Value& next) {
  Completion method = read_member(vm, v, "@@iterator");
  if (method.thrown) return method;
  // Stricter than flattenable: a value without a callable @@iterator is refused rather than used
  // as an iterator itself.
  if (!is_callable(method.value)) return helper_type_error(v.to_string() + " is not iterable");
  Completion it = call_function(vm, method.value, v, nullptr, 0);
  if (it.thrown) return it;
  if (!it.value.is_object_type()) return helper_type_error("Result of the Symbol.iterator method is not an object");
  Completion n = read_member(vm, it.value, "next");
  if (n.thrown) return n;
  // The outputs are written after the last step that can throw, so a failure leaves the caller's
  // values unchanged.
  iterator = std::move(it.value);
  next = std::move(n.value);
  return Completion::normal(Value());
}

// Takes the even entries, which are the iterators, and leaves out their "next" methods. The result
// suits close_all.
std::vector<Value> iterators_of(const std::vector<Value>& pairs) {
  std::vector<Value> out;
  for (size_t i = 0; i + 1 < pairs.size(); i += 2) out.push_back(pairs[i]);
  return out;
}

Value new_zip_helper(Vm& vm, std::vector<Value> pairs, const ZipOptions& options, std::vector<Value> padding,
                     Value keys) {
  // Computed before the pairs are moved into the helper, since the vector must not be relied on
  // afterwards.
  const size_t count = pairs.size() / 2;
  Value helper = new_helper(vm, Value(), Value(), "zip", Value::new_array(std::move(pairs)), options.mode);
  // Both flag arrays get one entry per iterator, which zip_state requires before it accepts the
  // helper.
  set_property(helper, "__hzipopen__", Value::new_array(std::vector<Value>(count, Value::boolean(true))));
  set_property(helper, "__hzipnull__", Value::new_array(std::vector<Value>(count, Value::boolean(false))));
  set_property(helper, "__hzippad__", Value::new_array(std::move(padding)));
  set_property(helper, "__hzipkeys__", std::move(keys));
  return helper;
}

Completion iterator_zip(Vm& vm, const Value& iterables, const Value& options_arg) {
  if (!iterables.is_object_type()) return helper_type_error("Iterator.zip needs an object of iterables");
  ZipOptions options;
  // Options are checked before anything is opened, so a refusal here leaves no iterator to close.
  if (Completion c = read_zip_options(vm, options_arg, options); c.thrown) return c;
  Value input, input_next;
  if (Completion c = open_iterator(vm, iterables, input, input_next); c.thrown) return c;
  std::vector<Value> pairs;
  for (;;) {
    bool ended = false;
    Value v;
    // When the list of iterables itself throws, it is not closed; just the iterators already taken
    // from it are.
    if (Completion s = step_direct(vm, input, input_next, ended, v); s.thrown)
      return close_all(vm, iterators_of(pairs), std::move(s));
    if (ended) break;
    Value it, next;
    if (Completion c = flattenable(vm, v, false, it, next); c.thrown) {
      // The list is still open in this case. It goes first because close_all works backwards: with
      // A and B opened the order is B, A, then the list.
      std::vector<Value> open{input};
      for (Value& o : iterators_of(pairs)) open.push_back(std::move(o));
      return close_all(vm, open, std::move(c));
    }
    if (pairs.size() >= 2 * kMaxArrayLength) return close_all(vm, iterators_of(pairs), throw_error("RangeError: too many iterators"));
    pairs.push_back(std::move(it));
    pairs.push_back(std::move(next));
  }
  const size_t count = pairs.size() / 2;
  std::vector<Value> padding;
  // Padding is itself an iterable here, read ahead of the first row and for at most one value per
  // iterator.
  if (options.mode == kZipLongest && !options.padding.is_undefined()) {
    Value pad_it, pad_next;
    if (Completion c = open_iterator(vm, options.padding, pad_it, pad_next); c.thrown)
      return close_all(vm, iterators_of(pairs), std::move(c));
    bool using_iterator = true;
    for (size_t i = 0; i < count && using_iterator; ++i) {
      Value v;
      bool ended = false;
      if (Completion s = step_direct(vm, pad_it, pad_next, ended, v); s.thrown)
        return close_all(vm, iterators_of(pairs), std::move(s));
      // Once the padding ends it is not stepped again. For three iterators and a padding of "x",
      // the list becomes "x", undefined, undefined.
      if (ended) using_iterator = false;
      else padding.push_back(std::move(v));
    }
    // Still true when the padding gave a value for every iterator, or when there were none: it has
    // not ended, so it has to be closed.
    if (using_iterator)
      if (std::optional<Completion> failed = close_iterator(vm, pad_it))
        return close_all(vm, iterators_of(pairs), std::move(*failed));
  }
  // Fills the rest with undefined, and gives the other modes a list of the right length too.
  padding.resize(count);
  return Completion::normal(new_zip_helper(vm, std::move(pairs), options, std::move(padding), Value()));
}

Completion iterator_zip_keyed(Vm& vm, const Value& iterables, const Value& options_arg) {
  if (!iterables.is_object_type()) return helper_type_error("Iterator.zipKeyed needs an object of iterables");
  ZipOptions options;
  if (Completion c = read_zip_options(vm, options_arg, options); c.thrown) return c;
  std::vector<std::string> all_keys;
  if (Completion c = own_property_keys(iterables, all_keys); c.thrown) return c;
  std::vector<Value> pairs, keys;
  for (const std::string& key : all_keys) {
    std::optional<OwnDescriptor> desc;
    // The descriptor is fetched anew for each key, because getters and iterators of earlier keys
    // can run script that removes or changes later ones.
    if (Completion c = get_own_property(iterables, key, desc); c.thrown)
      return close_all(vm, iterators_of(pairs), std::move(c));
    if (!desc || !desc->enumerable) continue;
    Completion value = read_index(vm, iterables, key_as_value(key));
    if (value.thrown) return close_all(vm, iterators_of(pairs), std::move(value));
    // A property holding undefined is left out entirely and does not appear as a key in the
    // results.
    if (value.value.is_undefined()) continue;
    Value it, next;
    if (Completion c = flattenable(vm, value.value, false, it, next); c.thrown)
      return close_all(vm, iterators_of(pairs), std::move(c));
    // Key and pair are added together after the iterator has opened, which keeps key i in step
    // with pair i.
    keys.push_back(Value::from_str(key));
    pairs.push_back(std::move(it));
    pairs.push_back(std::move(next));
  }
  std::vector<Value> padding;
  if (options.mode == kZipLongest && !options.padding.is_undefined())
    for (const Value& key : keys) {
      // Here padding is looked up by key rather than iterated, so its order does not matter. A
      // throwing getter closes the iterators opened so far.
      Completion v = read_index(vm, options.padding, key_as_value(key.to_string()));
      if (v.thrown) return close_all(vm, iterators_of(pairs), std::move(v));
      padding.push_back(std::move(v.value));
    }
  padding.resize(keys.size());
  return Completion::normal(
      new_zip_helper(vm, std::move(pairs), options, std::move(padding), Value::new_array(std::move(keys))));
}

// Whether Iterator.prototype is on the value's prototype chain
// (OrdinaryHasInstance(%Iterator%, v)).
bool inherits_iterator_prototype(const Value& v) {
  const Value proto = iterator_prototype();
  // The walk starts at the value's prototype, so Iterator.prototype does not count as inheriting
  // from itself.
  std::optional<Value> at = get_prototype(v);
  // The bound ends the walk on a chain that does not terminate; past it the answer is false.
  for (int depth = 0; at && depth < 10000; ++depth) {
    if (at->is_object() && proto.is_object() && at->props() == proto.props()) return true;
    at = get_prototype(*at);
  }
  return false;
}

// Iterator.from (ECMA-262 §27.1.3.2.1).
Completion iterator_from(Vm& vm, const Value& v) {
  Value iterator, next;
  if (Completion c = flattenable(vm, v, true, iterator, next); c.thrown) return c;
  // An iterator that already has the helper methods is returned itself, keeping its identity. Its
  // "next" has been read by then even though it is not used.
  if (inherits_iterator_prototype(iterator)) return Completion::normal(iterator);
  // The wrapper prototype lives in a slot of the helper prototype, and asking for the latter
  // builds both if needed.
  Value wrap_proto = get_own(helper_prototype(vm), "__wrapproto__").value_or(Value());
  return Completion::normal(Value::object_from_pairs(
      {{"__hwrapped__", iterator}, {"__hnext__", next}, {"__proto_override__", wrap_proto}}));
}

}  // namespace

Completion iterator_concat_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return iterator_concat(*vm, args, argc);
}

Completion iterator_zip_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return iterator_zip(*vm, arg_at(args, argc, 0), arg_at(args, argc, 1));
}
Completion iterator_zip_keyed_native(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return throw_error("no script is running");
  return iterator_zip_keyed(*vm, arg_at(args, argc, 0), arg_at(args, argc, 1));
}

// Maps a property name to its native, accessors being spelled with a "get " or "set " prefix. An
// unknown name gives nullptr, which the caller has to test for.
NativeFn iterator_prototype_native(std::string_view name) {
  if (name == "includes") return iterator_includes_native;
  if (name == "join") return iterator_join_native;
  if (name == "chunks") return iterator_chunks_native;
  if (name == "windows") return iterator_windows_native;
  if (name == "get @@toStringTag") return tag_getter_native;
  if (name == "set @@toStringTag") return tag_setter_native;
  if (name == "get constructor") return constructor_getter_native;
  if (name == "set constructor") return constructor_setter_native;
  return nullptr;
}

Completion call_iterator_intrinsic(Vm& vm, IntrinsicId id, const Value& self, const Value* args, size_t argc) {
  switch (id) {
    case IntrinsicId::IterMap:
    case IntrinsicId::IterFilter:
    case IntrinsicId::IterFlatMap:
    case IntrinsicId::IterTake:
    case IntrinsicId::IterDrop: return make_helper(vm, id, self, args, argc);
    // Reaches the same function as the prototype's native "next", so both routes keep the running
    // and finished checks.
    case IntrinsicId::HIterNext: return helper_next(vm, self);
    case IntrinsicId::IterFrom: return iterator_from(vm, arg_at(args, argc, 0));
    // Any id not listed above is treated as a consuming method. A new lazy one needs its own case
    // here, or it would step the receiver at once.
    default: return consume(vm, id, self, args, argc);
  }
}

}  // namespace js
