#include "cdp_ws/cdp_dispatch.h"

#include <algorithm>

#include "base/json.h"
#include "cdp_tables.h"
#include "cdp_texts.h"
#include "engine_bridge/debugger_commands.h"
#include "js/debugger_engine.h"
#include "navigation_events.h"

namespace cdp_ws {

namespace {

constexpr std::string_view kMaxId = "9223372036854775807";

struct Request {
  std::string id = "0";
  std::string method;
  std::optional<std::string> session;
  std::string suffix;
  std::string params_text = "{}";
  base::JsonValue params;  // an empty object when absent
};

bool all_digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A JSON integer as written, within the protocol's id range; "0" otherwise.
std::string id_text_of(const base::JsonValue* id) {
  if (!id || id->kind != base::JsonValue::Kind::Number) return "0";
  std::string_view t = id->number_text;
  if (t.starts_with('-')) return all_digits(t.substr(1)) ? std::string(t) : "0";
  if (!all_digits(t)) return "0";
  if (t.size() > kMaxId.size() || (t.size() == kMaxId.size() && t > kMaxId)) return "0";
  return std::string(t);
}

Request read_request(const base::JsonValue& json) {
  Request r;
  r.params.kind = base::JsonValue::Kind::Object;
  if (!json.is_object()) return r;
  r.id = id_text_of(json.find("id"));
  if (const base::JsonValue* m = json.find("method"); m && m->is_string()) r.method = m->string;
  if (const base::JsonValue* s = json.find("sessionId"); s && s->is_string()) {
    r.session = s->string;
    r.suffix = ",\"sessionId\":" + base::json_string(s->string);
  }
  if (const base::JsonValue* p = json.find("params")) {
    r.params_text = base::write_json(*p);
    r.params = *p;
  }
  return r;
}

std::string missing_method_reply(std::string_view id) {
  return "{\"id\":" + std::string(id) + R"(,"error":{"code":-32600,"message":"missing method"}})";
}

std::optional<std::string> param_string(const base::JsonValue& params, std::string_view key) {
  const base::JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  if (!v || !v->is_string()) return std::nullopt;
  return v->string;
}

std::optional<uint32_t> param_index(const base::JsonValue& params) {
  const base::JsonValue* v = params.is_object() ? params.find("index") : nullptr;
  if (!v || v->kind != base::JsonValue::Kind::Number || !all_digits(v->number_text) || v->number > 4294967295.0)
    return std::nullopt;
  return static_cast<uint32_t>(v->number);
}

void attach_once(CdpConnState& state, CdpOutbox& outbox) {
  if (!state.attached.exchange(true)) (void)outbox.send(attached_to_target_event());
}

const ExactEntry* exact_entry(std::string_view method) {
  for (size_t i = 0; i < kExactTableSize; ++i)
    if (kExactTable[i].method == method) return &kExactTable[i];
  return nullptr;
}

bool engine_method(std::string_view method) {
  for (size_t i = 0; i < kEngineMethodsSize; ++i)
    if (kEngineMethods[i] == method) return true;
  return false;
}

bool prefix_method(std::string_view method) {
  if (engine_method(method)) return false;
  for (size_t i = 0; i < kPrefixTableSize; ++i)
    if (method.starts_with(kPrefixTable[i])) return true;
  return false;
}

std::optional<std::string_view> cdp_target_reply(std::string_view method) {
  for (size_t i = 0; i < kTargetTableSize; ++i)
    if (kTargetTable[i].method == method) return kTargetTable[i].result;
  return std::nullopt;
}

std::optional<std::string> time_travel_result(const Request& r) {
  if (r.method == "Debugger.getTimeline")
    return "{\"timeline\":" + engine_bridge::timeline_text(js::debugger_frames()) + "}";
  bool landed = false;
  if (r.method == "Debugger.stepBack")
    landed = js::debugger_step_back();
  else if (r.method == "Debugger.stepTo")
    landed = js::debugger_rewind_to(param_index(r.params).value_or(0));
  else
    return std::nullopt;
  return std::string("{\"landed\":") + (landed ? "true" : "false") + "}";
}

std::string forward(const Request& r, const CdpCallbacks& callbacks) {
  std::string answer;
  try {
    answer = callbacks.forward ? callbacks.forward(r.method, r.params_text) : std::string(kForwardTaskFailed);
  } catch (...) {
    answer = std::string(kForwardTaskFailed);
  }
  auto parsed = base::parse_json(answer, kMaxRequestDepth);
  const base::JsonValue* error = parsed && parsed->is_object() ? parsed->find("error") : nullptr;
  if (error) return "{\"id\":" + r.id + ",\"error\":" + base::write_json(*error) + r.suffix + "}";
  return cdp_result_reply(r.id, r.suffix, answer);
}

std::string navigate(const Request& r, bool create_target, const CdpCallbacks& callbacks, CdpConnState& state,
                     CdpOutbox& outbox) {
  const std::string url = param_string(r.params, "url").value_or("");
  base::Result<std::monostate> done(base::fail(std::string("nav task failed")));
  bool task_failed = false;
  try {
    if (callbacks.navigate)
      done = callbacks.navigate(url);
    else
      task_failed = true;
  } catch (...) {
    task_failed = true;
  }
  if (task_failed)
    return "{\"id\":" + r.id + R"(,"error":{"code":-32603,"message":"nav task failed"})" + r.suffix + "}";
  if (!done)
    return "{\"id\":" + r.id + R"(,"error":{"code":-32000,"message":)" + base::json_string(done.error()) + "}" +
           r.suffix + "}";
  if (create_target) attach_once(state, outbox);
  const std::string loader = "ombrix-loader-" + std::to_string(navigation_counter().fetch_add(1) + 1);
  if (create_target)
    (void)outbox.send(cdp_result_reply(r.id, r.suffix, R"({"targetId":"ombrix"})"));
  else
    (void)outbox.send(cdp_result_reply(r.id, r.suffix, R"({"frameId":"ombrix-frame","loaderId":")" + loader + "\"}"));
  cdp_navigation_events(create_target && url.empty() ? "about:blank" : url, loader, callbacks, state, outbox);
  return "";
}

std::string serve_exact(const ExactEntry& e, const Request& r, const CdpCallbacks& callbacks, CdpConnState& state,
                        CdpOutbox& outbox) {
  switch (e.action) {
    case ExactAction::None: break;
    case ExactAction::Network: state.network_enabled.store(true); break;
    case ExactAction::Attach: attach_once(state, outbox); break;
    case ExactAction::AutoAttach:
      if (!r.session) attach_once(state, outbox);
      break;
    case ExactAction::Discover: (void)outbox.send(target_created_event()); break;
    case ExactAction::RuntimeEnable: {
      // One session's requests run one after the other, so nothing races here.
      if (state.context_id.load() == 0) state.context_id.store(state.next_context_id.fetch_add(1));
      (void)outbox.send(default_context_event(state.context_id.load(), r.suffix));
      break;
    }
    case ExactAction::IsolatedWorld: {
      const std::string name = param_string(r.params, "worldName").value_or("");
      uint64_t id = 0;
      {
        std::lock_guard lock(state.world_mutex);
        state.world_name = name;
        id = state.next_context_id.fetch_add(1);
      }
      (void)outbox.send(isolated_context_event(id, base::json_string(name), r.suffix));
      return cdp_result_reply(r.id, r.suffix, "{\"executionContextId\":" + std::to_string(id) + "}");
    }
    case ExactAction::Navigate: return navigate(r, false, callbacks, state, outbox);
    case ExactAction::CreateTarget: return navigate(r, true, callbacks, state, outbox);
  }
  return cdp_result_reply(r.id, r.suffix, e.result);
}

}  // namespace

std::atomic<uint64_t>& navigation_counter() {
  static std::atomic<uint64_t> counter{0};
  return counter;
}

std::string cdp_result_reply(std::string_view id, std::string_view suffix, std::string_view result) {
  std::string out;
  out.reserve(id.size() + suffix.size() + result.size() + 16);
  out += "{\"id\":";
  out += id;
  out += ",\"result\":";
  out += result;
  out += suffix;
  out += '}';
  return out;
}

std::string cdp_dispatch(std::string_view text, const CdpCallbacks& callbacks, CdpConnState& state,
                         CdpOutbox& outbox) {
  auto json = base::parse_json(text, kMaxRequestDepth);
  if (!json) return std::string(kParseError);
  const Request r = read_request(*json);
  if (r.method.empty()) return missing_method_reply(r.id);
  if (const ExactEntry* e = exact_entry(r.method)) return serve_exact(*e, r, callbacks, state, outbox);
  if (prefix_method(r.method)) return cdp_result_reply(r.id, r.suffix, "{}");
  if (std::optional<std::string_view> result = cdp_target_reply(r.method))
    return cdp_result_reply(r.id, r.suffix, *result);
  if (std::optional<std::string> result = time_travel_result(r)) return cdp_result_reply(r.id, r.suffix, *result);
  return forward(r, callbacks);
}

}  // namespace cdp_ws
