// Unhandled promise rejections as the window hears of them (HTML §8.1.4.7):
// the promises rejected without a handler during a task are kept until the
// task's jobs are done; those still without one then get
// "unhandledrejection" at the window and are remembered as reported, so a
// handler added later brings "rejectionhandled".
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "dom/event_dispatch.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/promise_record.h"
#include "js/vm.h"

namespace js {

namespace {

// At most this many promises wait to be reported, and as many reported ones
// are remembered; past that no more are taken in (a page rejecting without
// end cannot grow the lists).
constexpr size_t kMaxTrackedRejections = 4096;

// Promises in the order they were added, with the set of those still in:
// a removal is one set erase; the list drops the removed ones when it has
// grown to twice the bound.
class TrackedPromises {
 public:
  void add(const Value& promise) {
    if (live_.size() >= kMaxTrackedRejections || !live_.insert(promise.bits()).second) return;
    if (order_.size() >= 2 * kMaxTrackedRejections)
      std::erase_if(order_, [&](const Value& p) { return !live_.contains(p.bits()); });
    order_.push_back(promise);
  }
  bool remove(const Value& promise) { return live_.erase(promise.bits()) > 0; }
  bool empty() const { return live_.empty(); }
  // The promises still in, in order; the list is left empty.
  std::vector<Value> take() {
    std::vector<Value> out;
    for (Value& p : order_)
      if (live_.contains(p.bits())) out.push_back(std::move(p));
    order_.clear();
    live_.clear();
    return out;
  }
  void clear() {
    order_.clear();
    live_.clear();
  }

 private:
  std::vector<Value> order_;
  std::unordered_set<uint64_t> live_;
};

thread_local TrackedPromises t_about_to_be_notified;
thread_local TrackedPromises t_reported;
thread_local TrackedPromises t_handled_late;
thread_local bool t_notifying = false;

// The PromiseRejectionEvent of `type` for the promise, dispatched at the
// window of the realm's document; whether a listener cancelled it.
void fire_rejection_event(Vm& vm, const dom::SharedDocument& doc, std::string_view type, const Value& promise) {
  const PromiseRecord* r = promise_record(promise);
  Value init = Value::object_from_pairs({{"promise", promise},
                                         {"reason", r ? r->result : Value()},
                                         {"cancelable", Value::boolean(type == "unhandledrejection")}});
  const Value args[] = {Value::from_str(type), init};
  Completion made = construct_event_of(EventInterface::PromiseRejectionEvent, args, 2);
  if (made.thrown) return;
  set_property(made.value, "isTrusted", Value::boolean(true));
  vm.steps = 0;
  Completion c = dispatch_event_at(vm, doc, kWindowNode, made.value);
  if (c.thrown) push_console_line(4, uncaught_summary(c.value));
  run_host_events_and_jobs(vm);
}

}  // namespace

void note_unhandled_rejection(const Value& promise) {
  if (current_vm()) t_about_to_be_notified.add(promise);
}

void note_rejection_handled(const Value& promise) {
  if (t_about_to_be_notified.remove(promise)) return;
  if (t_reported.remove(promise)) t_handled_late.add(promise);
}

void notify_rejected_promises(Vm& vm) {
  if (t_notifying || (t_about_to_be_notified.empty() && t_handled_late.empty())) return;
  auto document = vm.globals.find("document");
  if (document == vm.globals.end() || !document->second.is_heap_kind(HeapKind::Dom)) {
    // A realm without a window (a worker) keeps no record of them.
    t_about_to_be_notified.clear();
    t_handled_late.clear();
    return;
  }
  const dom::SharedDocument doc = document->second.dom_document();
  t_notifying = true;
  const std::vector<Value> handled_late = t_handled_late.take();
  for (const Value& promise : handled_late) fire_rejection_event(vm, doc, "rejectionhandled", promise);
  const std::vector<Value> waiting = t_about_to_be_notified.take();
  for (const Value& promise : waiting) {
    const PromiseRecord* r = promise_record(promise);
    if (!r || r->handled || r->state != PromiseRecord::Rejected) continue;
    fire_rejection_event(vm, doc, "unhandledrejection", promise);
    if (!r->handled) t_reported.add(promise);
  }
  t_notifying = false;
}

void reset_rejection_tracking() {
  t_about_to_be_notified.clear();
  t_reported.clear();
  t_handled_late.clear();
}

}  // namespace js
