// The per-thread console log and the console natives. A line's text is the
// one node's console writes: strings as they are, the first string's format
// directives applied, other values inspected (realm/console_format.js).
#include <cmath>
#include <deque>
#include <map>

#include "js/builtins.h"
#include "js/promise_record.h"
#include "js/realm.h"
#include "js/vm.h"
#include "realm/global_natives.h"

namespace js {

// Turns calls on a script's console object into levelled text lines and keeps them per thread
// until the host takes them. A native formats its arguments, the line is indented for the open
// groups, and push_console_line hands it to the sink and then stores it. Plain arguments are
// joined directly in C++. Others go to a formatter written in script, compiled once per Vm and
// called with the engine natives it needs. Group depth, counters and timers are thread-local too,
// so console objects made on one thread share them.
std::string_view console_format_text();

namespace {

constexpr size_t kConsoleCap = 2000;
// Bounds on what the console keeps per thread for its labels.
constexpr size_t kMaxGroupDepth = 64;
constexpr size_t kMaxLabels = 10000;

thread_local std::deque<ConsoleLine> t_console;
thread_local std::function<void(uint8_t, std::string_view)> t_sink;
// Number of open groups, kept between 0 and kMaxGroupDepth by console_group and console_group_end,
// so an indent is at most 128 spaces.
thread_local size_t t_group_depth = 0;
thread_local std::map<std::string, uint64_t> t_counts;
// Start time in milliseconds by label, as performance_now_ms gave it; an entry lives from
// console.time to console.timeEnd.
thread_local std::map<std::string, double> t_timers;

// The engine's side of the formatter: a promise's state and result, and a
// proxy's target, which script cannot read.
Completion promise_state_native(const Value&, const Value* args, size_t argc) {
  if (argc == 0) return Completion::normal(Value());
  const PromiseRecord* record = promise_record(args[0]);
  if (!record) return Completion::normal(Value());
  // The formatter gets a two-element array, [state, result]; undefined means the argument is not a
  // promise.
  return Completion::normal(Value::new_array({Value::number(record->state), record->result}));
}

Completion is_proxy_native(const Value&, const Value* args, size_t argc) {
  return Completion::normal(Value::boolean(argc > 0 && is_proxy(args[0])));
}

Completion proxy_target_native(const Value&, const Value* args, size_t argc) {
  std::optional<Value> target = argc > 0 ? proxy_target_of(args[0]) : std::nullopt;
  return Completion::normal(target ? *target : Value::null());
}

// The realm's formatter, compiled on first need; undefined where none can be made.
const Value& realm_formatter(Vm& vm) {
  if (!vm.console_format.is_undefined()) return vm.console_format;
  // Null marks the attempt as made before any script runs. A console call during the compile then
  // finds null and falls back to plain text instead of compiling again, and a failed compile is
  // not retried on the next line.
  vm.console_format = Value::null();
  // The step count and limit are saved here and put back below, so compiling the formatter does
  // not count against the script that happened to log first.
  const uint64_t steps = vm.steps, limit = std::exchange(vm.step_limit, 0);
  Completion made = compile_and_run(vm, console_format_text(), Env::new_root());
  if (!made.thrown && is_callable(made.value)) {
    Value natives = Value::object_from_pairs({
        {"promiseState", Value::new_native(promise_state_native)},
        {"isProxy", Value::new_native(is_proxy_native)},
        {"proxyTarget", Value::new_native(proxy_target_native)},
    });
    // The compiled text yields a factory, not the formatter itself: calling it with the natives
    // returns the function that is kept. A throw or a non-callable result at either stage leaves
    // the null in place.
    Completion format = call_function(vm, made.value, Value(), &natives, 1);
    if (!format.thrown && is_callable(format.value)) vm.console_format = std::move(format.value);
  }
  vm.steps = steps;
  vm.step_limit = limit;
  return vm.console_format;
}

// A document's wrappers keep the text they always had ("[object
// HTMLDivElement]"): node has none to follow.
bool is_document_wrapper(const Value& v) {
  if (!v.is_heap()) return false;
  switch (v.cell()->kind) {
    case HeapKind::Dom:
    case HeapKind::DomStyle:
    case HeapKind::DomClassList:
    case HeapKind::DomDataset:
    case HeapKind::CanvasCtx:
      return true;
    default:
      return false;
  }
}

// Whether the arguments print as their plain texts joined by spaces: strings,
// numbers other than -0, booleans, undefined, null and document wrappers, and
// no directive to apply (node inspects nothing else the same way).
bool prints_as_plain_texts(const Value* args, size_t argc) {
  for (size_t i = 0; i < argc; ++i) {
    const Value& v = args[i];
    if (is_document_wrapper(v)) continue;
    if (v.is_str()) {
      // A percent sign matters only in the first string and only when something follows it:
      // log("100%") stays plain, while log("%d", 5) goes to the formatter.
      if (i == 0 && argc > 1 && v.str().find('%') != std::string_view::npos) return false;
    } else if (v.is_number()) {
      // -0 compares equal to 0, so only the sign bit tells them apart.
      if (v.as_number() == 0 && std::signbit(v.as_number())) return false;
    } else if (!v.is_bool() && !v.is_nullish()) {
      return false;
    }
  }
  return true;
}

// Tries the direct join first, then the formatter. With no current Vm, no callable formatter, or a
// formatter that throws or returns a non-string, it falls through to joining the plain texts, so a
// formatting failure never reaches the calling script. No arguments give an empty line.
std::string format_arguments(const Value* args, size_t argc) {
  if (!prints_as_plain_texts(args, argc)) {
    if (Vm* vm = current_vm()) {
      const Value& format = realm_formatter(*vm);
      if (is_callable(format)) {
        // The arguments are copied into one array, which the formatter receives as its single
        // parameter.
        Value list = Value::new_array(std::vector<Value>(args, args + argc));
        const uint64_t limit = std::exchange(vm->step_limit, 0);
        Completion text = call_function(*vm, format, Value(), &list, 1);
        vm->step_limit = limit;
        if (!text.thrown && text.value.is_str()) return std::string(text.value.str());
      }
    }
  }
  std::string line;
  for (size_t i = 0; i < argc; ++i) {
    if (i) line += ' ';
    args[i].to_string(line);
  }
  return line;
}

// node indents the lines inside console.group by two spaces a level.
void push_grouped_line(uint8_t level, std::string text) {
  if (t_group_depth > 0) {
    const std::string indent(t_group_depth * 2, ' ');
    std::string out = indent;
    // The indent is repeated after each newline so that multi-line text stays inside its group: at
    // depth 2, "a\nb" becomes "    a\n    b".
    for (char c : text) {
      out += c;
      if (c == '\n') out += indent;
    }
    text = std::move(out);
  }
  push_console_line(level, std::move(text));
}

void console_message(uint8_t level, const Value* args, size_t argc) {
  push_grouped_line(level, format_arguments(args, argc));
}

// The level is a template parameter because a native is a plain function with no state of its own;
// each level used gets its own instance.
template <uint8_t Level>
Completion console_writer(const Value&, const Value* args, size_t argc) {
  console_message(Level, args, argc);
  return Completion::normal(Value());
}

Completion console_trace(const Value&, const Value* args, size_t argc) {
  std::string line = "Trace";
  // The prefix is added after formatting, so directives in the first argument still apply.
  if (argc > 0) line += ": " + format_arguments(args, argc);
  push_grouped_line(4, std::move(line));
  return Completion::normal(Value());
}

Completion console_assert(const Value&, const Value* args, size_t argc) {
  // A call with no arguments counts as a failed assertion. The condition is left out of the
  // output, and the argument after it takes the role of the first string.
  if (argc > 0 && args[0].to_boolean()) return Completion::normal(Value());
  std::string line = "Assertion failed";
  if (argc > 1) line += ": " + format_arguments(args + 1, argc - 1);
  push_grouped_line(4, std::move(line));
  return Completion::normal(Value());
}

// console.dir shows its first argument inspected, a string too.
Completion console_dir(const Value&, const Value* args, size_t argc) {
  // The "%O" in front, with a second argument after it, makes prints_as_plain_texts answer false,
  // so even a plain string reaches the formatter.
  Value shown[2] = {Value::from_str("%O"), argc > 0 ? args[0] : Value()};
  push_grouped_line(1, format_arguments(shown, 2));
  return Completion::normal(Value());
}

Completion console_group(const Value&, const Value* args, size_t argc) {
  // The heading is written before the depth grows, so it sits at the outer level and only later
  // lines are indented under it.
  if (argc > 0) console_message(1, args, argc);
  if (t_group_depth < kMaxGroupDepth) ++t_group_depth;
  return Completion::normal(Value());
}

Completion console_group_end(const Value&, const Value*, size_t) {
  if (t_group_depth > 0) --t_group_depth;
  return Completion::normal(Value());
}

std::string label_of(const Value* args, size_t argc) {
  return argc == 0 || args[0].is_undefined() ? std::string("default") : args[0].to_string();
}

Completion console_count(const Value&, const Value* args, size_t argc) {
  std::string label = label_of(args, argc);
  auto it = t_counts.find(label);
  if (it == t_counts.end()) {
    // Once the map is full a new label prints nothing, while labels already in it go on counting.
    if (t_counts.size() >= kMaxLabels) return Completion::normal(Value());
    it = t_counts.emplace(label, 0).first;
  }
  // Entries start at 0 and are incremented before printing, so the first call prints 1, as does
  // the first call after countReset.
  push_grouped_line(2, label + ": " + std::to_string(++it->second));
  return Completion::normal(Value());
}

Completion console_count_reset(const Value&, const Value* args, size_t argc) {
  auto it = t_counts.find(label_of(args, argc));
  if (it != t_counts.end()) it->second = 0;
  return Completion::normal(Value());
}

Completion console_time(const Value&, const Value* args, size_t argc) {
  std::string label = label_of(args, argc);
  // A label already running keeps its original start time.
  if (t_timers.size() < kMaxLabels && !t_timers.count(label)) t_timers.emplace(label, performance_now_ms());
  return Completion::normal(Value());
}

// "label: 1.234ms", as node prints the time since console.time.
std::string elapsed_line(const std::string& label, double start) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3fms", performance_now_ms() - start);
  return label + ": " + buf;
}

Completion console_time_log(const Value&, const Value* args, size_t argc) {
  std::string label = label_of(args, argc);
  auto it = t_timers.find(label);
  if (it == t_timers.end()) return Completion::normal(Value());
  std::string line = elapsed_line(label, it->second);
  if (argc > 1) line += " " + format_arguments(args + 1, argc - 1);
  push_grouped_line(2, std::move(line));
  return Completion::normal(Value());
}

Completion console_time_end(const Value&, const Value* args, size_t argc) {
  std::string label = label_of(args, argc);
  auto it = t_timers.find(label);
  if (it == t_timers.end()) return Completion::normal(Value());
  // The line is built before the erase because it reads the start time through the iterator.
  push_grouped_line(2, elapsed_line(label, it->second));
  t_timers.erase(it);
  return Completion::normal(Value());
}

}  // namespace

// Uses "name: message" only when both members are strings, so a thrown TypeError with message "x"
// gives "Uncaught TypeError: x", and a thrown 5 gives "Uncaught 5".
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
  // The sink must run before the move below, which empties text; the view it receives is good only
  // for the duration of the call.
  if (t_sink) t_sink(level, text);
  t_console.push_back({level, std::move(text)});
  if (t_console.size() > kConsoleCap) t_console.pop_front();
}

std::vector<ConsoleLine> take_console_lines() {
  std::vector<ConsoleLine> out(std::make_move_iterator(t_console.begin()), std::make_move_iterator(t_console.end()));
  // Moving the elements out leaves hollow entries behind, so the deque must still be cleared.
  // console_entries copies instead and leaves the log as it was.
  t_console.clear();
  return out;
}

std::vector<ConsoleLine> console_entries() { return {t_console.begin(), t_console.end()}; }

void set_console_sink(std::function<void(uint8_t, std::string_view)> sink) { t_sink = std::move(sink); }

// Levels run 0 debug, 1 log, 2 info, 3 warn and 4 error. Here table writes exactly as log does,
// and groupCollapsed is the same as group.
Value make_console_global(const GlobalBindings&) {
  return Value::object_from_pairs({
      {"log", Value::new_native(console_writer<1>)},
      {"info", Value::new_native(console_writer<2>)},
      {"debug", Value::new_native(console_writer<0>)},
      {"warn", Value::new_native(console_writer<3>)},
      {"error", Value::new_native(console_writer<4>)},
      {"trace", Value::new_native(console_trace)},
      {"dir", Value::new_native(console_dir)},
      {"table", Value::new_native(console_writer<1>)},
      {"group", Value::new_native(console_group)},
      {"groupCollapsed", Value::new_native(console_group)},
      {"groupEnd", Value::new_native(console_group_end)},
      {"assert", Value::new_native(console_assert)},
      {"count", Value::new_native(console_count)},
      {"countReset", Value::new_native(console_count_reset)},
      {"time", Value::new_native(console_time)},
      {"timeLog", Value::new_native(console_time_log)},
      {"timeEnd", Value::new_native(console_time_end)},
  });
}

}  // namespace js
