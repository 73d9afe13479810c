/*
 * Turns one request text into one reply by trying handlers in a fixed order: the exact table, the
 * prefix table, the target table, time travel, and at last the page itself. Handlers either return
 * the reply or, where it must come before events, queue it on the outbox and return empty text.
 * Navigations share one path: load the URL, record it in the session history, then announce it.
 * The history is changed only after a successful load, and its mutex is never held during one.
 */
#include "cdp_ws/cdp_dispatch.h"

#include <algorithm>

#include "base/json.h"
#include "cdp_tables.h"
#include "cdp_texts.h"
#include "engine_bridge/debugger_commands.h"
#include "js/debugger_engine.h"
#include "navigation_events.h"
#include "page_events.h"

namespace cdp_ws {

namespace {

// The largest signed 64-bit integer, kept as text because ids are compared without converting
// them.
constexpr std::string_view kMaxId = "9223372036854775807";

// The defaults serve requests that leave fields out, so an absent id is answered as 0. `suffix` is
// the ready-made sessionId member, comma included, or empty when the request named no session.
struct Request {
  std::string id = "0";
  std::string method;
  std::optional<std::string> session;
  std::string suffix;
  std::string params_text = "{}";
  base::JsonValue params;  // an empty object when absent
};

// Empty text is not a number, so a lone "-" is refused once its sign is cut off.
bool all_digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A JSON integer as written, within the protocol's id range; "0" otherwise.
std::string id_text_of(const base::JsonValue* id) {
  if (!id || id->kind != base::JsonValue::Kind::Number) return "0";
  // The digits are taken as written, since a double would round ids above 2^53 and the client
  // could not match the reply.
  std::string_view t = id->number_text;
  if (t.starts_with('-')) return all_digits(t.substr(1)) ? std::string(t) : "0";
  if (!all_digits(t)) return "0";
  // Digit strings of equal length sort as their values do, so 9223372036854775808 compares greater
  // than kMaxId and becomes "0".
  if (t.size() > kMaxId.size() || (t.size() == kMaxId.size() && t > kMaxId)) return "0";
  return std::string(t);
}

// A message that is not an object comes back with an empty method, which cdp_dispatch answers as a
// missing method. Fields of the wrong type count as absent.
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
    // The parameters are kept twice: as text for the forwarder and as a value for the handlers
    // here. They may be of any JSON kind, which is why the readers below check for an object
    // first.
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

// The digit check turns away -1, 1.5 and 1e3, and the range check must come before the cast, since
// converting an out-of-range double is undefined.
std::optional<uint32_t> param_index(const base::JsonValue& params) {
  const base::JsonValue* v = params.is_object() ? params.find("index") : nullptr;
  if (!v || v->kind != base::JsonValue::Kind::Number || !all_digits(v->number_text) || v->number > 4294967295.0)
    return std::nullopt;
  return static_cast<uint32_t>(v->number);
}

void attach_once(CdpConnState& state, CdpOutbox& outbox) {
  // exchange returns the old value, so only the first caller in a session sends the event.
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

bool forward_method(std::string_view method) {
  for (size_t i = 0; i < kForwardMethodsSize; ++i)
    if (kForwardMethods[i] == method) return true;
  return false;
}

bool prefix_method(std::string_view method) {
  // Methods on these two lists are ruled out before the prefixes are tried. Otherwise one whose
  // name begins with a listed prefix would get an empty result and never reach the page.
  if (engine_method(method) || forward_method(method)) return false;
  for (size_t i = 0; i < kPrefixTableSize; ++i)
    if (method.starts_with(kPrefixTable[i])) return true;
  return false;
}

std::optional<std::string_view> cdp_target_reply(std::string_view method) {
  for (size_t i = 0; i < kTargetTableSize; ++i)
    if (kTargetTable[i].method == method) return kTargetTable[i].result;
  return std::nullopt;
}

// Nothing means the method is not a time-travel one and dispatch goes on. stepTo without a usable
// index asks for frame 0.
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

// How a load moves the session history: a new entry after the current one
// (dropping the entries ahead of it), or to an existing entry.
struct HistoryMove {
  bool push = true;
  size_t to = 0;
};

// Loads `url` into the page: the error text of a failed load, or none.
std::optional<std::string> load_url(const std::string& url, const CdpCallbacks& callbacks) {
  // Starts as a failure and is replaced only when the navigator returns. The text matters:
  // load_failure_reply compares it to choose code -32603 over -32000.
  base::Result<std::monostate> done(base::fail(std::string("nav task failed")));
  try {
    if (!callbacks.navigate) return std::string("nav task failed");
    done = callbacks.navigate(url);
  } catch (...) {
    return std::string("nav task failed");
  }
  if (!done) return done.error();
  return std::nullopt;
}

// With entries a, b, c and the index at 0, loading d drops b and c and leaves a, d with the index
// at 1. Moving to an existing entry changes only the index.
void record_history(CdpConnState& state, const std::string& url, HistoryMove move) {
  std::lock_guard lock(state.history_mutex);
  // The entry is checked again because the lock was released while the page loaded.
  if (!move.push && move.to < state.history.size()) {
    state.history_index = move.to;
    return;
  }
  if (!state.history.empty()) state.history.resize(state.history_index + 1);
  state.history.push_back(url);
  state.history_index = state.history.size() - 1;
}

// A new loader id, then `reply` sent with it, then the navigation's events
// and the console lines the load left.
void announce_navigation(const std::string& url, const std::string& reply_result_prefix, const Request& r,
                         const CdpCallbacks& callbacks, CdpConnState& state, CdpOutbox& outbox, bool loader_in_reply) {
  // fetch_add returns the old count, so the first id ends in 1. The counter is shared by the whole
  // process, which keeps loader ids distinct across sessions.
  const std::string loader = "ombrix-loader-" + std::to_string(navigation_counter().fetch_add(1) + 1);
  // An empty prefix means that the caller has sent the reply already. With loader_in_reply the
  // prefix stops inside an open JSON string, and the loader id and closing characters complete it.
  if (!reply_result_prefix.empty())
    (void)outbox.send(cdp_result_reply(r.id, r.suffix,
                                       loader_in_reply ? reply_result_prefix + loader + "\"}" : reply_result_prefix));
  cdp_navigation_events(url, loader, callbacks, state, outbox);
  send_pending_page_events(callbacks, state, outbox);
}

std::string load_failure_reply(const Request& r, const std::string& error) {
  if (error == "nav task failed")
    return "{\"id\":" + r.id + R"(,"error":{"code":-32603,"message":"nav task failed"})" + r.suffix + "}";
  return "{\"id\":" + r.id + R"(,"error":{"code":-32000,"message":)" + base::json_string(error) + "}" + r.suffix + "}";
}

// A missing or throwing forwarder yields kForwardTaskFailed, whose error member takes the same
// path as an error from the page and so gets the request's id and session.
std::string forward(const Request& r, const CdpCallbacks& callbacks, CdpConnState& state, CdpOutbox& outbox) {
  std::string raw;
  try {
    raw = callbacks.forward ? callbacks.forward(r.method, r.params_text) : std::string(kForwardTaskFailed);
  } catch (...) {
    raw = std::string(kForwardTaskFailed);
  }
  EngineAnswer answer = take_page_events(std::move(raw), state, outbox);
  auto parsed = base::parse_json(answer.result, kMaxRequestDepth);
  // Only a top-level error member turns the answer into an error reply.
  const base::JsonValue* error = parsed && parsed->is_object() ? parsed->find("error") : nullptr;
  if (error) return "{\"id\":" + r.id + ",\"error\":" + base::write_json(*error) + r.suffix + "}";
  if (!answer.navigate_to) return cdp_result_reply(r.id, r.suffix, answer.result);
  // An input that followed a link: its reply first, then the page goes there.
  (void)outbox.send(cdp_result_reply(r.id, r.suffix, answer.result));
  const std::string& url = *answer.navigate_to;
  // The request has its reply by now, so a failed load ends quietly, with no history entry and no
  // events.
  if (load_url(url, callbacks)) return "";
  record_history(state, url, {});
  announce_navigation(url, "", r, callbacks, state, outbox, false);
  return "";
}

// Serves Page.navigate and target creation. A failed load returns before the history, the attach
// event or any reply is touched.
std::string navigate(const Request& r, bool create_target, const CdpCallbacks& callbacks, CdpConnState& state,
                     CdpOutbox& outbox) {
  const std::string url = param_string(r.params, "url").value_or("");
  if (std::optional<std::string> error = load_url(url, callbacks)) return load_failure_reply(r, *error);
  // A target created without a URL is listed and announced as about:blank, though the navigator
  // was given the empty text.
  record_history(state, create_target && url.empty() ? "about:blank" : url, {});
  if (create_target) {
    // The attach event is queued before the reply that names the target.
    attach_once(state, outbox);
    (void)outbox.send(cdp_result_reply(r.id, r.suffix, R"({"targetId":"ombrix"})"));
    announce_navigation(url.empty() ? "about:blank" : url, "", r, callbacks, state, outbox, false);
    return "";
  }
  announce_navigation(url, R"({"frameId":"ombrix-frame","loaderId":")", r, callbacks, state, outbox, true);
  return "";
}

// Page.getNavigationHistory: every entry with its id (its place plus one).
std::string history_result(CdpConnState& state) {
  std::lock_guard lock(state.history_mutex);
  std::string out = "{\"currentIndex\":" + std::to_string(state.history_index) + ",\"entries\":[";
  for (size_t i = 0; i < state.history.size(); ++i) {
    if (i) out += ',';
    const std::string u = base::json_string(state.history[i]);
    out += "{\"id\":" + std::to_string(i + 1) + ",\"url\":" + u + ",\"userTypedURL\":" + u +
           R"(,"title":"","transitionType":"typed"})";
  }
  out += "]}";
  return out;
}

// Page.navigateToHistoryEntry and Page.reload: the entry's URL loaded again.
std::string go_to_entry(const Request& r, std::optional<size_t> index, const CdpCallbacks& callbacks,
                        CdpConnState& state, CdpOutbox& outbox) {
  std::string url;
  {
    // The lock ends with this block. load_url can block for long, and record_history takes the
    // same mutex, which would deadlock if it were still held.
    std::lock_guard lock(state.history_mutex);
    // No index means a reload of the current entry. With an empty history the index 0 is not below
    // the size 0, so a reload also gets the error.
    const size_t at = index.value_or(state.history_index);
    if (at >= state.history.size())
      return "{\"id\":" + r.id + R"(,"error":{"code":-32000,"message":"No entry with passed id"})" + r.suffix + "}";
    url = state.history[at];
    // Pins a reload to the entry it read, for the move recorded after the load.
    index = at;
  }
  if (std::optional<std::string> error = load_url(url, callbacks)) return load_failure_reply(r, *error);
  // Moves the index without pushing, so the entries ahead stay reachable.
  record_history(state, url, {false, *index});
  announce_navigation(url, "{}", r, callbacks, state, outbox, false);
  return "";
}

// Actions that break out of the switch do their side effect and then answer with the table's fixed
// result. Those that return build their own reply or have queued it.
std::string serve_exact(const ExactEntry& e, const Request& r, const CdpCallbacks& callbacks, CdpConnState& state,
                        CdpOutbox& outbox) {
  switch (e.action) {
    case ExactAction::None: break;
    case ExactAction::Network: state.network_enabled.store(true); break;
    case ExactAction::Attach: attach_once(state, outbox); break;
    case ExactAction::AutoAttach:
      // A request that carries a session id comes from a client already attached, so it triggers
      // no attach event.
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
        // Taken from the same counter as the default context's id, so the two kinds of context
        // never share one.
        id = state.next_context_id.fetch_add(1);
      }
      (void)outbox.send(isolated_context_event(id, base::json_string(name), r.suffix));
      return cdp_result_reply(r.id, r.suffix, "{\"executionContextId\":" + std::to_string(id) + "}");
    }
    case ExactAction::Navigate: return navigate(r, false, callbacks, state, outbox);
    case ExactAction::CreateTarget: return navigate(r, true, callbacks, state, outbox);
    case ExactAction::History: return cdp_result_reply(r.id, r.suffix, history_result(state));
    case ExactAction::HistoryGo: {
      const base::JsonValue* id = r.params.is_object() ? r.params.find("entryId") : nullptr;
      // Entry ids count from 1, so id 3 means index 2. The range is checked before the cast, and
      // an unusable id becomes SIZE_MAX, which fails the bounds check in go_to_entry; leaving it
      // empty would mean a reload.
      std::optional<size_t> index;
      if (id && id->kind == base::JsonValue::Kind::Number && id->number >= 1 && id->number <= 1e9)
        index = static_cast<size_t>(id->number) - 1;
      else
        index = SIZE_MAX;
      return go_to_entry(r, index, callbacks, state, outbox);
    }
    case ExactAction::Reload: return go_to_entry(r, std::nullopt, callbacks, state, outbox);
  }
  return cdp_result_reply(r.id, r.suffix, e.result);
}

}  // namespace

std::atomic<uint64_t>& navigation_counter() {
  static std::atomic<uint64_t> counter{0};
  return counter;
}

// The pieces are joined without escaping, so `id` and `result` must already be JSON text, and
// `suffix` must be empty or begin with a comma.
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

// The order of the checks decides who answers: an exact entry wins over a prefix, and a method
// that no handler here knows goes to the page.
std::string cdp_dispatch(std::string_view text, const CdpCallbacks& callbacks, CdpConnState& state,
                         CdpOutbox& outbox) {
  // The depth limit bounds the nesting a client can make the parser follow. No id can be read from
  // a text that fails here, so the fixed reply carries 0.
  auto json = base::parse_json(text, kMaxRequestDepth);
  if (!json) return std::string(kParseError);
  const Request r = read_request(*json);
  if (r.method.empty()) return missing_method_reply(r.id);
  if (const ExactEntry* e = exact_entry(r.method)) return serve_exact(*e, r, callbacks, state, outbox);
  if (prefix_method(r.method)) return cdp_result_reply(r.id, r.suffix, "{}");
  if (std::optional<std::string_view> result = cdp_target_reply(r.method))
    return cdp_result_reply(r.id, r.suffix, *result);
  if (std::optional<std::string> result = time_travel_result(r)) return cdp_result_reply(r.id, r.suffix, *result);
  return forward(r, callbacks, state, outbox);
}

}  // namespace cdp_ws
