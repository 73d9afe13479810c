// The window's dialogs and other small natives of the global table. The
// dialogs never block: each notes itself on the console and answers as a
// dismissed dialog would.
#include "js/builtins.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

// One console line at the info level: the tag, then argument 0 as text.
void note_dialog(std::string_view tag, const Value* args, size_t argc) {
  std::string line(tag);
  arg_at(args, argc, 0).to_string(line);
  push_console_line(2, std::move(line));
}

}  // namespace

Completion alert_native(const Value&, const Value* args, size_t argc) {
  note_dialog("[alert] ", args, argc);
  return Completion::normal(Value());
}

Completion confirm_native(const Value&, const Value* args, size_t argc) {
  note_dialog("[confirm dismissed] ", args, argc);
  return Completion::normal(Value::boolean(false));
}

Completion prompt_native(const Value&, const Value* args, size_t argc) {
  note_dialog("[prompt dismissed] ", args, argc);
  return Completion::normal(Value::null());
}

Completion null_native(const Value&, const Value*, size_t) { return Completion::normal(Value::null()); }

Completion empty_array_native(const Value&, const Value*, size_t) { return Completion::normal(Value::new_array({})); }

}  // namespace js
