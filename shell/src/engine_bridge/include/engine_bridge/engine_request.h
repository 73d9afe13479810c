#pragma once
// The messages to the engine thread: nineteen kinds, each carrying the
// sending end of the single-use channel its requester waits on.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/result.h"
#include "engine_bridge/channel.h"
#include "engine_bridge/engine_frame.h"

namespace engine_bridge {

// The selection answer, passed on as the session gives it.
struct SelectionReply {
  std::string text;
  std::string context;
  std::vector<std::array<float, 4>> rects;  // x, y, width, height
  // {"text","context","rects":[[x,y,w,h],…]}.
  std::string serialize() const;
};

// What one reply carries: the value, or the engine thread's error text.
template <class T>
using ReplyTo = OneshotSender<base::Result<T>>;

struct LoadRequest {
  std::string html, css;
  uint32_t width = 0;
  ReplyTo<EngineFrame> reply;
  // A DevTools client's navigation: its emulated width, when it set one, replaces `width`.
  bool devtools = false;
};
struct LoadUrlRequest {
  std::string url;
  uint32_t width = 0;
  uint32_t viewport_h = 0;  // 0: no band
  ReplyTo<EngineFrame> reply;
  bool devtools = false;
};
struct ClickRequest {
  float x = 0, y = 0;
  ReplyTo<EngineFrame> reply;
};
struct HoverRequest {
  float x = 0, y = 0;
  ReplyTo<EngineFrame> reply;
};
struct SelectRequest {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  ReplyTo<SelectionReply> reply;
};
struct InputRequest {
  std::string value;
  float x = 0, y = 0;
  ReplyTo<EngineFrame> reply;
};
struct KeyRequest {
  std::string key;
  ReplyTo<EngineFrame> reply;
};
struct ScrollRequest {
  float y = 0;
  std::optional<float> band_y;
  ReplyTo<EngineFrame> reply;
};
struct ResizeRequest {
  uint32_t width = 0, height = 0;
  std::optional<uint32_t> band_h;
  ReplyTo<EngineFrame> reply;
};
struct TickRequest {
  double playhead_ms = 0;
  ReplyTo<EngineFrame> reply;
};
struct PumpRequest {
  ReplyTo<EngineFrame> reply;
};
struct InspectRequest {
  ReplyTo<std::string> reply;
};
struct DevtoolsRequest {
  ReplyTo<std::string> reply;
};
struct DevtoolsRecordRequest {
  bool on = false, clear = false;
  ReplyTo<std::monostate> reply;
};
struct ConsoleEvalRequest {
  std::string source;
  ReplyTo<std::string> reply;
};
// The debugger switches and breakpoint changes of one control request.
struct DebuggerControl {
  std::optional<bool> enable;
  bool resume = false;
  std::optional<std::string> pause_exceptions;
  std::optional<uint32_t> set_breakpoint;
  std::optional<uint32_t> clear_breakpoint;
  bool clear_breakpoints = false;
  std::optional<bool> interactive;
};
struct DebuggerControlRequest {
  DebuggerControl control;
  ReplyTo<std::monostate> reply;
};
struct DebuggerStateRequest {
  ReplyTo<std::string> reply;
};
struct DebuggerSourcesRequest {
  ReplyTo<std::string> reply;
};
struct CdpCallRequest {
  std::string method;
  std::string params;  // JSON text
  ReplyTo<std::string> reply;
};

using EngineRequest =
    std::variant<LoadRequest, LoadUrlRequest, ClickRequest, HoverRequest, SelectRequest, InputRequest, KeyRequest,
                 ScrollRequest, ResizeRequest, TickRequest, PumpRequest, InspectRequest, DevtoolsRequest,
                 DevtoolsRecordRequest, ConsoleEvalRequest, DebuggerControlRequest, DebuggerStateRequest,
                 DebuggerSourcesRequest, CdpCallRequest>;

}  // namespace engine_bridge
