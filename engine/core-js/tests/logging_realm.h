#pragma once
// A realm of a test's own whose script reports through log(...), one text a
// call, and keep(name, value), which binds a global of the realm; tests run
// it on an engine-sized stack through `on_engine_stack`.
#include <string>
#include <utility>
#include <vector>

#include "base/thread.h"
#include "js/builtins.h"
#include "js/env.h"
#include "js/event_loop.h"
#include "js/vm.h"
#include "parser_test_util.h"

namespace js_test {

using js::Value;

// What script hands to log(...), one text per call.
inline thread_local std::vector<std::string>* t_log = nullptr;

// keep(name, value): binds a global of the realm (a page's globalThis is its
// document, whose properties are no global names).
inline js::Completion native_keep(const Value&, const Value* args, size_t argc) {
  if (js::Vm* vm = js::current_vm(); vm && argc >= 2)
    vm->globals.insert_or_assign(js::BindingKey(args[0].to_string()), args[1]);
  return js::Completion::normal(js::arg_at(args, argc, 1));
}

inline js::Completion native_log(const Value&, const Value* args, size_t argc) {
  std::string line;
  for (size_t i = 0; i < argc; ++i) {
    if (i) line += ' ';
    args[i].to_string(line);
  }
  if (t_log) t_log->push_back(std::move(line));
  return js::Completion::normal(Value());
}

// A realm of its own with log(...) bound.
struct Realm {
  js::Vm vm;
  std::vector<std::string> log;
  Realm() {
    js::install_globals(vm);
    vm.globals["log"] = Value::new_native(native_log);
  }
  std::string eval(const std::string& text) {
    std::vector<std::string>* saved = std::exchange(t_log, &log);
    js::Completion c = js::compile_and_run(vm, text, js::Env::new_root());
    t_log = saved;
    return (c.thrown ? "threw " : "") + c.value.to_string();
  }
  template <class F>
  void with_log(F f) {
    std::vector<std::string>* saved = std::exchange(t_log, &log);
    f();
    t_log = saved;
  }
  // Runs jobs, host events and timers until nothing is queued.
  bool settle() {
    bool settled = false;
    with_log([&] { settled = js::settle_event_loop(vm); });
    return settled;
  }
  std::string joined() const {
    std::string out;
    for (const std::string& l : log) out += (out.empty() ? "" : ",") + l;
    return out;
  }
};

}  // namespace js_test
