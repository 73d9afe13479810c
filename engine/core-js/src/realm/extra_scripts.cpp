// Script texts run in a live page's realm after its own scripts: what an
// embedder injects, and what the developer console evaluates.
#include <string>

#include "js/debugger.h"
#include "js/env.h"
#include "js/event_loop.h"
#include "js/page_scripts.h"
#include "js/parser.h"
#include "js/vm.h"

namespace js {

// Each text is compiled onto the end of the realm's one code buffer, and the interpreter is
// entered at the size the buffer had before, so earlier code is not run again. The step count is
// zeroed first, so a text doesn't pay for steps already used. One function reports failures on the
// console and drops the value; the other hands back text or an error.
void run_extra_script(Vm& vm, std::string_view source) {
  auto program = parse_program(source);
  if (!program) {
    push_console_line(4, "engine: extra script failed to parse");
    return;
  }
  const uint64_t start = vm.compiler.size();
  // Taken before compiling, so the subspan below holds just this text's line entries.
  const size_t first_line = vm.compiler.code->lines.size();
  (void)vm.compiler.compile_program(*program, false, false);
  debugger_note_script(std::span<const LineEntry>(vm.compiler.code->lines).subspan(first_line), source);
  vm.steps = 0;
  debugger_start_run();
  Completion c = enter_interpreter(vm, vm.compiler.code, start, {}, Env::new_root());
  if (c.thrown) push_console_line(4, "engine: extra script threw " + c.value.to_string());
}

base::Result<std::string> evaluate_to_string(Vm& vm, std::string_view source) {
  auto program = parse_program(source);
  if (!program) return base::fail(program.error());
  const uint64_t start = vm.compiler.size();
  if (auto compiled = vm.compiler.compile_program(*program, true, true); !compiled) return base::fail(compiled.error());
  vm.steps = 0;
  Completion c = enter_interpreter(vm, vm.compiler.code, start, {}, Env::new_root());
  const bool thrown = c.thrown;
  // The text is made before host events and jobs run, so their changes to an object don't show in
  // it.
  std::string text = c.value.to_string();
  run_host_events_and_jobs(vm);
  if (thrown) return base::fail("Uncaught " + text);
  return text;
}

}  // namespace js
