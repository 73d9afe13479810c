// A dedicated worker's global scope (HTML §10.2.4): self (also globalThis),
// location, postMessage, close, importScripts, addEventListener /
// removeEventListener / dispatchEvent, onmessage and onerror. Posted values
// travel as message text (message_text.h): what the page sent is read
// again here, what the worker posts is written for the page.
#include <utility>
#include <vector>

#include "dom/binding_records.h"
#include "dom/object_event_targets.h"
#include "js/builtins.h"
#include "js/document_state.h"
#include "js/object.h"
#include "js/event_loop.h"
#include "js/event_objects.h"
#include "js/indexed_db.h"
#include "js/json.h"
#include "js/message_text.h"
#include "js/page_fetch.h"
#include "js/page_location.h"
#include "js/parser.h"
#include "js/script_threads.h"
#include "js/streams.h"
#include "js/vm.h"
#include "url/url.h"

namespace js {

namespace {

struct WorkerScope {
  std::vector<std::string> outbox;
  std::vector<std::string> errors;
  bool close_requested = false;
  std::vector<Value> listeners;
  Value self;
};

// The worker thread's scope, a record of its VmThreadState.
WorkerScope& worker_scope() { return kept_record<WorkerScope>(vm_thread_state().WORKER_SCOPE); }

// HTML §10.2.1.3 postMessage(message, transfer): the transfer list is a
// sequence of objects (WebIDL), so anything else in it is a TypeError.
bool transfer_list_holds_non_object(const Value* args, size_t argc) {
  if (argc < 2 || !args[1].is_array()) return false;
  for (const Value& item : args[1].array_data()->items)
    if (!item.is_object() && !item.is_array() && !is_callable(item)) return true;
  return false;
}

Completion worker_scope_post_message(const Value&, const Value* args, size_t argc) {
  if (transfer_list_holds_non_object(args, argc))
    return throw_error("TypeError: postMessage: the transfer list holds a value that is not an object");
  // A value that cannot be written (a function) arrives as undefined.
  std::string text = write_message_text(arg_at(args, argc, 0)).value_or(std::string());
  if (text.size() > kMaxWorkerMessageBytes) {
    push_console_line(4, "postMessage: a message of " + std::to_string(text.size()) +
                             " bytes is larger than the 16 MiB limit and was dropped");
    return Completion::normal(Value());
  }
  worker_scope().outbox.push_back(std::move(text));
  return Completion::normal(Value());
}

Completion worker_dispatch_event(const Value&, const Value* args, size_t argc) {
  return handler_target_dispatch_event(worker_scope().self, args, argc);
}

Completion worker_close(const Value&, const Value*, size_t) {
  worker_scope().close_requested = true;
  return Completion::normal(Value());
}

bool is_worker_handler(const Value& v) { return v.is_heap_kind(HeapKind::Function) || v.is_heap_kind(HeapKind::Native); }

bool is_message_listener(const Value* args, size_t argc) {
  return arg_at(args, argc, 0).to_string() == "message" && is_worker_handler(arg_at(args, argc, 1));
}

// Listeners of other types live on the scope as on any object target
// (DOM §2.7), and dispatchEvent reaches them and the scope's on… handler.
Completion worker_add_listener(const Value&, const Value* args, size_t argc) {
  if (!is_message_listener(args, argc)) {
    if (arg_at(args, argc, 0).to_string() == "message") return Completion::normal(Value());
    return object_add_event_listener(worker_scope().self, args, argc);
  }
  for (const Value& known : worker_scope().listeners)
    if (strict_equals(known, args[1])) return Completion::normal(Value());
  worker_scope().listeners.push_back(args[1]);
  return Completion::normal(Value());
}

Completion worker_remove_listener(const Value&, const Value* args, size_t argc) {
  if (!is_message_listener(args, argc)) {
    if (arg_at(args, argc, 0).to_string() == "message") return Completion::normal(Value());
    return object_remove_event_listener(worker_scope().self, args, argc);
  }
  std::erase_if(worker_scope().listeners, [&](const Value& known) { return strict_equals(known, args[1]); });
  return Completion::normal(Value());
}

// Runs a classic script's text in the realm's global scope; a text that
// does not parse gives nullopt and its parser's error.
std::optional<Completion> run_classic_script(Vm& vm, std::string_view source, std::string& syntax_error) {
  auto program = parse_program(source);
  if (!program) {
    syntax_error = program.error();
    return std::nullopt;
  }
  const uint64_t start = vm.compiler.size();
  (void)vm.compiler.compile_program(*program, false, false);
  return enter_interpreter(vm, vm.compiler.code, start, {}, Env::new_root());
}

// HTML §10.3.4 importScripts(...urls): each URL loaded (against the
// worker's URL) and run in turn; a load that fails is a NetworkError, a
// text that does not parse a SyntaxError, and what a script throws passes on.
Completion worker_import_scripts(const Value&, const Value* args, size_t argc) {
  Vm* vm = current_vm();
  if (!vm) return Completion::normal(Value());
  std::vector<std::string> urls;
  for (size_t i = 0; i < argc; ++i) urls.push_back(args[i].to_string());
  for (const std::string& url : urls) {
    base::Result<std::string> loaded = fetch_script_source(url);
    if (!loaded)
      return Completion::thrown_value(
          new_dom_exception("NetworkError", "importScripts: " + url + " failed to load: " + loaded.error()));
    std::string syntax_error;
    std::optional<Completion> ran = run_classic_script(*vm, *loaded, syntax_error);
    if (!ran) return throw_error("SyntaxError: importScripts: " + url + ": " + syntax_error);
    if (ran->thrown) return *ran;
  }
  return Completion::normal(Value());
}

// The scope's interface objects (HTML §10.2.1): they construct nothing, and
// `instanceof` answers for the scope itself.
Completion worker_scope_illegal_constructor(const Value&, const Value*, size_t) {
  return throw_error("TypeError: Illegal constructor");
}

Completion worker_scope_has_instance(const Value&, const Value* args, size_t argc) {
  const Value& v = arg_at(args, argc, 0);
  return Completion::normal(Value::boolean(v.is_object() && strict_equals(v, worker_scope().self)));
}

Value worker_scope_interface(std::string_view name) {
  return Value::object_from_pairs({{"__construct__", Value::new_native(worker_scope_illegal_constructor)},
                                   {"__call__", Value::new_native(worker_scope_illegal_constructor)},
                                   {"@@hasInstance", Value::new_native(worker_scope_has_instance)},
                                   {"name", Value::from_str(name)}});
}

void install_worker_scope(Vm& vm, std::string_view script_url) {
  worker_scope() = WorkerScope{};
  std::pair<const char*, NativeFn> natives[] = {{"postMessage", worker_scope_post_message},
                                                {"close", worker_close},
                                                {"importScripts", worker_import_scripts},
                                                {"addEventListener", worker_add_listener},
                                                {"removeEventListener", worker_remove_listener},
                                                {"dispatchEvent", worker_dispatch_event}};
  Value self = Value::object_from_pairs({{"__class__", Value::from_str("DedicatedWorkerGlobalScope")}});
  for (const auto& [name, fn] : natives) {
    set_property(self, name, Value::new_native(fn));
    vm.globals.insert_or_assign(BindingKey(name), Value::new_native(fn));
  }
  // The scope is the global object: self, globalThis and the top level's this.
  for (const char* name : {"self", "globalThis", "this"}) vm.globals.insert_or_assign(BindingKey(name), self);
  set_property(self, "self", self);
  for (const char* name : {"WorkerGlobalScope", "DedicatedWorkerGlobalScope"})
    vm.globals.insert_or_assign(BindingKey(name), worker_scope_interface(name));
  if (std::optional<url::Url> parsed = url::parse(script_url)) {
    Value location = make_worker_location(*parsed);
    set_property(self, "location", location);
    vm.globals.insert_or_assign(BindingKey("location"), std::move(location));
  }
  worker_scope().self = std::move(self);
}

// HTML §10.2.1: the scope's interfaces, DedicatedWorkerGlobalScope on
// WorkerGlobalScope on EventTarget, which no script constructs; the scope
// is an instance of them.
constexpr std::string_view kScopeInterfacesSource = R"((function (scope) {
  function illegal() { throw new TypeError('Illegal constructor'); }
  function make(name, parent) {
    var f = {[name]: function () { illegal(); }}[name];
    if (parent) {
      Object.setPrototypeOf(f, parent);
      f.prototype = Object.create(parent.prototype);
    }
    Object.defineProperty(f.prototype, 'constructor', {value: f, writable: true, configurable: true});
    Object.defineProperty(f.prototype, Symbol.toStringTag, {value: name, configurable: true});
    Object.defineProperty(scope, name, {value: f, writable: true, configurable: true});
    return f;
  }
  var target = typeof EventTarget === 'function' ? EventTarget : make('EventTarget', null);
  var dedicated = make('DedicatedWorkerGlobalScope', make('WorkerGlobalScope', target));
  Object.setPrototypeOf(scope, dedicated.prototype);
})(self))";

// The handler set by `onmessage = f` (a global) or `self.onmessage = f`.
Value global_handler(Vm& vm, std::string_view name) {
  if (auto it = vm.globals.find(name); it != vm.globals.end() && is_worker_handler(it->second)) return it->second;
  return get_member(worker_scope().self, name);
}

// HTML §8.1.4.6 "report an exception" in a worker: the scope's onerror
// hears (message, filename, lineno, colno, error); unless it returns true
// the error is the page's to hear, on the Worker object.
void report_worker_exception(Vm& vm, const Value& thrown) {
  std::string message = uncaught_summary(thrown);
  Value handler = global_handler(vm, "onerror");
  if (is_worker_handler(handler)) {
    // The file is the script's response URL, which carries no fragment.
    const std::string filename(url_without_fragment(document_url()));
    Value args[] = {Value::from_string(message), Value::from_string(filename), Value::number(0), Value::number(0),
                    thrown};
    Completion c = call_function(vm, handler, worker_scope().self, args, 5);
    if (!c.thrown && c.value.is_bool() && c.value.as_bool()) return;
  }
  worker_scope().errors.push_back(std::move(message));
}

void call_message_handler(Vm& vm, const Value& handler, const Value& event) {
  Completion c = call_function(vm, handler, worker_scope().self, &event, 1);
  if (c.thrown) report_worker_exception(vm, c.value);
}

}  // namespace

base::Result<std::unique_ptr<Vm>> init_worker_global(std::string_view source, std::string_view script_url) {
  // HTML §10.2.4: the worker's URL is its base URL and gives its origin
  // (none given: the thread's URL stays as it is).
  if (!script_url.empty()) set_document_url(std::string(script_url));
  auto vm = std::make_unique<Vm>();
  install_globals(*vm);
  install_worker_scope(*vm, script_url);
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
  std::string syntax_error;
  if (std::optional<Completion> made = run_classic_script(*vm, kScopeInterfacesSource, syntax_error);
      !made || made->thrown) {
    std::string text = made ? uncaught_summary(made->value) : "SyntaxError: " + syntax_error;
    end_worker_realm(std::move(vm));
    return base::fail(std::move(text));
  }
  // The script's step budget is its own.
  vm->steps = 0;
  std::optional<Completion> ran = run_classic_script(*vm, source, syntax_error);
  if (!ran || ran->thrown) {
    std::string text = ran ? uncaught_summary(ran->value) : "SyntaxError: " + syntax_error;
    end_worker_realm(std::move(vm));
    return base::fail(std::move(text));
  }
  (void)settle_event_loop(*vm);
  return vm;
}

void worker_deliver_message(Vm& vm, std::string_view text) {
  // The message's Dates and RegExps link to this realm's prototypes.
  Vm* caller = exchange_current_vm(&vm);
  Value event = make_message_event(read_message_text(text), worker_scope().self, "", Value::null());
  exchange_current_vm(caller);
  vm.steps = 0;
  Value handler = global_handler(vm, "onmessage");
  if (is_worker_handler(handler)) call_message_handler(vm, handler, event);
  std::vector<Value> listeners = worker_scope().listeners;
  for (const Value& listener : listeners) call_message_handler(vm, listener, event);
  (void)settle_event_loop(vm);
}

std::vector<std::string> take_worker_outbox() { return std::exchange(worker_scope().outbox, {}); }
std::vector<std::string> take_worker_errors() { return std::exchange(worker_scope().errors, {}); }
bool worker_close_requested() { return worker_scope().close_requested; }
bool in_worker_scope() { return worker_scope().self.is_object(); }

void end_worker_realm(std::unique_ptr<Vm> vm) {
  WorkerScope dropped = std::exchange(worker_scope(), WorkerScope{});
  reset_host_queues();
  vm.reset();
}

}  // namespace js
