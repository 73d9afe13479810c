#include "engine_bridge/engine_thread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <openssl/crypto.h>

#include "base/json.h"
#include "base/thread.h"
#include "cdp_page.h"
#include "css/style_settings.h"
#include "engine_bridge/frame_reply.h"
#include "engine_storage/engine_storage.h"
#include "js/debugger_engine.h"
#include "js/page_fetch.h"
#include "js/vm.h"
#include "layout/driver.h"
#include "net/netlog.h"
#include "shot/font_set.h"
#include "shot/gpu_filters.h"
#include "shot/page_scripts.h"
#include "shot/session.h"
#include "site_storage_host.h"

namespace engine_bridge {

namespace {

constexpr std::string_view kNoInteractivePage = "no interactive page loaded";
constexpr std::string_view kNoPage = "no page loaded";

// What the engine thread keeps between requests.
struct EngineThreadState {
  std::optional<shot::Session> session;
  std::optional<BandState> band;
  // The site storage opened at thread start, the pages' localStorage host
  // for the thread's life.
  std::unique_ptr<engine_storage::EngineStorage> site_storage;
  std::unique_ptr<SiteStorageHost> storage_host;
  // The chrome's network recording switch (DevtoolsRecord).
  bool recording = false;
  CdpPageState cdp;
};

template <class T>
void answer(ReplyTo<T>& reply, base::Result<T> value) {
  // A requester that has gone drops the reply; the work is done all the same.
  (void)std::move(reply).send(std::move(value));
}

template <class T>
bool refuse_without_page(EngineThreadState& st, ReplyTo<T>& reply, std::string_view text) {
  if (st.session) return false;
  answer(reply, base::Result<T>(base::fail(std::string(text))));
  return true;
}

EngineFrame full_frame(EngineThreadState& st) { return frame_reply(*st.session, st.band); }

// A fresh session from `open` replaces the live one only once it is painted.
// The requests one load makes, kept whatever the recording switch says;
// with the switch on, the chrome's own log keeps its earlier events.
template <class Load>
std::vector<net::netlog::NetlogEvent> logged_requests(bool recording, Load load) {
  if (!recording) net::netlog::set_enabled(true);
  uint64_t before = 0;
  for (const net::netlog::NetlogEvent& e : net::netlog::events()) before = std::max(before, e.seq + 1);
  load();
  std::vector<net::netlog::NetlogEvent> out;
  for (net::netlog::NetlogEvent& e : net::netlog::events())
    if (e.seq >= before) out.push_back(std::move(e));
  if (!recording) net::netlog::set_enabled(false);
  return out;
}

template <class Open>
void load_session(EngineThreadState& st, ReplyTo<EngineFrame>& reply, Open open) {
  base::Result<shot::Session> opened(base::fail(std::string()));
  std::vector<net::netlog::NetlogEvent> log =
      logged_requests(st.recording, [&] { opened = open(shot::load_font_set()); });
  if (!opened) {
    answer(reply, base::Result<EngineFrame>(std::unexpected(std::move(opened.error()))));
    return;
  }
  EngineFrame frame = frame_reply(*opened, st.band);
  st.session.reset();
  st.session.emplace(std::move(*opened));
  st.cdp.page_ready = false;
  st.cdp.load_log = std::move(log);
  answer(reply, base::Result<EngineFrame>(std::move(frame)));
}

// A request after which the stamp is unchanged in band mode gets the bare frame.
template <class Act>
EngineFrame frame_unless_unchanged(EngineThreadState& st, Act act) {
  const shot::FrameStamp before = st.session->frame_stamp();
  act();
  if (st.band && st.session->frame_stamp() == before) return EngineFrame::bare();
  return full_frame(st);
}

void open_site_storage(EngineThreadState& st, std::optional<EngineStorageConfig> config) {
  if (!config) return;
  auto opened = engine_storage::EngineStorage::open(config->path, config->key.view());
  // The key is wiped as soon as the open has returned, whatever it answered.
  config.reset();
  if (!opened) return;
  st.site_storage = std::make_unique<engine_storage::EngineStorage>(std::move(*opened));
  st.storage_host = std::make_unique<SiteStorageHost>(*st.site_storage);
  js::set_storage_host(st.storage_host.get());
}

std::string eval_text(base::Result<std::string> outcome) {
  return outcome ? std::move(*outcome) : std::move(outcome.error());
}

// A script outcome as the DevTools answer: the result text, or the
// JSON-RPC internal error carrying the exception text.
std::string cdp_answer(base::Result<std::string> outcome) {
  if (outcome) return std::move(*outcome);
  std::string out = "{\"error\":{\"code\":-32603,\"message\":";
  base::append_json_string(out, outcome.error());
  out += "}}";
  return out;
}

// The pending promise's id when the answer is the await marker object.
std::optional<uint64_t> cdp_await_id(std::string_view answer) {
  auto parsed = base::parse_json(answer);
  if (!parsed || !parsed->is_object()) return std::nullopt;
  const base::JsonValue* id = parsed->find("cdpAwaitId");
  if (!id || id->kind != base::JsonValue::Kind::Number) return std::nullopt;
  const std::string& t = id->number_text;
  if (t.empty() || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  if (t.size() > 19) return std::nullopt;
  return std::stoull(t);
}

// Params the transport did not write as JSON.
constexpr std::string_view kParamsNotJson = R"({"error":{"code":-32602,"message":"params are not JSON"}})";

std::string serve_cdp_call(EngineThreadState& st, const CdpCallRequest& r) {
  base::Result<base::JsonValue> params = base::parse_json(r.params);
  if (!params) return std::string(kParamsNotJson);
  shot::Session* session = st.session ? &*st.session : nullptr;
  if (std::optional<std::string> own = serve_engine_cdp_method(st.cdp, session, r.method, *params))
    return std::move(*own);
  if (!st.session) return R"({"error":{"code":-32000,"message":"no page loaded"}})";
  if (!st.cdp.page_ready) {
    // A prelude that throws leaves the page without __cdp; the call says so.
    (void)st.session->eval(cdp_page_install_script());
    st.cdp.page_ready = true;
  }
  std::string current = cdp_answer(st.session->eval(cdp_send_script(r.method, *params)));
  for (int round = 0; round < kCdpAwaitRounds && find_cdp_await_marker(current); ++round) {
    std::optional<uint64_t> id = cdp_await_id(current);
    if (!id) break;
    st.session->pump();
    base::JsonValue take;
    take.kind = base::JsonValue::Kind::Object;
    base::JsonValue id_value;
    id_value.kind = base::JsonValue::Kind::Number;
    id_value.number = static_cast<double>(*id);
    id_value.number_text = std::to_string(*id);
    take.object.push_back({"id", std::move(id_value)});
    current = cdp_answer(st.session->eval(cdp_send_script("Ombrix.takeAwait", take)));
  }
  if (find_cdp_await_marker(current))
    current = R"j({"exceptionDetails":{"text":"awaitPromise: promise did not settle (timer-bound)"}})j";
  // The writer runs in the page, whose scripts may have replaced what it
  // calls: an answer that is not one JSON object never goes out as one.
  if (auto parsed = base::parse_json(current); !parsed || !parsed->is_object())
    return R"({"error":{"code":-32603,"message":"page answer is not JSON"}})";
  current = with_console_member(st.cdp, std::move(current));
  // A script that asked the page to go elsewhere (form.submit(), location).
  if (std::optional<std::string> target = st.session->take_navigation())
    current = with_navigation_member(std::move(current), *target);
  return current;
}

// The width a load lays out at. A DevTools client's navigation takes its
// emulated width; any other load ends the emulation (the chrome's pages see
// no DevTools client's window).
uint32_t load_width(EngineThreadState& st, bool devtools, uint32_t asked) {
  if (devtools) return st.cdp.width.value_or(asked);
  if (st.cdp.width || st.cdp.viewport_height) {
    st.cdp.width.reset();
    st.cdp.viewport_height.reset();
    css::set_window_height(0);
  }
  return asked;
}

std::string console_eval(EngineThreadState& st, std::string_view source) {
  if (js::debug_record_text()) {
    if (st.session) return st.session->eval_in_paused_frame(source);
    js::Vm vm;
    js::install_globals(vm);
    return js::debugger_eval_in_frame(vm, source).text;
  }
  return eval_text(st.session->eval(source));
}

}  // namespace

void apply_debugger_control(const DebuggerControl& r) {
  if (r.enable) js::debugger_set_armed(*r.enable);
  if (r.interactive) js::debugger_set_enabled(*r.interactive);
  if (r.pause_exceptions) js::set_pause_on_exceptions(*r.pause_exceptions);
  if (r.clear_breakpoints) js::debugger_clear_breakpoints();
  if (r.clear_breakpoint) js::debugger_remove_breakpoint(*r.clear_breakpoint);
  if (r.set_breakpoint) js::debugger_add_breakpoint(*r.set_breakpoint);
  if (r.resume) js::debugger_clear_saved_values();
}

namespace {

std::string debugger_state_text() {
  std::optional<std::string> paused = js::debug_record_text();
  return "{\"hits\":" + std::to_string(js::debug_record_value()) + ",\"paused\":" + (paused ? *paused : "null") + "}";
}

std::string debugger_sources_text() {
  std::string out = "{\"source\":";
  base::append_json_string(out, js::debug_text_slot());
  out += ",\"lines\":[";
  const std::vector<uint32_t> lines = js::line_list_snapshot();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) out += ',';
    out += std::to_string(lines[i]);
  }
  out += "]}";
  return out;
}

SelectionReply selection_reply(shot::SelectionText s) {
  SelectionReply r;
  r.text = std::move(s.text);
  r.context = std::move(s.context);
  r.rects.reserve(s.rects.size());
  for (const paint::Rect& rect : s.rects) r.rects.push_back({rect.x, rect.y, rect.width, rect.height});
  return r;
}

template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

void serve(EngineThreadState& st, EngineRequest& request) {
  using FrameResult = base::Result<EngineFrame>;
  std::visit(
      Overload{
          [&](LoadRequest& r) {
            st.band.reset();
            const uint32_t width = load_width(st, r.devtools, r.width);
            load_session(st, r.reply, [&](shot::FontSet fonts) {
              return shot::Session::open_html(r.html, r.css, std::max<uint32_t>(width, 1), std::move(fonts));
            });
          },
          [&](LoadUrlRequest& r) {
            st.band = r.viewport_h ? std::optional<BandState>(BandState{0, r.viewport_h}) : std::nullopt;
            const uint32_t width = std::max<uint32_t>(load_width(st, r.devtools, r.width), 1);
            // A DevTools client's page sees its emulated window, the engine
            // view's the band it shows.
            const uint32_t height = r.devtools ? viewport_height_of(st.cdp, width) : r.viewport_h;
            load_session(st, r.reply, [&](shot::FontSet fonts) {
              return shot::Session::open_url(r.url, width, std::move(fonts), height);
            });
          },
          [&](ClickRequest& r) {
            if (refuse_without_page(st, r.reply, kNoInteractivePage)) return;
            const shot::FrameStamp before = st.session->frame_stamp();
            std::optional<std::string> target = st.session->click(r.x, r.y);
            if (!target && st.band && st.session->frame_stamp() == before) {
              answer(r.reply, FrameResult(EngineFrame::bare()));
              return;
            }
            EngineFrame frame = full_frame(st);
            frame.nav_href = std::move(target);
            answer(r.reply, FrameResult(std::move(frame)));
          },
          [&](HoverRequest& r) {
            if (refuse_without_page(st, r.reply, kNoInteractivePage)) return;
            const bool changed = st.session->hover(r.x, r.y);
            answer(r.reply, FrameResult(changed ? full_frame(st) : EngineFrame::bare()));
          },
          [&](SelectRequest& r) {
            if (refuse_without_page(st, r.reply, kNoInteractivePage)) return;
            answer(r.reply,
                   base::Result<SelectionReply>(selection_reply(st.session->select_text(r.x0, r.y0, r.x1, r.y1))));
          },
          [&](InputRequest& r) {
            if (refuse_without_page(st, r.reply, kNoInteractivePage)) return;
            st.session->input_text(r.x, r.y, r.value);
            answer(r.reply, FrameResult(full_frame(st)));
          },
          [&](KeyRequest& r) {
            if (refuse_without_page(st, r.reply, kNoInteractivePage)) return;
            answer(r.reply, FrameResult(frame_unless_unchanged(st, [&] { st.session->key(r.key); })));
          },
          [&](ScrollRequest& r) {
            if (refuse_without_page(st, r.reply, kNoInteractivePage)) return;
            st.session->scroll(r.y);
            if (st.band && r.band_y) st.band->top = *r.band_y;
            answer(r.reply, FrameResult(full_frame(st)));
          },
          [&](ResizeRequest& r) {
            if (refuse_without_page(st, r.reply, kNoInteractivePage)) return;
            st.session->resize(std::max<uint32_t>(r.width, 1), r.height);
            if (st.band && r.band_h) st.band->height = std::max<uint32_t>(*r.band_h, 1);
            answer(r.reply, FrameResult(full_frame(st)));
          },
          [&](TickRequest& r) {
            if (refuse_without_page(st, r.reply, kNoInteractivePage)) return;
            (void)st.session->tick(r.playhead_ms);
            answer(r.reply, FrameResult(full_frame(st)));
          },
          [&](PumpRequest& r) {
            if (refuse_without_page(st, r.reply, kNoInteractivePage)) return;
            answer(r.reply, FrameResult(frame_unless_unchanged(st, [&] { st.session->pump(); })));
          },
          [&](InspectRequest& r) {
            if (refuse_without_page(st, r.reply, kNoPage)) return;
            answer(r.reply, base::Result<std::string>(st.session->inspect_json()));
          },
          [&](DevtoolsRequest& r) {
            if (refuse_without_page(st, r.reply, kNoPage)) return;
            answer(r.reply, base::Result<std::string>(st.session->devtools_json()));
          },
          [&](DevtoolsRecordRequest& r) {
            if (r.clear) {
              net::netlog::clear();
              js::clear_console_entries();
            }
            net::netlog::set_enabled(r.on);
            st.recording = r.on;
            answer(r.reply, base::Result<std::monostate>(std::monostate{}));
          },
          [&](ConsoleEvalRequest& r) {
            if (!js::debug_record_text() && refuse_without_page(st, r.reply, kNoPage)) return;
            answer(r.reply, base::Result<std::string>(console_eval(st, r.source)));
          },
          [&](DebuggerControlRequest& r) {
            apply_debugger_control(r.control);
            answer(r.reply, base::Result<std::monostate>(std::monostate{}));
          },
          [&](DebuggerStateRequest& r) { answer(r.reply, base::Result<std::string>(debugger_state_text())); },
          [&](DebuggerSourcesRequest& r) { answer(r.reply, base::Result<std::string>(debugger_sources_text())); },
          [&](CdpCallRequest& r) { answer(r.reply, base::Result<std::string>(serve_cdp_call(st, r))); },
      },
      request);
}

}  // namespace

bool find_cdp_await_marker(std::string_view text) { return text.find("cdpAwaitId") != std::string_view::npos; }

void engine_thread_main(Receiver<EngineRequest> receiver, std::optional<EngineStorageConfig> storage) {
  EngineThreadState st;
  open_site_storage(st, std::move(storage));
  if (shot::enable_gpu_filters()) {
    const std::string info = shot::gpu_adapter_info().value_or("");
    std::fprintf(stderr, "engine: GPU filters on (%s)\n", info.c_str());
  }
  // Pauses of interactive debugging park this thread until a debugger
  // command releases it.
  js::install_debugger_engine();
  // The thread's pages fetch (fetch() and XMLHttpRequest) through the
  // engine's network stack, as a page loaded by the command-line tool does.
  js::set_request_fetcher(shot::fetch_request_response);
  js::set_request_answer_at_hand(js::net_script_answer_at_hand);
  // What the pages write to the console waits for a DevTools client.
  js::set_console_sink([&st](uint8_t level, std::string_view text) { note_console_line(st.cdp, level, text); });
  while (std::optional<EngineRequest> request = receiver.recv()) serve(st, *request);
  js::set_console_sink(nullptr);
  js::set_request_fetcher(nullptr);
  js::set_request_answer_at_hand(nullptr);
  receiver.close();
  st.session.reset();
  js::set_storage_host(nullptr);
}

void EngineThreadEnd::mark() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  cv_.notify_all();
}

bool EngineThreadEnd::wait_for(std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  return cv_.wait_for(lock, wait, [&] { return ended_; });
}

EngineBridge::~EngineBridge() {
  drop_sender();
  if (end_) end_->wait_for(kEngineEndWait);
}

std::unique_ptr<EngineBridge> spawn_engine_thread(std::optional<EngineStorageConfig> storage) {
  auto [sender, receiver] = make_channel<EngineRequest>();
  auto end = std::make_shared<EngineThreadEnd>();
  auto body = [receiver = std::make_shared<Receiver<EngineRequest>>(std::move(receiver)),
               storage = std::make_shared<std::optional<EngineStorageConfig>>(std::move(storage)), end]() mutable {
    engine_thread_main(std::move(*receiver), std::move(*storage));
    // The crypto library frees a thread's own state when the thread exits,
    // but its exit-time clean-up, once run, no longer reaches other threads:
    // the state goes now, before the bridge learns the thread has ended.
    OPENSSL_thread_stop();
    end->mark();
  };
  if (!base::spawn_detached_with_stack(layout::kLayoutThreadStack, std::move(body))) {
    std::fputs("failed to spawn thread\n", stderr);
    std::abort();
  }
  return std::make_unique<EngineBridge>(std::move(sender), std::move(end));
}

}  // namespace engine_bridge
