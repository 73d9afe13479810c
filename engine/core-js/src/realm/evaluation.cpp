// One-shot evaluation of a text in a realm made for it.
#include "js/builtins.h"
#include "js/event_loop.h"
#include "js/parser.h"
#include "js/vm.h"

namespace js {

EvalResult eval_in_fresh_realm(std::string_view text, const EvalOptions& options) {
  EvalResult result;
  auto program = parse_program(text);
  if (!program) {
    result.parse_failed = true;
    result.error = program.error();
    return result;
  }
  // The realm keeps its jobs and timers to itself; the thread's host queues
  // are set aside while it lives, so a page beside it keeps all of its own.
  HostQueuesAside page_queues;
  auto vm = std::make_unique<Vm>();
  vm->step_limit = options.step_limit;
  vm->debugger_session = options.realm.debugger_session;
  // A prelude is compiled and run first, then the text is compiled after
  // it, as a page runs its prelude before its scripts.
  std::optional<base::Result<std::vector<Stmt>>> prelude;
  if (!options.prelude.empty()) {
    prelude.emplace(parse_program(options.prelude));
    if (!*prelude) {
      result.error = "SyntaxError: " + prelude->error();
      return result;
    }
  } else {
    (void)vm->compiler.compile_script_at(options.script_url, *program, true, true);
  }
  install_globals(*vm, options.realm);
  if (options.extra_globals) options.extra_globals(*vm);
  uint64_t start = 0;
  if (prelude) {
    (void)vm->compiler.compile_script_at("", **prelude, true, true, true);
    Completion p = enter_interpreter(*vm, vm->compiler.code, 0, {}, Env::new_root());
    if (p.thrown) {
      result.error = "Uncaught " + p.value.to_string();
      return result;
    }
    // The text's step budget is its own.
    vm->steps = 0;
    start = vm->compiler.size();
    (void)vm->compiler.compile_script_at(options.script_url, *program, true, true);
  }
  // From here on the globals script makes are its own: the global object's
  // properties and `delete` tell them from the realm's.
  vm->globals.notes_script_names = true;
  Completion c = enter_interpreter(*vm, vm->compiler.code, start, {}, Env::new_root());
  if (c.thrown) {
    result.error = "Uncaught " + c.value.to_string();
  } else {
    result.ok = true;
    result.value = std::move(c.value);
  }
  run_jobs(*vm);
  // A job that ran out of steps stops the page's script work as the script
  // itself would have.
  if (result.ok && vm->step_limit && vm->steps > vm->step_limit) {
    result.ok = false;
    result.value = Value();
    result.error = "Uncaught " + error_from_message("execution step limit exceeded").to_string();
  }
  // Then timers and host events until nothing is queued; what they do does
  // not change the result.
  result.settled = settle_event_loop(*vm);
  wait_for_fetches(*vm);
  wait_for_workers(*vm);
  if (options.leave_realm_to_exit) (void)vm.release();
  return result;
}

ConsoleEvalResult eval_with_console(std::string_view text, const EvalOptions& options) {
  (void)take_console_lines();
  ConsoleEvalResult out;
  out.result = eval_in_fresh_realm(text, options);
  for (ConsoleLine& line : take_console_lines()) out.lines.push_back(std::move(line.text));
  return out;
}

base::Result<std::string> dump_bytecode(std::string_view text, bool module) {
  auto program = module ? parse_module_code(text) : parse_program(text);
  if (!program) return base::fail(program.error());
  Compiler c;
  (void)c.compile_program(*program, true, true);
  return code_listing(*c.code);
}

}  // namespace js
