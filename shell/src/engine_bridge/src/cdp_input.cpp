// The Input domain through the live session's own input road: a pressed and
// released left button is the session's click (trusted mousedown, focus,
// mouseup and click, a link followed), a pointer move its hover, a key its
// key delivery (keydown, keypress, the edit of a focused field, input,
// keyup), so a client's clicks and typing do what a person's do.
#include <cmath>

#include "cdp_page.h"
#include "js/input_delivery.h"
#include "shot/session.h"

namespace engine_bridge {

namespace {

// The keys the session delivers by name; any other key goes as its text.
constexpr std::string_view kNamedKeys[] = {"Enter",     "Backspace", "Tab",    "Escape", "ArrowLeft",
                                           "ArrowRight", "ArrowUp",  "ArrowDown", "Delete", "Home",
                                           "End",       "PageUp",    "PageDown"};

std::string member_text(const base::JsonValue& params, std::string_view key) {
  const base::JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  return v && v->is_string() ? v->string : std::string();
}

// A coordinate member in CSS pixels, bounded to the emulated page's sides.
float coordinate(const base::JsonValue& params, std::string_view key) {
  const base::JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  if (!v || v->kind != base::JsonValue::Kind::Number || !std::isfinite(v->number)) return 0;
  return static_cast<float>(std::clamp(v->number, -double(kMaxEmulatedSide), double(kMaxEmulatedSide) * 64));
}


std::string dispatch_mouse(CdpPageState& state, shot::Session& session, const base::JsonValue& params) {
  const std::string type = member_text(params, "type");
  const std::string button = member_text(params, "button");
  const float x = coordinate(params, "x"), y = coordinate(params, "y");
  if (type == "mouseMoved") {
    (void)session.hover(x, y);
  } else if (type == "mousePressed") {
    state.left_button_down = button == "left";
  } else if (type == "mouseReleased" && button == "left" && state.left_button_down) {
    state.left_button_down = false;
    if (std::optional<std::string> target = session.click(x, y)) return with_navigation_member("{}", *target);
  } else if (type == "mouseWheel") {
    const float dy = coordinate(params, "deltaY");
    if (dy != 0) session.scroll(std::max(0.0f, state.scroll_y + dy));
    state.scroll_y = std::max(0.0f, state.scroll_y + dy);
  }
  return "{}";
}

void deliver_text(shot::Session& session, std::string_view text) {
  // One key per character, as typing it would be.
  for (const std::string& key : js::typed_keys(text)) session.key(key);
}

std::string dispatch_key(shot::Session& session, const base::JsonValue& params) {
  const std::string type = member_text(params, "type");
  // The session's delivery fires the whole keydown to keyup sequence at once.
  if (type != "keyDown" && type != "rawKeyDown") return "{}";
  const std::string key = member_text(params, "key");
  for (std::string_view named : kNamedKeys)
    if (key == named) {
      session.key(key);
      return "{}";
    }
  const std::string text = member_text(params, "text");
  if (!text.empty() && text != "\r") deliver_text(session, text);
  return "{}";
}

// The answer of an input, with the navigation it made the page ask for.
std::string with_navigation(shot::Session& session, std::string answer) {
  if (answer.find("ombrixNavigate") != std::string::npos) return answer;
  if (std::optional<std::string> target = session.take_navigation()) return with_navigation_member("{}", *target);
  return answer;
}

}  // namespace

std::optional<std::string> serve_input_method(CdpPageState& state, shot::Session* session, std::string_view method,
                                              const base::JsonValue& params) {
  if (method != "Input.dispatchMouseEvent" && method != "Input.dispatchKeyEvent" && method != "Input.insertText")
    return std::nullopt;
  if (!session) return std::string(R"({"error":{"code":-32000,"message":"no page loaded"}})");
  if (method == "Input.dispatchMouseEvent") return with_navigation(*session, dispatch_mouse(state, *session, params));
  if (method == "Input.dispatchKeyEvent") return with_navigation(*session, dispatch_key(*session, params));
  deliver_text(*session, member_text(params, "text"));
  return with_navigation(*session, "{}");
}

}  // namespace engine_bridge
