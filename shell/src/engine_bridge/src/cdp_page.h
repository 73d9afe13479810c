#pragma once
// The engine thread's side of the DevTools protocol: the methods it answers
// itself (pixels, geometry, emulated size, the last load's network log), the
// protocol prelude and its JSON writer put into the live page on the first
// forwarded call, and the script that hands one method to the page's __cdp.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "net/netlog.h"

namespace shot {
class Session;
}

namespace engine_bridge {

struct CdpPageState {
  // Set by Emulation.setDeviceMetricsOverride.
  std::optional<uint32_t> width;
  std::optional<uint32_t> viewport_height;
  // Whether the live page already holds the prelude and the JSON writer.
  bool page_ready = false;
  // The requests of the last Load or LoadUrl.
  std::vector<net::netlog::NetlogEvent> load_log;
  // Input: whether the left button is down (pressed, not yet released) and
  // the scroll position the wheel moved the page to.
  bool left_button_down = false;
  float scroll_y = 0;
  // Console lines the page wrote since a client last took them (levels as
  // the script engine's console gives them: 0 debug to 4 error).
  struct ConsoleLine {
    uint8_t level = 1;
    std::string text;
  };
  std::vector<ConsoleLine> console;
};

// At most this many console lines wait for a client; older ones are dropped.
inline constexpr size_t kMaxPendingConsoleLines = 1000;
// Appends a console line the page wrote.
void note_console_line(CdpPageState& state, uint8_t level, std::string_view text);
// The waiting console lines as the JSON member `"ombrixConsole":[[level,text],...]`
// (with a leading comma), which the dispatcher turns into console and
// exception events; empty when none wait. The lines are taken.
std::string take_console_member(CdpPageState& state);
// Adds that member to a JSON object answer.
std::string with_console_member(CdpPageState& state, std::string answer);
// Adds `"ombrixNavigate":URL` to a JSON object answer: the page asked to go
// there, and the dispatcher navigates it once it replied.
std::string with_navigation_member(std::string answer, std::string_view url);

// Largest emulated width or height a client may ask for.
inline constexpr uint32_t kMaxEmulatedSide = 8192;
// A screenshot holds at most this many pixels (128 MiB of RGBA): a wide page
// gets fewer rows.
inline constexpr uint64_t kMaxShotPixels = uint64_t{32} << 20;

// The answer of a method the engine thread serves itself, or nothing when
// the page's __cdp is to answer it. `session` is null without a page.
std::optional<std::string> serve_engine_cdp_method(CdpPageState& state, shot::Session* session, std::string_view method,
                                                   const base::JsonValue& params);
// The Input domain's methods (none for any other method).
std::optional<std::string> serve_input_method(CdpPageState& state, shot::Session* session, std::string_view method,
                                              const base::JsonValue& params);

// The script that installs the prelude (unless the page has its own __cdp)
// and the JSON writer the transport encodes answers with.
// The window height a DevTools client's page has: the emulated one, else
// five eighths of the width.
uint32_t viewport_height_of(const CdpPageState& state, uint32_t width);
std::string cdp_page_install_script();
// The script whose completion value is the JSON text of __cdp.send(method, params).
std::string cdp_send_script(std::string_view method, const base::JsonValue& params);

// `params` as a script literal: JSON with U+2028 and U+2029 escaped.
std::string json_as_script_literal(const base::JsonValue& params);

}  // namespace engine_bridge
