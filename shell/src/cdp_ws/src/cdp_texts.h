#pragma once
// The fixed identities and event texts of the dispatcher's one-page world.
#include <cstdint>
#include <string>
#include <string_view>

namespace cdp_ws {

inline constexpr std::string_view kAttachedTarget =
    R"({"targetId":"ombrix","type":"page","title":"Ombrix engine","url":"ombrix://engine","attached":true,"canAccessOpener":false,"browserContextId":"default"})";

inline std::string attached_to_target_event() {
  return std::string(R"({"method":"Target.attachedToTarget","params":{"sessionId":"ombrix-session-1","targetInfo":)") +
         std::string(kAttachedTarget) + R"(,"waitingForDebugger":false}})";
}

inline std::string target_created_event() {
  return std::string(R"({"method":"Target.targetCreated","params":{"targetInfo":)") + std::string(kAttachedTarget) +
         "}}";
}

inline std::string default_context_event(uint64_t id, std::string_view suffix) {
  return R"({"method":"Runtime.executionContextCreated","params":{"context":{"id":)" + std::to_string(id) +
         R"(,"origin":"ombrix://engine","name":"","auxData":{"frameId":"ombrix-frame","isDefault":true}}})" +
         std::string(suffix) + "}";
}

// `name_json` is the world name as a JSON string.
inline std::string isolated_context_event(uint64_t id, std::string_view name_json, std::string_view suffix) {
  return R"({"method":"Runtime.executionContextCreated","params":{"context":{"id":)" + std::to_string(id) +
         R"(,"origin":"ombrix://engine","name":)" + std::string(name_json) +
         R"(,"auxData":{"frameId":"ombrix-frame","isDefault":false,"type":"isolated"}}})" + std::string(suffix) + "}";
}

// `event` with `suffix` inserted before its final closing brace.
inline std::string with_suffix(std::string_view event, std::string_view suffix) {
  std::string out(event.substr(0, event.size() - 1));
  out += suffix;
  out += '}';
  return out;
}

}  // namespace cdp_ws
