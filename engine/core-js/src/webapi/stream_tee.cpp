// Teeing a readable stream (Streams §4.9.1 ReadableStreamDefaultTee, with
// cloneForBranch2 as Fetch §2.2 "clone a body" asks): the stream is locked
// to one reader; a read of either branch reads one chunk, which goes to the
// first branch as it is and to the second as its structured clone. One
// read runs at a time; a pull that comes while it runs asks for another.
// Once both branches are cancelled the stream is, with both reasons.
#include "js/builtins.h"
#include "js/object.h"
#include "js/streams.h"
#include "js/vm.h"
#include "js/web_data.h"

namespace js {

namespace {

constexpr std::string_view kTeeStream = "__stream";
constexpr std::string_view kTeeReader = "__reader";
constexpr std::string_view kTeeBranches[2] = {"__branch1", "__branch2"};
constexpr std::string_view kTeeReading = "__reading";
constexpr std::string_view kTeeReadAgain = "__read_again";
constexpr std::string_view kTeeOfBranch = "__tee";
constexpr std::string_view kTeeBranchIndex = "__branch";
constexpr std::string_view kTeeCanceled[2] = {"__canceled1", "__canceled2"};
constexpr std::string_view kTeeReasons[2] = {"__reason1", "__reason2"};
// The promise both branches' cancels answer with (settled once the stream
// is cancelled, or with undefined when it ends first).
constexpr std::string_view kTeeCancelPromise = "__cancel_promise";

bool tee_flag(const Value& tee, std::string_view key) { return get_own(tee, key).value_or(Value()).to_boolean(); }

Value branch_controller(const Value& tee, size_t branch) {
  return readable_stream_controller(get_own(tee, kTeeBranches[branch]).value_or(Value()));
}

void error_branches(const Value& tee, const Value& reason) {
  for (size_t branch = 0; branch < 2; ++branch) (void)readable_controller_error(branch_controller(tee, branch), reason);
}

Completion tee_read_failed(const Value& tee, const Value* args, size_t argc) {
  set_property(tee, kTeeReading, Value::boolean(false));
  error_branches(tee, arg_at(args, argc, 0));
  return Completion::normal(Value());
}

void read_into_branches(const Value& tee);

// One read of the source: the chunk to both branches (a clone to the
// second), or both closed at the end.
Completion tee_chunk_read(const Value& tee, const Value* args, size_t argc) {
  const Value& step = arg_at(args, argc, 0);
  set_property(tee, kTeeReading, Value::boolean(false));
  if (get_member(step, "done").to_boolean()) {
    for (size_t branch = 0; branch < 2; ++branch) (void)readable_controller_close(branch_controller(tee, branch));
    resolve_promise(get_own(tee, kTeeCancelPromise).value_or(Value()), Value());
    return Completion::normal(Value());
  }
  Value chunk = get_member(step, "value");
  CloneMemo memo;
  Completion copy = structured_clone(chunk, memo);
  if (copy.thrown) {
    error_branches(tee, copy.value);
    return Completion::normal(Value());
  }
  (void)readable_controller_enqueue(branch_controller(tee, 0), chunk);
  (void)readable_controller_enqueue(branch_controller(tee, 1), copy.value);
  if (tee_flag(tee, kTeeReadAgain)) {
    set_property(tee, kTeeReadAgain, Value::boolean(false));
    read_into_branches(tee);
  }
  return Completion::normal(Value());
}

void read_into_branches(const Value& tee) {
  if (tee_flag(tee, kTeeReading)) {
    set_property(tee, kTeeReadAgain, Value::boolean(true));
    return;
  }
  Vm* vm = current_vm();
  if (!vm) return;
  set_property(tee, kTeeReading, Value::boolean(true));
  Completion read = readable_stream_call(*vm, get_own(tee, kTeeReader).value_or(Value()));
  if (read.thrown) {
    set_property(tee, kTeeReading, Value::boolean(false));
    error_branches(tee, read.value);
    return;
  }
  (void)promise_then(read.value, bind_promise_native(tee_chunk_read, tee), bind_promise_native(tee_read_failed, tee));
}

// A branch's pull: its source names the tee.
Completion tee_branch_pull(const Value& source, const Value*, size_t) {
  read_into_branches(get_own(source, kTeeOfBranch).value_or(Value()));
  return Completion::normal(Value());
}

// A branch's cancel (Streams §4.9.1 cancel1Algorithm and cancel2Algorithm):
// its reason kept; the second of the two cancels the stream with both.
Completion tee_branch_cancel(const Value& source, const Value* args, size_t argc) {
  const Value tee = get_own(source, kTeeOfBranch).value_or(Value());
  const size_t branch = get_own(source, kTeeBranchIndex).value_or(Value()).to_number() == 1 ? 1 : 0;
  set_property(tee, kTeeCanceled[branch], Value::boolean(true));
  set_property(tee, kTeeReasons[branch], arg_at(args, argc, 0));
  const Value cancelled = get_own(tee, kTeeCancelPromise).value_or(Value());
  if (tee_flag(tee, kTeeCanceled[1 - branch])) {
    Value reasons = Value::new_array({get_own(tee, kTeeReasons[0]).value_or(Value()),
                                      get_own(tee, kTeeReasons[1]).value_or(Value())});
    Completion done = readable_stream_cancel(get_own(tee, kTeeStream).value_or(Value()), reasons);
    resolve_promise(cancelled, done.value);
  }
  return Completion::normal(cancelled);
}

}  // namespace

Completion readable_stream_tee(const Value& stream, Value& second) {
  Completion reader = readable_stream_get_reader(stream);
  if (reader.thrown) return reader;
  Value tee = Value::object_from_pairs({{std::string(kTeeStream), stream},
                                        {std::string(kTeeReader), std::move(reader.value)},
                                        {std::string(kTeeReading), Value::boolean(false)},
                                        {std::string(kTeeReadAgain), Value::boolean(false)},
                                        {std::string(kTeeCancelPromise), new_promise(0, Value())}});
  Value branches[2];
  for (size_t branch = 0; branch < 2; ++branch) {
    Value source = Value::object_from_pairs({{std::string(kTeeOfBranch), tee},
                                             {std::string(kTeeBranchIndex), Value::number(double(branch))},
                                             {"cancel", shared_native(tee_branch_cancel)}});
    branches[branch] = readable_stream_with_pull(source, tee_branch_pull);
    set_property(tee, kTeeBranches[branch], branches[branch]);
  }
  second = std::move(branches[1]);
  return Completion::normal(std::move(branches[0]));
}

}  // namespace js
