/*
 * Turns the chrome's session commands into requests for the engine thread. Each command moves its
 * arguments and a reply slot into a request, hands it to call_engine, and passes a converter that
 * turns the typed reply into JSON text, or forwards the error, for `done`. The page, band and
 * recording state live on the engine thread, so nothing is kept here. One helper at the end waits
 * for a command's answer instead.
 */
#include "engine_bridge/session_commands.h"

#include <future>

#include "engine_bridge/call_engine.h"
#include "reply_kinds.h"

namespace engine_bridge {


void engine_session_load(EngineBridge& bridge, std::string html, std::string css, uint32_t width, CommandDone done) {
  // The builder holds references to the arguments and moves out of them, so it is good for a
  // single call made before this function returns.
  call_engine<EngineFrame>(
      bridge,
      [&](ReplyTo<EngineFrame> reply) { return LoadRequest{std::move(html), std::move(css), width, std::move(reply)}; },
      frame_result(std::move(done)));
}

void engine_session_load_url(EngineBridge& bridge, std::string url, uint32_t width, std::optional<uint32_t> viewport_h,
                             CommandDone done) {
  call_engine<EngineFrame>(
      bridge,
      [&](ReplyTo<EngineFrame> reply) {
        // A missing height becomes 0, which the engine thread takes as no band: frames then cover
        // the whole page. An explicit 0 does the same.
        return LoadUrlRequest{std::move(url), width, viewport_h.value_or(0), std::move(reply)};
      },
      frame_result(std::move(done)));
}

void engine_session_click(EngineBridge& bridge, float x, float y, CommandDone done) {
  // A link target comes back in the frame's nav_href; the click itself loads nothing. In band mode
  // a click that changes nothing and has no target gets a bare frame.
  call_engine<EngineFrame>(
      bridge, [&](ReplyTo<EngineFrame> reply) { return ClickRequest{x, y, std::move(reply)}; },
      frame_result(std::move(done)));
}

void engine_session_hover(EngineBridge& bridge, float x, float y, CommandDone done) {
  // Unlike a key or a pump, an unchanged hover gets a bare frame outside band mode too.
  call_engine<EngineFrame>(
      bridge, [&](ReplyTo<EngineFrame> reply) { return HoverRequest{x, y, std::move(reply)}; },
      frame_result(std::move(done)));
}

void engine_session_select(EngineBridge& bridge, float x0, float y0, float x1, float y1, CommandDone done) {
  call_engine<SelectionReply>(
      bridge, [&](ReplyTo<SelectionReply> reply) { return SelectRequest{x0, y0, x1, y1, std::move(reply)}; },
      selection_result(std::move(done)));
}

void engine_session_input(EngineBridge& bridge, float x, float y, std::string value, CommandDone done) {
  call_engine<EngineFrame>(
      bridge, [&](ReplyTo<EngineFrame> reply) { return InputRequest{std::move(value), x, y, std::move(reply)}; },
      frame_result(std::move(done)));
}

void engine_session_key(EngineBridge& bridge, std::string key, CommandDone done) {
  call_engine<EngineFrame>(
      bridge, [&](ReplyTo<EngineFrame> reply) { return KeyRequest{std::move(key), std::move(reply)}; },
      frame_result(std::move(done)));
}

void engine_session_scroll(EngineBridge& bridge, float y, std::optional<float> band_y, CommandDone done) {
  // `band_y` moves the band's top only in band mode, and painting then replaces it with the
  // clamped top.
  call_engine<EngineFrame>(
      bridge, [&](ReplyTo<EngineFrame> reply) { return ScrollRequest{y, band_y, std::move(reply)}; },
      frame_result(std::move(done)));
}

void engine_session_resize(EngineBridge& bridge, uint32_t width, uint32_t height, std::optional<uint32_t> band_h,
                           CommandDone done) {
  // The engine thread raises a width or band height of 0 to 1, and ignores `band_h` when no band
  // is set.
  call_engine<EngineFrame>(
      bridge, [&](ReplyTo<EngineFrame> reply) { return ResizeRequest{width, height, band_h, std::move(reply)}; },
      frame_result(std::move(done)));
}

void engine_session_tick(EngineBridge& bridge, double playhead_ms, CommandDone done) {
  call_engine<EngineFrame>(
      bridge, [&](ReplyTo<EngineFrame> reply) { return TickRequest{playhead_ms, std::move(reply)}; },
      frame_result(std::move(done)));
}

void engine_session_pump(EngineBridge& bridge, CommandDone done) {
  call_engine<EngineFrame>(
      bridge, [&](ReplyTo<EngineFrame> reply) { return PumpRequest{std::move(reply)}; },
      frame_result(std::move(done)));
}

void engine_session_inspect(EngineBridge& bridge, CommandDone done) {
  // The JSON document arrives as one quoted JSON string, so the receiver has to parse twice.
  call_engine<std::string>(
      bridge, [&](ReplyTo<std::string> reply) { return InspectRequest{std::move(reply)}; },
      text_result(std::move(done)));
}

void engine_session_devtools(EngineBridge& bridge, CommandDone done) {
  call_engine<std::string>(
      bridge, [&](ReplyTo<std::string> reply) { return DevtoolsRequest{std::move(reply)}; },
      text_result(std::move(done)));
}

void engine_session_devtools_record(EngineBridge& bridge, bool on, bool clear, CommandDone done) {
  // Works with no page loaded. With both flags set, the old entries are cleared before recording
  // is switched on.
  call_engine<std::monostate>(
      bridge, [&](ReplyTo<std::monostate> reply) { return DevtoolsRecordRequest{on, clear, std::move(reply)}; },
      empty_result(std::move(done)));
}

void engine_session_console_eval(EngineBridge& bridge, std::string source, CommandDone done) {
  // A script's exception text comes back as an ordinary result, not as an error; only a missing
  // page is refused.
  call_engine<std::string>(
      bridge, [&](ReplyTo<std::string> reply) { return ConsoleEvalRequest{std::move(source), std::move(reply)}; },
      text_result(std::move(done)));
}

base::Result<std::string> run_engine_command(EngineBridge& bridge, const BoundCommand& command) {
  // Shared because the callback has to be copyable and a promise is not.
  auto answer = std::make_shared<std::promise<base::Result<std::string>>>();
  std::future<base::Result<std::string>> result = answer->get_future();
  command(bridge, [answer](base::Result<std::string> r) { answer->set_value(std::move(r)); });
  // Blocks until the command answers, so the thread that serves the requests must not call this:
  // it would wait for itself. The command has to answer exactly once, as a second set_value
  // throws.
  return result.get();
}

}  // namespace engine_bridge
