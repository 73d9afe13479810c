#include "page_events.h"

#include <chrono>

#include "cdp_texts.h"

namespace cdp_ws {

namespace {

// Console levels as the script engine gives them (0 debug to 4 error).
std::string_view console_type(uint8_t level) {
  switch (level) {
    case 0: return "debug";
    case 2: return "info";
    case 3: return "warning";
    case 4: return "error";
    default: return "log";
  }
}

std::string timestamp_ms() {
  using namespace std::chrono;
  return std::to_string(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// An uncaught error's line ("Uncaught TypeError: ..."): the protocol's
// exception with the error's text as its description.
std::string exception_event(std::string_view text, uint64_t context, uint64_t id) {
  std::string_view description = text.substr(std::string_view("Uncaught ").size());
  std::string out = R"({"method":"Runtime.exceptionThrown","params":{"timestamp":)" + timestamp_ms() +
                    R"(,"exceptionDetails":{"exceptionId":)" + std::to_string(id) +
                    R"(,"text":"Uncaught","lineNumber":0,"columnNumber":0,"executionContextId":)" +
                    std::to_string(context) + R"(,"exception":{"type":"object","subtype":"error","className":)";
  const size_t colon = description.find(':');
  base::append_json_string(out, colon == std::string_view::npos ? std::string_view("Error") : description.substr(0, colon));
  out += R"(,"description":)";
  base::append_json_string(out, description);
  out += "}}}}";
  return out;
}

std::string console_event(uint8_t level, std::string_view text, uint64_t context) {
  std::string out = R"({"method":"Runtime.consoleAPICalled","params":{"type":")" + std::string(console_type(level)) +
                    R"(","args":[{"type":"string","value":)";
  base::append_json_string(out, text);
  out += R"(}],"executionContextId":)" + std::to_string(context) + R"(,"timestamp":)" + timestamp_ms() +
         R"(,"stackTrace":{"callFrames":[]}}})";
  return out;
}

void send_console_lines(const base::JsonValue& lines, CdpConnState& state, CdpOutbox& outbox) {
  if (!lines.is_array()) return;
  const uint64_t context = state.context_id.load();
  for (const base::JsonValue& line : lines.array) {
    if (!line.is_array() || line.array.size() != 2 || !line.array[1].is_string()) continue;
    const uint8_t level = line.array[0].kind == base::JsonValue::Kind::Number && line.array[0].number >= 0 &&
                                  line.array[0].number <= 4
                              ? static_cast<uint8_t>(line.array[0].number)
                              : 1;
    const std::string& text = line.array[1].string;
    const std::string event = level == 4 && std::string_view(text).starts_with("Uncaught ")
                                  ? exception_event(text, context, state.next_exception_id.fetch_add(1))
                                  : console_event(level, text, context);
    (void)outbox.send(with_suffix(event, kSessionSuffix));
  }
}

}  // namespace

EngineAnswer take_page_events(std::string answer, CdpConnState& state, CdpOutbox& outbox) {
  EngineAnswer out;
  if (answer.find("\"ombrix") == std::string::npos) {
    out.result = std::move(answer);
    return out;
  }
  auto parsed = base::parse_json(answer, kMaxRequestDepth);
  if (!parsed || !parsed->is_object()) {
    out.result = std::move(answer);
    return out;
  }
  base::JsonValue kept;
  kept.kind = base::JsonValue::Kind::Object;
  for (auto& [key, value] : parsed->object) {
    if (key == "ombrixConsole") {
      send_console_lines(value, state, outbox);
    } else if (key == "ombrixNavigate") {
      if (value.is_string()) out.navigate_to = value.string;
    } else {
      kept.object.emplace_back(key, std::move(value));
    }
  }
  out.result = base::write_json(kept);
  return out;
}

void send_pending_page_events(const CdpCallbacks& callbacks, CdpConnState& state, CdpOutbox& outbox) {
  if (!callbacks.forward) return;
  std::string answer;
  try {
    answer = callbacks.forward("Ombrix.takeEvents", "{}");
  } catch (...) {
    return;
  }
  (void)take_page_events(std::move(answer), state, outbox);
}

}  // namespace cdp_ws
