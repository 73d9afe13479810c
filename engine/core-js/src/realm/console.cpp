// The per-thread console log and the console natives.
#include <deque>

#include "js/builtins.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

namespace {

constexpr size_t kConsoleCap = 2000;

thread_local std::deque<ConsoleLine> t_console;
thread_local std::function<void(uint8_t, std::string_view)> t_sink;

void console_message(uint8_t level, const Value* args, size_t argc) {
  std::string line;
  for (size_t i = 0; i < argc; ++i) {
    if (i) line += ' ';
    args[i].to_string(line);
  }
  push_console_line(level, std::move(line));
}

template <uint8_t Level>
Completion console_writer(const Value&, const Value* args, size_t argc) {
  console_message(Level, args, argc);
  return Completion::normal(Value());
}

Completion console_assert(const Value&, const Value* args, size_t argc) {
  if (argc > 0 && args[0].to_boolean()) return Completion::normal(Value());
  std::string line = "Assertion failed";
  if (argc > 1) {
    line += ":";
    for (size_t i = 1; i < argc; ++i) {
      line += ' ';
      args[i].to_string(line);
    }
  }
  push_console_line(4, std::move(line));
  return Completion::normal(Value());
}

}  // namespace

std::string uncaught_summary(const Value& thrown) {
  Value name = get_member(thrown, "name");
  Value message = get_member(thrown, "message");
  std::string line = "Uncaught ";
  if (name.is_str() && message.is_str()) {
    line += name.str();
    line += ": ";
    line += message.str();
  } else {
    thrown.to_string(line);
  }
  return line;
}

void push_console_line(uint8_t level, std::string text) {
  if (t_sink) t_sink(level, text);
  t_console.push_back({level, std::move(text)});
  if (t_console.size() > kConsoleCap) t_console.pop_front();
}

std::vector<ConsoleLine> take_console_lines() {
  std::vector<ConsoleLine> out(std::make_move_iterator(t_console.begin()), std::make_move_iterator(t_console.end()));
  t_console.clear();
  return out;
}

std::vector<ConsoleLine> console_entries() { return {t_console.begin(), t_console.end()}; }

void set_console_sink(std::function<void(uint8_t, std::string_view)> sink) { t_sink = std::move(sink); }

Value make_console_global(const GlobalBindings&) {
  return Value::object_from_pairs({
      {"log", Value::new_native(console_writer<1>)},
      {"info", Value::new_native(console_writer<2>)},
      {"debug", Value::new_native(console_writer<0>)},
      {"warn", Value::new_native(console_writer<3>)},
      {"error", Value::new_native(console_writer<4>)},
      {"trace", Value::new_native(console_writer<4>)},
      {"dir", Value::new_native(console_writer<1>)},
      {"table", Value::new_native(console_writer<1>)},
      {"group", Value::new_native(console_writer<1>)},
      {"groupEnd", Value::new_native(noop_native)},
      {"assert", Value::new_native(console_assert)},
  });
}

}  // namespace js
