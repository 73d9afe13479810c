// A dedicated worker's global scope (HTML §10.2.4): self (also globalThis),
// postMessage, close, addEventListener / removeEventListener for "message"
// and onmessage. Posted values travel as JSON text: what the page sent is
// parsed again here, what the worker posts is written for the page.
#include <utility>
#include <vector>

#include "dom/binding_records.h"
#include "js/builtins.h"
#include "js/object.h"
#include "js/event_loop.h"
#include "js/indexed_db.h"
#include "js/json.h"
#include "js/parser.h"
#include "js/script_threads.h"
#include "js/streams.h"
#include "js/vm.h"

namespace js {

namespace {

struct WorkerScope {
  std::vector<std::string> outbox;
  bool close_requested = false;
  std::vector<Value> listeners;
  Value self;
};

// The worker thread's scope, a record of its VmThreadState.
WorkerScope& worker_scope() { return kept_record<WorkerScope>(vm_thread_state().WORKER_SCOPE); }

Completion worker_scope_post_message(const Value&, const Value* args, size_t argc) {
  // A value JSON cannot write (undefined, a function) arrives as undefined.
  std::string text = json_stringify_value(arg_at(args, argc, 0)).value_or(std::string());
  if (text.size() > kMaxWorkerMessageBytes) {
    push_console_line(4, "postMessage: a message of " + std::to_string(text.size()) +
                             " bytes is larger than the 16 MiB limit and was dropped");
    return Completion::normal(Value());
  }
  worker_scope().outbox.push_back(std::move(text));
  return Completion::normal(Value());
}

Completion worker_close(const Value&, const Value*, size_t) {
  worker_scope().close_requested = true;
  return Completion::normal(Value());
}

bool is_worker_handler(const Value& v) { return v.is_heap_kind(HeapKind::Function) || v.is_heap_kind(HeapKind::Native); }

bool is_message_listener(const Value* args, size_t argc) {
  return arg_at(args, argc, 0).to_string() == "message" && is_worker_handler(arg_at(args, argc, 1));
}

Completion worker_add_listener(const Value&, const Value* args, size_t argc) {
  if (!is_message_listener(args, argc)) return Completion::normal(Value());
  for (const Value& known : worker_scope().listeners)
    if (strict_equals(known, args[1])) return Completion::normal(Value());
  worker_scope().listeners.push_back(args[1]);
  return Completion::normal(Value());
}

Completion worker_remove_listener(const Value&, const Value* args, size_t argc) {
  if (!is_message_listener(args, argc)) return Completion::normal(Value());
  std::erase_if(worker_scope().listeners, [&](const Value& known) { return strict_equals(known, args[1]); });
  return Completion::normal(Value());
}

void install_worker_scope(Vm& vm) {
  worker_scope() = WorkerScope{};
  std::pair<const char*, NativeFn> natives[] = {{"postMessage", worker_scope_post_message},
                                                {"close", worker_close},
                                                {"addEventListener", worker_add_listener},
                                                {"removeEventListener", worker_remove_listener}};
  Value self = Value::new_object();
  for (const auto& [name, fn] : natives) {
    set_property(self, name, Value::new_native(fn));
    vm.globals.insert_or_assign(BindingKey(name), Value::new_native(fn));
  }
  for (const char* name : {"self", "globalThis"}) vm.globals.insert_or_assign(BindingKey(name), self);
  worker_scope().self = std::move(self);
}

// The handler set by `onmessage = f` (a global) or `self.onmessage = f`.
Value message_handler(Vm& vm) {
  if (auto it = vm.globals.find("onmessage"); it != vm.globals.end() && is_worker_handler(it->second)) return it->second;
  return get_member(worker_scope().self, "onmessage");
}

}  // namespace

base::Result<std::unique_ptr<Vm>> init_worker_global(std::string_view source) {
  auto program = parse_program(source);
  if (!program) return base::fail("SyntaxError: " + program.error());
  auto vm = std::make_unique<Vm>();
  install_globals(*vm);
  install_worker_scope(*vm);
  // Workers have the streams and queuing strategies (Streams: every
  // interface is exposed to workers) and IndexedDB as pages do; the
  // preludes' code comes first. The worker's thread has no storage origin:
  // its databases start empty and last as long as the worker.
  idb_restore_databases();
  for (Completion (*run_prelude)(Vm&) : {run_streams_prelude, run_indexed_db_prelude}) {
    if (Completion prelude = run_prelude(*vm); prelude.thrown) {
      std::string text = uncaught_summary(prelude.value);
      end_worker_realm(std::move(vm));
      return base::fail(std::move(text));
    }
  }
  // The script's step budget is its own.
  vm->steps = 0;
  const uint64_t start = vm->compiler.size();
  (void)vm->compiler.compile_program(*program, false, false);
  Completion c = enter_interpreter(*vm, vm->compiler.code, start, {}, Env::new_root());
  if (c.thrown) {
    std::string text = uncaught_summary(c.value);
    end_worker_realm(std::move(vm));
    return base::fail(std::move(text));
  }
  (void)settle_event_loop(*vm);
  return vm;
}

void worker_deliver_message(Vm& vm, std::string_view text) {
  Completion parsed = json_parse(text);
  Value event = Value::object_from_pairs({{"type", Value::from_str("message")},
                                          {"data", parsed.thrown ? Value() : parsed.value},
                                          {"target", worker_scope().self}});
  vm.steps = 0;
  // What a handler throws stays in the worker: the delivery has no outcome.
  Value handler = message_handler(vm);
  if (is_worker_handler(handler)) (void)call_function(vm, handler, worker_scope().self, &event, 1);
  std::vector<Value> listeners = worker_scope().listeners;
  for (const Value& listener : listeners) (void)call_function(vm, listener, worker_scope().self, &event, 1);
  (void)settle_event_loop(vm);
}

std::vector<std::string> take_worker_outbox() { return std::exchange(worker_scope().outbox, {}); }
bool worker_close_requested() { return worker_scope().close_requested; }
bool in_worker_scope() { return worker_scope().self.is_object(); }

void end_worker_realm(std::unique_ptr<Vm> vm) {
  WorkerScope dropped = std::exchange(worker_scope(), WorkerScope{});
  reset_host_queues();
  vm.reset();
}

}  // namespace js
