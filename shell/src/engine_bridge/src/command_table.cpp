// The engine commands by name (the session commands, the debugger
// commands, the one-shot paints, the static render and the evaluation): each entry decodes its arguments and binds
// them to the command body.
#include <array>

#include "engine_bridge/debugger_commands.h"
#include "engine_bridge/engine_paint.h"
#include "engine_bridge/session_commands.h"
#include "engine_bridge/static_render.h"

namespace engine_bridge {

namespace {

using Decoder = base::Result<BoundCommand> (*)(const shell::CommandArgs& a);

// One row of kCommands. A Decoder only checks and copies arguments; the work happens when the
// BoundCommand it returns is called with a bridge and a completion callback, so a bad argument is
// reported before the command body starts.
struct CommandEntry {
  std::string_view name;
  Decoder decode;
  // Defaults to true, so a new row that leaves it out is reported by uses_engine_thread as needing
  // the engine thread. Rows whose bound body ignores its EngineBridge write false.
  bool engine_thread = true;  // sends to the engine thread
};

// The first argument error of several decoded values, if any.
template <class... R>
std::optional<std::string> first_error(const R&... results) {
  // The comma fold visits the results from left to right and keeps the first error it meets. With
  // html decoded, css failed and width failed, css sets `error` and width's own error is passed
  // over. It stays nullopt when all of them hold a value.
  std::optional<std::string> error;
  ((error = error ? error : (results ? std::nullopt : std::optional<std::string>(results.error()))), ...);
  return error;
}

// Returns from the enclosing decoder on the first failure. The lines after it dereference the
// results without a check, so each result that is dereferenced later has to be in the list; one
// left out would be read even when it holds an error.
#define OMBRIX_ARGS_OR_FAIL(...) \
  if (auto e = first_error(__VA_ARGS__)) return base::fail(std::move(*e))

// The pattern the decoders with arguments follow: read them all, fail on the first error, then
// bind. The closure takes copies of the values because the results are locals that end with this
// function, while the command may be called later.
base::Result<BoundCommand> decode_load(const shell::CommandArgs& a) {
  auto html = a.string("html");
  auto css = a.string("css");
  auto width = a.u32("width");
  OMBRIX_ARGS_OR_FAIL(html, css, width);
  // The lambda is not mutable, so its captures are const and a call cannot move them away. `done`
  // is a parameter of the call itself and can be moved on.
  return BoundCommand([html = *html, css = *css, width = *width](EngineBridge& b, CommandDone done) {
    engine_session_load(b, html, css, width, std::move(done));
  });
}

base::Result<BoundCommand> decode_load_url(const shell::CommandArgs& a) {
  auto url = a.string("url");
  auto width = a.u32("width");
  auto viewport_h = a.optional_u32("viewportH");
  OMBRIX_ARGS_OR_FAIL(url, width, viewport_h);
  return BoundCommand([url = *url, width = *width, viewport_h = *viewport_h](EngineBridge& b, CommandDone done) {
    engine_session_load_url(b, url, width, viewport_h, std::move(done));
  });
}

base::Result<BoundCommand> decode_click(const shell::CommandArgs& a) {
  auto x = a.real("x");
  auto y = a.real("y");
  OMBRIX_ARGS_OR_FAIL(x, y);
  // Coordinates become float here, before the session sees them. Whole numbers up to 16777216
  // survive the cast exactly; finer fractions are rounded to the nearest float.
  return BoundCommand([x = static_cast<float>(*x), y = static_cast<float>(*y)](EngineBridge& b, CommandDone done) {
    engine_session_click(b, x, y, std::move(done));
  });
}

base::Result<BoundCommand> decode_hover(const shell::CommandArgs& a) {
  auto x = a.real("x");
  auto y = a.real("y");
  OMBRIX_ARGS_OR_FAIL(x, y);
  return BoundCommand([x = static_cast<float>(*x), y = static_cast<float>(*y)](EngineBridge& b, CommandDone done) {
    engine_session_hover(b, x, y, std::move(done));
  });
}

base::Result<BoundCommand> decode_select(const shell::CommandArgs& a) {
  auto x0 = a.real("x0");
  auto y0 = a.real("y0");
  auto x1 = a.real("x1");
  auto y1 = a.real("y1");
  // The order of this list decides which error the client reads: with both y0 and x1 bad, the one
  // for y0 is returned.
  OMBRIX_ARGS_OR_FAIL(x0, y0, x1, y1);
  return BoundCommand([x0 = static_cast<float>(*x0), y0 = static_cast<float>(*y0), x1 = static_cast<float>(*x1),
                       y1 = static_cast<float>(*y1)](EngineBridge& b, CommandDone done) {
    engine_session_select(b, x0, y0, x1, y1, std::move(done));
  });
}

base::Result<BoundCommand> decode_input(const shell::CommandArgs& a) {
  auto x = a.real("x");
  auto y = a.real("y");
  auto value = a.string("value");
  OMBRIX_ARGS_OR_FAIL(x, y, value);
  return BoundCommand([x = static_cast<float>(*x), y = static_cast<float>(*y), value = *value](EngineBridge& b,
                                                                                              CommandDone done) {
    engine_session_input(b, x, y, value, std::move(done));
  });
}

base::Result<BoundCommand> decode_key(const shell::CommandArgs& a) {
  auto key = a.string("key");
  OMBRIX_ARGS_OR_FAIL(key);
  return BoundCommand(
      [key = *key](EngineBridge& b, CommandDone done) { engine_session_key(b, key, std::move(done)); });
}

base::Result<BoundCommand> decode_scroll(const shell::CommandArgs& a) {
  auto y = a.real("y");
  auto band_y = a.optional_real("bandY");
  OMBRIX_ARGS_OR_FAIL(y, band_y);
  // `*band_y` is the optional and `**band_y` the number in it. The test must stay on the optional:
  // an absent bandY becomes nullopt, while a bandY of 0 becomes an optional holding 0.0. Testing
  // the number would turn a band at the top into no band.
  std::optional<float> band = *band_y ? std::optional<float>(static_cast<float>(**band_y)) : std::nullopt;
  return BoundCommand([y = static_cast<float>(*y), band](EngineBridge& b, CommandDone done) {
    engine_session_scroll(b, y, band, std::move(done));
  });
}

base::Result<BoundCommand> decode_resize(const shell::CommandArgs& a) {
  auto width = a.u32("width");
  auto height = a.u32("height");
  auto band_h = a.optional_u32("bandH");
  OMBRIX_ARGS_OR_FAIL(width, height, band_h);
  return BoundCommand([width = *width, height = *height, band_h = *band_h](EngineBridge& b, CommandDone done) {
    engine_session_resize(b, width, height, band_h, std::move(done));
  });
}

base::Result<BoundCommand> decode_tick(const shell::CommandArgs& a) {
  auto ms = a.real("playheadMs");
  OMBRIX_ARGS_OR_FAIL(ms);
  // Unlike the coordinates, the time is passed on without a cast to float. Past 16777216 ms, about
  // 4.7 hours, a float could no longer hold every whole millisecond.
  return BoundCommand([ms = *ms](EngineBridge& b, CommandDone done) { engine_session_tick(b, ms, std::move(done)); });
}

// Takes no arguments, so decoding cannot fail and anything a client sends along is not looked at.
// The other decoders with an unnamed parameter work the same way.
base::Result<BoundCommand> decode_pump(const shell::CommandArgs&) {
  return BoundCommand([](EngineBridge& b, CommandDone done) { engine_session_pump(b, std::move(done)); });
}

base::Result<BoundCommand> decode_inspect(const shell::CommandArgs&) {
  return BoundCommand([](EngineBridge& b, CommandDone done) { engine_session_inspect(b, std::move(done)); });
}

base::Result<BoundCommand> decode_devtools(const shell::CommandArgs&) {
  return BoundCommand([](EngineBridge& b, CommandDone done) { engine_session_devtools(b, std::move(done)); });
}

base::Result<BoundCommand> decode_devtools_record(const shell::CommandArgs& a) {
  auto on = a.boolean("on");
  auto clear = a.boolean("clear");
  OMBRIX_ARGS_OR_FAIL(on, clear);
  return BoundCommand([on = *on, clear = *clear](EngineBridge& b, CommandDone done) {
    engine_session_devtools_record(b, on, clear, std::move(done));
  });
}

base::Result<BoundCommand> decode_console_eval(const shell::CommandArgs& a) {
  auto source = a.string("source");
  OMBRIX_ARGS_OR_FAIL(source);
  return BoundCommand([source = *source](EngineBridge& b, CommandDone done) {
    engine_session_console_eval(b, source, std::move(done));
  });
}

base::Result<BoundCommand> decode_debugger_step(const shell::CommandArgs& a) {
  auto cmd = a.string("cmd");
  OMBRIX_ARGS_OR_FAIL(cmd);
  // The bridge stays unnamed because the step calls the js debugger directly instead of sending a
  // request through the bridge. The `false` in this command's table row states the same fact, so
  // the two have to change together.
  return BoundCommand(
      [cmd = *cmd](EngineBridge&, CommandDone done) { engine_session_debugger_step(cmd, std::move(done)); });
}

base::Result<BoundCommand> decode_debugger_step_to(const shell::CommandArgs& a) {
  auto k = a.u32("k");
  OMBRIX_ARGS_OR_FAIL(k);
  return BoundCommand([k = *k](EngineBridge&, CommandDone done) { engine_session_debugger_step_to(k, std::move(done)); });
}

base::Result<BoundCommand> decode_debugger_step_back(const shell::CommandArgs&) {
  return BoundCommand([](EngineBridge&, CommandDone done) { engine_session_debugger_step_back(std::move(done)); });
}

base::Result<BoundCommand> decode_debugger_step_state(const shell::CommandArgs&) {
  return BoundCommand([](EngineBridge&, CommandDone done) { engine_session_debugger_step_state(std::move(done)); });
}

base::Result<BoundCommand> decode_debugger_timeline(const shell::CommandArgs&) {
  return BoundCommand([](EngineBridge&, CommandDone done) { engine_session_debugger_timeline(std::move(done)); });
}

base::Result<BoundCommand> decode_debugger_state(const shell::CommandArgs&) {
  return BoundCommand([](EngineBridge& b, CommandDone done) { engine_session_debugger_state(b, std::move(done)); });
}

base::Result<BoundCommand> decode_debugger_sources(const shell::CommandArgs&) {
  return BoundCommand([](EngineBridge& b, CommandDone done) { engine_session_debugger_sources(b, std::move(done)); });
}

base::Result<BoundCommand> decode_debugger_control(const shell::CommandArgs& a) {
  auto enable = a.optional_boolean("enable");
  auto resume = a.boolean("resume");
  auto pause_exceptions = a.optional_string("pauseExceptions");
  auto set_breakpoint = a.optional_u32("setBreakpoint");
  auto clear_breakpoint = a.optional_u32("clearBreakpoint");
  auto clear_breakpoints = a.boolean("clearBreakpoints");
  auto interactive = a.optional_boolean("interactive");
  OMBRIX_ARGS_OR_FAIL(enable, resume, pause_exceptions, set_breakpoint, clear_breakpoint, clear_breakpoints,
                      interactive);
  // The values are matched by position, not by name. Several neighbours share a type, such as
  // set_breakpoint and clear_breakpoint, so swapping two of them would still compile and act on
  // the wrong one.
  DebuggerControl args{*enable,           *resume,           *pause_exceptions, *set_breakpoint,
                           *clear_breakpoint, *clear_breakpoints, *interactive};
  return BoundCommand([args](EngineBridge& b, CommandDone done) {
    engine_session_debugger_control(b, args, std::move(done));
  });
}

// A width of 0 or a very large one is no error at this point: engine_paint brings it into range
// with paint_width. The paint itself runs as a blocking-pool task, so `done` is called from there.
base::Result<BoundCommand> decode_paint(const shell::CommandArgs& a) {
  auto html = a.string("html");
  auto css = a.string("css");
  auto width = a.u32("width");
  OMBRIX_ARGS_OR_FAIL(html, css, width);
  return BoundCommand([html = *html, css = *css, width = *width](EngineBridge&, CommandDone done) {
    engine_paint_command(html, css, width, std::move(done));
  });
}

base::Result<BoundCommand> decode_paint_url(const shell::CommandArgs& a) {
  auto url = a.string("url");
  auto width = a.u32("width");
  OMBRIX_ARGS_OR_FAIL(url, width);
  return BoundCommand([url = *url, width = *width](EngineBridge&, CommandDone done) {
    engine_paint_url_command(url, width, std::move(done));
  });
}

base::Result<BoundCommand> decode_render(const shell::CommandArgs& a) {
  auto html = a.string("html");
  auto css = a.string("css");
  auto width = a.real("width");
  OMBRIX_ARGS_OR_FAIL(html, css, width);
  // Renders inside the call itself: the calling thread is busy until the text is ready, and `done`
  // has run by the time the command returns. The paint commands queue their work instead. Width is
  // read as a real here, not as a u32.
  return BoundCommand([html = *html, css = *css, width = static_cast<float>(*width)](EngineBridge&, CommandDone done) {
    done(engine_render(html, css, width).serialize());
  });
}

base::Result<BoundCommand> decode_eval_js(const shell::CommandArgs& a) {
  auto source = a.string("source");
  OMBRIX_ARGS_OR_FAIL(source);
  // Like the static render, the evaluation runs on the calling thread, and `done` is called before
  // the command returns.
  return BoundCommand(
      [source = *source](EngineBridge&, CommandDone done) { done(engine_eval_js(source).serialize()); });
}

#undef OMBRIX_ARGS_OR_FAIL

// The one list behind decoding, the name queries and the thread query, so a command missing here
// is unknown to all of them. Lookups walk it from the top and stop at the first equal name, so a
// second row with the same name would never be reached. The array size is deduced, so adding a row
// needs no count.
constexpr std::array kCommands{
    CommandEntry{"engine_session_load", decode_load},
    CommandEntry{"engine_session_load_url", decode_load_url},
    CommandEntry{"engine_session_click", decode_click},
    CommandEntry{"engine_session_hover", decode_hover},
    CommandEntry{"engine_session_select", decode_select},
    CommandEntry{"engine_session_input", decode_input},
    CommandEntry{"engine_session_key", decode_key},
    CommandEntry{"engine_session_scroll", decode_scroll},
    CommandEntry{"engine_session_resize", decode_resize},
    CommandEntry{"engine_session_tick", decode_tick},
    CommandEntry{"engine_session_pump", decode_pump},
    CommandEntry{"engine_session_inspect", decode_inspect},
    CommandEntry{"engine_session_devtools", decode_devtools},
    CommandEntry{"engine_session_devtools_record", decode_devtools_record},
    CommandEntry{"engine_session_console_eval", decode_console_eval},
    CommandEntry{"engine_session_debugger_step", decode_debugger_step, false},
    CommandEntry{"engine_session_debugger_step_back", decode_debugger_step_back, false},
    CommandEntry{"engine_session_debugger_step_to", decode_debugger_step_to, false},
    CommandEntry{"engine_session_debugger_timeline", decode_debugger_timeline, false},
    CommandEntry{"engine_session_debugger_step_state", decode_debugger_step_state, false},
    CommandEntry{"engine_session_debugger_control", decode_debugger_control},
    CommandEntry{"engine_session_debugger_state", decode_debugger_state},
    CommandEntry{"engine_session_debugger_sources", decode_debugger_sources},
    CommandEntry{"engine_paint", decode_paint, false},
    CommandEntry{"engine_paint_url", decode_paint_url, false},
    CommandEntry{"engine_render", decode_render, false},
    CommandEntry{"engine_eval_js", decode_eval_js, false},
};

}  // namespace

// Names must match exactly, including case. Success means only that the arguments were decoded;
// nothing has run until the caller invokes the result.
base::Result<BoundCommand> decode_engine_command(std::string_view name, const shell::CommandArgs& args) {
  for (const CommandEntry& c : kCommands)
    if (c.name == name) return c.decode(args);
  return base::fail("unknown command " + std::string(name));
}

// Decodes one line of JSON text into a command. For example,
// {"cmd":"engine_session_click","args":{"x":5,"y":7}} ends in decode_click, which binds 5.0 and
// 7.0.
base::Result<BoundCommand> decode_batch_line(std::string_view line) {
  auto request = base::parse_json(line);
  if (!request) return std::unexpected(request.error());
  // The object check comes first so that valid JSON of another kind, such as [1], ends in the same
  // "missing argument cmd" error as an object without the member.
  const base::JsonValue* cmd = request->is_object() ? request->find("cmd") : nullptr;
  if (!cmd || !cmd->is_string()) return base::fail("missing argument cmd");
  const base::JsonValue* args = request->find("args");
  // An absent args and an explicit null both pass, so {"cmd":"engine_session_pump"} is enough for
  // a command without arguments. An array, a string or a number is refused here, before the
  // command name is looked up.
  if (args && !args->is_object() && !args->is_null()) return base::fail("invalid argument args: expected an object");
  // CommandArgs gets pointers and text that belong to `request`, which ends with this function.
  // That works because the decoders bind copies of the values and the returned command keeps
  // nothing of the parsed tree.
  return decode_engine_command(cmd->string, shell::CommandArgs(args, cmd->string));
}

// Names come in table order. The views point at string literals, so they stay valid for the life
// of the program.
std::vector<std::string_view> engine_command_names() {
  std::vector<std::string_view> names;
  for (const CommandEntry& c : kCommands) names.push_back(c.name);
  return names;
}

}  // namespace engine_bridge

namespace engine_bridge {

// Tells whether decode_engine_command would find the name, without decoding any arguments.
bool is_engine_command(std::string_view name) {
  for (const CommandEntry& c : kCommands)
    if (c.name == name) return true;
  return false;
}

// An unknown name gives false, the same answer as a known command that stays off the engine
// thread. A caller that has to tell the two apart needs is_engine_command as well.
bool uses_engine_thread(std::string_view name) {
  for (const CommandEntry& c : kCommands)
    if (c.name == name) return c.engine_thread;
  return false;
}

}  // namespace engine_bridge
