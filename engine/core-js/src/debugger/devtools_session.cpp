// The engine side of a DevTools protocol session: request lines read as
// JSON-RPC-style commands (RFC 8259 text, {"id", "method", "params"}),
// answered through the dispatcher the protocol prelude made, replies and
// events written back as single JSON lines.
#include "js/devtools_session.h"

#include <algorithm>
#include <cmath>

#include "base/json.h"
#include "js/debugger_engine.h"
#include "js/json_tree_values.h"
#include "js/object.h"
#include "js/vm.h"

namespace js {

namespace {

constexpr size_t kMaxWriteDepth = 64;
// Values written per reply: shared sub-objects are written each time they
// are met, so a small value can stand for a huge text without this bound.
constexpr size_t kMaxWrittenValues = 1'000'000;

// Keys that would name the engine's hidden slots are not taken.
Value value_from_json(const base::JsonValue& json) {
  return json_tree_value(json, [](const base::JsonValue& j, const auto& convert) {
    std::vector<std::pair<std::string, Value>> pairs;
    for (const base::JsonMember& m : j.object)
      if (is_public_key(m.first)) pairs.emplace_back(m.first, convert(m.second));
    return Value::object_from_pairs(std::move(pairs));
  });
}

struct JsonWriter {
  std::string out;
  size_t written = 0;

  void string(std::string_view text) {
    out += '"';
    out += debug_json_escape(text);
    out += '"';
  }
  // False for values an object member leaves out (undefined, functions).
  static bool writable(const Value& v) {
    return !v.is_undefined() && !is_callable(v) && !v.is_heap_kind(HeapKind::Symbol);
  }
  void value(const Value& v, size_t depth) {
    if (++written > kMaxWrittenValues || depth > kMaxWriteDepth || !writable(v)) {
      out += "null";
      return;
    }
    if (v.is_null()) {
      out += "null";
    } else if (v.is_bool()) {
      out += v.as_bool() ? "true" : "false";
    } else if (v.is_number()) {
      double d = v.as_number();
      out += std::isfinite(d) ? number_to_string(d) : "null";
    } else if (v.is_str()) {
      string(v.str());
    } else if (v.is_array()) {
      std::vector<Value> items;
      {
        ReadBorrow reading(v.array_data()->borrow);
        items = v.array_data()->items;
      }
      out += '[';
      for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += ',';
        value(items[i], depth + 1);
      }
      out += ']';
    } else if (v.is_object()) {
      std::vector<std::pair<std::string, Value>> entries;
      {
        ReadBorrow reading(v.props()->borrow);
        entries = v.props()->entries;
      }
      out += '{';
      bool first = true;
      for (const auto& [key, member] : entries) {
        if (!is_public_key(key) || !writable(member)) continue;
        if (!first) out += ',';
        first = false;
        string(shown_key(key));
        out += ':';
        value(member, depth + 1);
      }
      out += '}';
    } else if (v.is_heap_kind(HeapKind::BigInt)) {
      string(v.to_string());
    } else {
      out += "{}";  // wrappers of nodes and other host objects
    }
  }
};

// Calls into the realm as one of its script turns: outside a run the realm's
// code vector is made the main code first, so that a text the dispatcher
// evaluates (a code vector of its own) still runs the page's functions in
// theirs.
Completion call_in_realm(Vm& vm, const Value& fn, const Value* args, size_t argc) {
  const bool outermost = !vm.running;
  Rc<CodeVec> saved;
  if (outermost) {
    vm.running = true;
    saved = std::exchange(vm.main_code, vm.compiler.code);
  }
  Completion c = call_function(vm, fn, Value(), args, argc);
  if (outermost) {
    vm.running = false;
    vm.main_code = std::move(saved);
  }
  return c;
}

std::string error_line(std::string_view id_json, int code, std::string_view message) {
  JsonWriter w;
  w.out = "{\"id\":";
  w.out += id_json;
  w.out += ",\"error\":{\"code\":" + std::to_string(code) + ",\"message\":";
  w.string(message);
  w.out += "}}";
  return std::move(w.out);
}

}  // namespace

struct DevtoolsSession::Impl {
  std::function<void(std::string_view)> write;
  Value dispatcher;  // {send, domains, paused}, as the prelude gave it
  bool waiting = false;
};

DevtoolsSession::DevtoolsSession(std::function<void(std::string_view)> write) : impl_(std::make_unique<Impl>()) {
  impl_->write = std::move(write);
}

DevtoolsSession::~DevtoolsSession() = default;

bool DevtoolsSession::has_dispatcher() const { return impl_->dispatcher.is_object(); }

// The latest stop's record and scope hold the realm's values too: they go
// with the dispatcher, so the realm's collection finds nothing else holding them.
void DevtoolsSession::release() {
  impl_->dispatcher = Value();
  debugger_clear_saved_values();
}

PageRunOptions DevtoolsSession::page_options(bool wait_for_debugger) {
  PageRunOptions options;
  options.debugger_session = true;
  options.prelude = devtools_prelude_text();
  options.after_prelude = [this, wait_for_debugger](Vm& vm, Value dispatcher) {
    impl_->dispatcher = std::move(dispatcher);
    // The natives live on only inside the prelude's closure.
    for (const char* name : kDebugNativeNames) vm.globals.erase(std::string_view(name));
    if (!wait_for_debugger) return;
    impl_->waiting = true;
    while (impl_->waiting) {
      std::optional<std::string> request = debugger_take_request(std::chrono::milliseconds(1000));
      if (request) handle(vm, *request);
      else if (debugger_requests_closed()) impl_->waiting = false;
    }
  };
  return options;
}

std::string DevtoolsSession::reply_to(Vm& vm, std::string_view request) {
  if (request == kOversizedRequest) return error_line("null", -32600, "request too large");
  if (request.size() > kMaxDevtoolsRequest) return error_line("null", -32600, "request too large");
  auto parsed = base::parse_json(request, 64);
  if (!parsed || !parsed->is_object()) return error_line("null", -32700, "parse error");
  const base::JsonValue* id = parsed->find("id");
  const base::JsonValue* method = parsed->find("method");
  std::string id_json = id && (id->kind == base::JsonValue::Kind::Number || id->is_string()) ? base::write_json(*id)
                                                                                               : std::string("null");
  if (!id || id_json == "null" || !method || !method->is_string()) return error_line(id_json, -32700, "parse error");
  const base::JsonValue* params = parsed->find("params");
  if (params && !params->is_object() && !params->is_null()) return error_line(id_json, -32700, "parse error");
  if (method->string == "Runtime.runIfWaitingForDebugger") {
    impl_->waiting = false;
    return "{\"id\":" + id_json + ",\"result\":{}}";
  }
  if (!has_dispatcher()) return error_line(id_json, -32000, "no protocol dispatcher in this page");
  std::optional<Value> send = get_own(impl_->dispatcher, "send");
  if (!send) return error_line(id_json, -32000, "no protocol dispatcher in this page");
  Value args[2] = {Value::from_str(method->string),
                   params && params->is_object() ? value_from_json(*params) : Value::new_object()};
  const uint64_t saved_steps = vm.steps;
  vm.steps = 0;
  Completion c = call_in_realm(vm, *send, args, 2);
  vm.steps = std::max(vm.steps, saved_steps);
  // A promise still pending: outside a running script the queued jobs run
  // and the prelude is asked again; a promise that stays pending answers
  // with its await id, for Ombrix.takeAwait later.
  if (!c.thrown && !vm.running && c.value.is_object()) {
    if (std::optional<Value> pending = get_own(c.value, "cdpAwaitId"); pending && pending->is_number()) {
      run_host_events_and_jobs(vm);
      Value again[2] = {Value::from_str("Ombrix.takeAwait"), Value::object_from_pairs({{"id", *pending}})};
      c = call_in_realm(vm, *send, again, 2);
    }
  }
  if (c.thrown) return error_line(id_json, -32000, c.value.to_string());
  JsonWriter w;
  w.out = "{\"id\":" + id_json;
  std::optional<Value> error = c.value.is_object() ? get_own(c.value, "error") : std::nullopt;
  if (error && error->is_object()) {
    w.out += ",\"error\":";
    w.value(*error, 0);
  } else {
    w.out += ",\"result\":";
    if (c.value.is_object()) w.value(c.value, 0);
    else w.out += "{}";
  }
  w.out += '}';
  return std::move(w.out);
}

void DevtoolsSession::handle(Vm& vm, std::string_view request) { impl_->write(reply_to(vm, request)); }

void DevtoolsSession::write_line(std::string_view line) { impl_->write(line); }

void DevtoolsSession::write_paused_event(uint32_t line) {
  Vm* vm = current_vm();
  std::optional<Value> paused = has_dispatcher() ? get_own(impl_->dispatcher, "paused") : std::nullopt;
  JsonWriter w;
  w.out = "{\"method\":\"Debugger.paused\",\"params\":";
  Completion c = Completion::normal(Value());
  if (vm && paused) {
    Value at = Value::number(line > 0 ? line - 1 : 0);
    DebuggerThreadState& t = debugger_thread_state();
    const bool was_serving = std::exchange(t.serving_pause, true);
    c = call_in_realm(*vm, *paused, &at, 1);
    t.serving_pause = was_serving;
  }
  if (!c.thrown && c.value.is_object()) w.value(c.value, 0);
  else w.out += "{\"callFrames\":[],\"reason\":\"other\"}";
  w.out += '}';
  impl_->write(w.out);
}

void DevtoolsSession::serve_until_closed(Vm& vm) {
  for (;;) {
    std::optional<std::string> request = debugger_take_request(std::chrono::milliseconds(1000));
    if (request) handle(vm, *request);
    else if (debugger_requests_closed()) return;
  }
}

std::unique_ptr<Vm> run_devtools_page(DevtoolsSession& session, dom::SharedDocument doc,
                                      std::span<const PageScript> scripts, PageRunOptions options) {
  DebuggerParkHooks hooks;
  hooks.serve = [&session](std::string request) {
    if (Vm* vm = current_vm()) session.handle(*vm, request);
  };
  DevtoolsSession* s = &session;
  hooks.parked = [s](uint32_t line) { s->write_paused_event(line); };
  hooks.resumed = [s] { s->write_line("{\"method\":\"Debugger.resumed\",\"params\":{}}"); };
  set_debugger_park_hooks(std::move(hooks));
  std::unique_ptr<Vm> vm = run_page_scripts(std::move(doc), scripts, options);
  session.serve_until_closed(*vm);
  set_debugger_park_hooks({});
  return vm;
}

}  // namespace js
