/*
 * Imitates windows, web views, the UI thread and the command channel in memory, so that code using
 * those interfaces can run without a display. Calls that change something are logged in `calls`,
 * may be made to fail by fail_next, and then update the `windows` and `views` maps, which queries
 * read without logging. Posted tasks and script answers wait in queues until drain() runs them on
 * the calling thread. Window events and invocations are injected by the caller and go straight to
 * the installed handlers.
 */
#include "host/fake_host.h"

#include <algorithm>


namespace host {

namespace {

// Formats numbers for the log without trailing zeros, so expected lines stay short. 800 becomes
// "800.000000", then "800." and "800"; 1.5 becomes "1.5". The point stops the stripping, so the
// zeros of 800 itself survive. More than six decimals are rounded away.
std::string number_text(double v) {
  std::string s = std::to_string(v);
  s.erase(s.find_last_not_of('0') + 1);
  if (s.ends_with('.')) s.pop_back();
  return s;
}

// Gives "x,y widthxheight": a 300 by 200 rectangle at 10, 20 reads "10,20 300x200".
std::string rect_text(const Rect& r) {
  return number_text(r.x) + "," + number_text(r.y) + " " + number_text(r.width) + "x" + number_text(r.height);
}

}  // namespace

// `operation` must be the key passed to record(), which here is the name of the interface method,
// such as "create_window".
void FakeHost::fail_next(std::string operation, std::string text) {
  failures_.fail_next(std::move(operation), std::move(text));
}

// The line is logged before the failure is looked up, so a call scripted to fail still shows in
// `calls`. Callers return on failure before changing any state, which keeps a failed call free of
// other effects.
base::Result<void> FakeHost::record(std::string_view operation, std::string line) {
  calls.push_back(std::move(line));
  return failures_.take(operation);
}

// Runs what is due and returns how many tasks ran. Timed answers that have come due join the end
// of the queue, behind tasks posted earlier and in the order they were added, not by due time.
size_t FakeHost::drain() {
  size_t ran = 0;
  // The clock is read once, so an answer that comes due while tasks run waits for the next
  // drain().
  const auto now = std::chrono::steady_clock::now();
  for (auto it = timed_.begin(); it != timed_.end();) {
    if (it->due > now) {
      ++it;
      continue;
    }
    tasks_.push_back(std::move(it->task));
    it = timed_.erase(it);
  }
  // Tasks posted by a running task are run in this same call, so a task that keeps posting itself
  // would never let it return.
  while (!tasks_.empty()) {
    // Taken off the queue before it runs, because the task may post and so change the queue.
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    task();
    ++ran;
  }
  return ran;
}

// Plays a command arriving from a page. Without a handler the invocation is dropped.
void FakeHost::invoke(Invocation invocation) {
  if (invoke_handler_) invoke_handler_(std::move(invocation));
}

// Returns nullptr for an unknown label. The pointer goes into the map and is valid until that view
// is closed or its window destroyed.
const FakeHost::View* FakeHost::view(std::string_view label) const {
  auto it = views.find(label);
  return it == views.end() ? nullptr : &it->second;
}

// Only queues: the task runs at the next drain() or within run(), never inside post().
void FakeHost::post(std::function<void()> task) { tasks_.push_back(std::move(task)); }

void FakeHost::run(std::function<void()> ready) {
  calls.push_back("run");
  if (ready) ready();
  // Stops at quit or as soon as a drain finds nothing to run. An answer that is not yet due does
  // not keep the loop going, so a caller waiting for one has to call drain() again later.
  while (!quit_ && drain() > 0) {
  }
}

base::Result<void> FakeHost::create_window(std::string_view label, const WindowOptions& options) {
  // A window "main" of 800 by 600 with minimum 400 by 300 and title "App" logs "create_window main
  // 800x600 min 400x300 App".
  if (auto r = record("create_window", "create_window " + std::string(label) + " " + number_text(options.width) +
                                           "x" + number_text(options.height) + " min " +
                                           number_text(options.min_width) + "x" + number_text(options.min_height) +
                                           " " + options.title);
      !r)
    return r;
  // A duplicate label fails after the call was logged and leaves the existing window as it was.
  if (windows.contains(label)) return base::fail("a window labelled " + std::string(label) + " already exists");
  windows.emplace(std::string(label), Window{options, true});
  return {};
}

bool FakeHost::has_window(std::string_view label) const { return windows.contains(label); }

std::vector<std::string> FakeHost::window_labels() const {
  std::vector<std::string> out;
  // Labels come in the map's own order, which need not be the order of creation; views have
  // view_order for that.
  for (const auto& [label, w] : windows) out.push_back(label);
  return out;
}

// The common body of the window operations: log, scripted failure, look-up, change. `body` may use
// `it`, the entry found, and the enclosing method must name its parameter `label`. The name is
// turned into text as the key for fail_next. An unknown window is reported only after the logging,
// so the attempt is visible, and a scripted failure comes before that error.
#define OMBRIX_FAKE_WINDOW_OP(name, line_expr, body)                                 \
  {                                                                                 \
    if (auto r = record(#name, line_expr); !r) return r;                            \
    auto it = windows.find(label);                                                  \
    if (it == windows.end()) return base::fail("no window " + std::string(label)); \
    body;                                                                           \
    return {};                                                                      \
  }

// The two assignments stand in parentheses because a bare comma would split them into two macro
// arguments. The new size goes into the stored options, where inner_size() reads it; no Resized
// event is sent.
base::Result<void> FakeHost::set_window_size(std::string_view label, double width, double height)
    OMBRIX_FAKE_WINDOW_OP(set_window_size,
                          "set_window_size " + std::string(label) + " " + number_text(width) + "x" + number_text(height),
                          (it->second.options.width = width, it->second.options.height = height))
base::Result<void> FakeHost::set_window_min_size(std::string_view label, double width, double height)
    OMBRIX_FAKE_WINDOW_OP(set_window_min_size,
                          "set_window_min_size " + std::string(label) + " " + number_text(width) + "x" +
                              number_text(height),
                          (it->second.options.min_width = width, it->second.options.min_height = height))
base::Result<void> FakeHost::set_window_title(std::string_view label, std::string_view title)
    OMBRIX_FAKE_WINDOW_OP(set_window_title, "set_window_title " + std::string(label) + " " + std::string(title),
                          it->second.options.title = std::string(title))
base::Result<void> FakeHost::show_window(std::string_view label)
    OMBRIX_FAKE_WINDOW_OP(show_window, "show_window " + std::string(label), it->second.visible = true)
base::Result<void> FakeHost::hide_window(std::string_view label)
    OMBRIX_FAKE_WINDOW_OP(hide_window, "hide_window " + std::string(label), it->second.visible = false)
base::Result<void> FakeHost::present_window(std::string_view label)
    OMBRIX_FAKE_WINDOW_OP(present_window, "present_window " + std::string(label), it->second.visible = true)
base::Result<void> FakeHost::set_window_icon(std::string_view label, std::span<const uint8_t> rgba, uint32_t width,
                                             uint32_t height)
    OMBRIX_FAKE_WINDOW_OP(set_window_icon,
                          "set_window_icon " + std::string(label) + " " + std::to_string(width) + "x" +
                              std::to_string(height) + " " + std::to_string(rgba.size()),
                          (void)0)
base::Result<void> FakeHost::minimize_window(std::string_view label)
    OMBRIX_FAKE_WINDOW_OP(minimize_window, "minimize_window " + std::string(label), it->second.minimized = true)
base::Result<void> FakeHost::unminimize_window(std::string_view label)
    OMBRIX_FAKE_WINDOW_OP(unminimize_window, "unminimize_window " + std::string(label), it->second.minimized = false)
base::Result<void> FakeHost::toggle_maximize_window(std::string_view label)
    OMBRIX_FAKE_WINDOW_OP(toggle_maximize_window, "toggle_maximize_window " + std::string(label),
                          it->second.maximized = !it->second.maximized)
base::Result<void> FakeHost::set_window_theme(std::string_view label, WindowTheme theme)
    OMBRIX_FAKE_WINDOW_OP(set_window_theme,
                          "set_window_theme " + std::string(label) + " " +
                              (theme == WindowTheme::Light  ? "light"
                               : theme == WindowTheme::Dark ? "dark"
                                                            : "system"),
                          it->second.theme = theme)
base::Result<void> FakeHost::start_window_drag(std::string_view label)
    OMBRIX_FAKE_WINDOW_OP(start_window_drag, "start_window_drag " + std::string(label), (void)0)
base::Result<void> FakeHost::set_hold_close(std::string_view label, bool hold)
    OMBRIX_FAKE_WINDOW_OP(set_hold_close, "set_hold_close " + std::string(label) + (hold ? " true" : " false"),
                          it->second.hold_close = hold)
#undef OMBRIX_FAKE_WINDOW_OP

base::Result<bool> FakeHost::is_window_maximized(std::string_view label) const {
  // Queries like this one are not logged and cannot be scripted to fail; the only error is an
  // unknown window.
  auto it = windows.find(label);
  if (it == windows.end()) return base::fail("no window " + std::string(label));
  return it->second.maximized;
}

base::Result<PhysicalSize> FakeHost::inner_size(std::string_view label) const {
  auto it = windows.find(label);
  if (it == windows.end()) return base::fail("no window " + std::string(label));
  // The stored size is logical. With a scale of 2, a window of 800 by 600 reports 1600 by 1200
  // physical pixels.
  return PhysicalSize{it->second.options.width * scale, it->second.options.height * scale};
}

// Removes the window together with the views inside it, then reports Destroyed. A scripted failure
// or an unknown label returns before anything is removed, and no event is sent.
base::Result<void> FakeHost::destroy_window(std::string_view label) {
  if (auto r = record("destroy_window", "destroy_window " + std::string(label)); !r) return r;
  auto it = windows.find(label);
  if (it == windows.end()) return base::fail("no window " + std::string(label));
  windows.erase(it);
  for (auto v = views.begin(); v != views.end();) {
    if (v->second.window == label) {
      // view_order is cleaned first, since v->first is gone once the map entry is erased. Both
      // must lose the label, or webview_labels() would look up a view that no longer exists.
      std::erase(view_order, v->first);
      v = views.erase(v);
    } else {
      ++v;
    }
  }
  // Sent last and before this call returns, so a handler that asks finds the window and its views
  // already gone.
  if (window_handler_) window_handler_(WindowEvent{std::string(label), WindowEventKind::Destroyed, 0, 0, {}});
  return {};
}

double FakeHost::scale_factor(std::string_view) const { return scale; }

void FakeHost::set_window_event_handler(std::function<void(const WindowEvent&)> handler) {
  window_handler_ = std::move(handler);
}

// Delivers the event as given and changes no state: a Resized leaves the stored size alone, and a
// CloseRequested neither closes the window nor looks at hold_close.
void FakeHost::send_window_event(const WindowEvent& event) {
  if (window_handler_) window_handler_(event);
}

base::Result<void> FakeHost::create_webview(std::string_view window, std::string_view label,
                                            const WebViewOptions& options) {
  // The flags are written only when set, so a plain view's line ends with its rectangle. The tab
  // flag, the scripts and the tracker filter are not logged; look for those in the stored view.
  if (auto r = record("create_webview", "create_webview " + std::string(window) + " " + std::string(label) + " " +
                                            options.url + " " + rect_text(options.rect) +
                                            (options.chrome ? " chrome" : "") +
                                            (options.incognito ? " incognito" : ""));
      !r)
    return r;
  // The window is checked before the label, so a call wrong in both reports the missing window.
  if (!windows.contains(window)) return base::fail("no window " + std::string(window));
  if (views.contains(label)) return base::fail("a webview labelled " + std::string(label) + " already exists");
  // The address and rectangle are copied out of the options. Later calls change only these copies,
  // so `options` keeps what the view was created with.
  View view{std::string(window), options, options.rect, true, options.url, 1, {}};
  // An empty script is not stored, so user_scripts is empty for a view created without one.
  if (!options.user_script.empty()) view.user_scripts.push_back(options.user_script);
  view.block_trackers = options.block_trackers;
  views.emplace(std::string(label), std::move(view));
  // Must go along with the insertion above: views and view_order hold the same labels, and only
  // the latter knows the order of creation.
  view_order.emplace_back(label);
  return {};
}

std::vector<std::string> FakeHost::webview_labels(std::string_view window) const {
  std::vector<std::string> out;
  for (const std::string& label : view_order)
    if (views.find(label)->second.window == window) out.push_back(label);
  return out;
}

std::optional<std::string> FakeHost::webview_window(std::string_view label) const {
  auto it = views.find(label);
  if (it == views.end()) return std::nullopt;
  return it->second.window;
}

// The look-up for operations that modify a view, with the error they return for an unknown label.
// The pointer is into the map and must not be kept past the view's removal.
base::Result<FakeHost::View*> FakeHost::find_view(std::string_view label) {
  auto it = views.find(label);
  if (it == views.end()) return base::fail("no webview " + std::string(label));
  return &it->second;
}

// The counterpart for views, with the same order of steps: log, scripted failure, look-up, change.
// `body` works on `view`, a reference to the stored entry. Operations with nothing to store pass
// (void)view, which keeps the reference from being reported as unused.
#define OMBRIX_FAKE_VIEW_OP(name, line_expr, body)       \
  {                                                     \
    if (auto r = record(#name, line_expr); !r) return r; \
    auto v = find_view(label);                          \
    if (!v) return std::unexpected(v.error());          \
    View& view = **v;                                   \
    body;                                               \
    return {};                                          \
  }

// Only the stored address changes: nothing is loaded, and the view's observer hears of no url or
// load change. A test that needs those reports has to call the observer itself.
base::Result<void> FakeHost::load_uri(std::string_view label, std::string_view uri)
    OMBRIX_FAKE_VIEW_OP(load_uri, "load_uri " + std::string(label) + " " + std::string(uri), view.uri = std::string(uri))
base::Result<void> FakeHost::reload(std::string_view label)
    OMBRIX_FAKE_VIEW_OP(reload, "reload " + std::string(label), (void)view)
base::Result<void> FakeHost::go_back(std::string_view label)
    OMBRIX_FAKE_VIEW_OP(go_back, "go_back " + std::string(label), (void)view)
base::Result<void> FakeHost::go_forward(std::string_view label)
    OMBRIX_FAKE_VIEW_OP(go_forward, "go_forward " + std::string(label), (void)view)
base::Result<void> FakeHost::stop_loading(std::string_view label)
    OMBRIX_FAKE_VIEW_OP(stop_loading, "stop_loading " + std::string(label), (void)view)
base::Result<void> FakeHost::set_zoom(std::string_view label, double factor)
    OMBRIX_FAKE_VIEW_OP(set_zoom, "set_zoom " + std::string(label) + " " + number_text(factor), view.zoom = factor)
base::Result<void> FakeHost::focus_webview(std::string_view label)
    OMBRIX_FAKE_VIEW_OP(focus_webview, "focus_webview " + std::string(label), (void)view)
base::Result<void> FakeHost::show_webview(std::string_view label)
    OMBRIX_FAKE_VIEW_OP(show_webview, "show_webview " + std::string(label), view.visible = true)
base::Result<void> FakeHost::hide_webview(std::string_view label)
    OMBRIX_FAKE_VIEW_OP(hide_webview, "hide_webview " + std::string(label), view.visible = false)
base::Result<void> FakeHost::set_webview_bounds(std::string_view label, const Rect& rect)
    OMBRIX_FAKE_VIEW_OP(set_webview_bounds, "set_webview_bounds " + std::string(label) + " " + rect_text(rect),
                        view.bounds = rect)
base::Result<void> FakeHost::reparent_webview(std::string_view label, std::string_view window)
    OMBRIX_FAKE_VIEW_OP(reparent_webview, "reparent_webview " + std::string(label) + " " + std::string(window),
                        view.window = std::string(window))
base::Result<void> FakeHost::evaluate_script(std::string_view label, std::string_view script)
    OMBRIX_FAKE_VIEW_OP(evaluate_script, "evaluate_script " + std::string(label),
                        view.scripts.emplace_back(script))
base::Result<void> FakeHost::add_user_script(std::string_view label, std::string_view script)
    OMBRIX_FAKE_VIEW_OP(add_user_script, "add_user_script " + std::string(label), view.user_scripts.emplace_back(script))
base::Result<void> FakeHost::set_user_script(std::string_view label, std::string_view script)
    OMBRIX_FAKE_VIEW_OP(set_user_script, "set_user_script " + std::string(label),
                        view.user_scripts.assign(1, std::string(script)))
base::Result<void> FakeHost::set_block_trackers(std::string_view label, bool block)
    OMBRIX_FAKE_VIEW_OP(set_block_trackers,
                        "set_block_trackers " + std::string(label) + (block ? " true" : " false"),
                        view.block_trackers = block)
#undef OMBRIX_FAKE_VIEW_OP

bool FakeHost::is_tab_view(std::string_view label) const {
  // An unknown label counts as no tab, the same answer as for a view made without the flag.
  const View* v = view(label);
  return v && v->options.tab;
}

// The view's options share ownership of the observer, so the returned pointer can dangle once the
// view is removed. It is nullptr for an unknown label as well as for a view without an observer.
TabObserver* FakeHost::tab_observer(std::string_view label) const {
  const View* v = view(label);
  return v ? v->options.observer.get() : nullptr;
}

base::Result<std::string> FakeHost::current_uri(std::string_view label) const {
  auto it = views.find(label);
  if (it == views.end()) return base::fail("no webview " + std::string(label));
  return it->second.uri;
}

base::Result<void> FakeHost::close_webview(std::string_view label) {
  if (auto r = record("close_webview", "close_webview " + std::string(label)); !r) return r;
  auto it = views.find(label);
  if (it == views.end()) return base::fail("no webview " + std::string(label));
  // The entry leaves both the map and view_order, so the label can be used again for a new view,
  // which then goes to the end of the order.
  views.erase(it);
  std::erase(view_order, std::string(label));
  return {};
}

// Stores the script without running it and answers from script_results and script_delays. Each
// successful call takes one entry from each queue that has any, so the two line up by call. With
// both empty, `done` gets "null" at the next drain(). On a scripted failure or an unknown view,
// `done` is not called and no entry is used.
base::Result<void> FakeHost::evaluate_script_with_result(std::string_view label, std::string_view script,
                                                         std::function<void(base::Result<std::string>)> done) {
  if (auto r = record("evaluate_script_with_result", "evaluate_script_with_result " + std::string(label)); !r)
    return r;
  auto v = find_view(label);
  if (!v) return std::unexpected(v.error());
  (*v)->scripts.emplace_back(script);
  base::Result<std::string> result = std::string("null");
  if (!script_results.empty()) {
    result = std::move(script_results.front());
    script_results.pop_front();
  }
  std::chrono::milliseconds delay{0};
  if (!script_delays.empty()) {
    delay = script_delays.front();
    script_delays.pop_front();
  }
  // A negative delay plays a page that never answers. The script is already recorded and the
  // prepared result used up, so the next call gets the entry after it.
  if (delay.count() < 0) return {};  // `done` goes unrun
  auto answer = [done = std::move(done), result = std::move(result)] { done(result); };
  if (delay.count() == 0) {
    // Even without a delay the answer goes through the queue, so `done` never runs inside this
    // call.
    post(std::move(answer));
  } else {
    // A delay of 50 ms makes the answer due 50 ms from now by the steady clock. drain() only
    // checks the time and does not wait, so the first drain() after that point runs it.
    timed_.push_back(Timed{std::chrono::steady_clock::now() + delay, std::move(answer)});
  }
  return {};
}

void FakeHost::set_invoke_handler(std::function<void(Invocation)> handler) { invoke_handler_ = std::move(handler); }

base::Result<void> FakeHost::emit_to(std::string_view webview_label, std::string_view event,
                                     std::string_view payload) {
  if (auto r = record("emit_to", "emit_to " + std::string(webview_label) + " " + std::string(event) + " " +
                                     std::string(payload));
      !r)
    return r;
  // An event for an unknown view appears in `calls` but not in `emitted`, which therefore holds
  // only events that had a view to go to.
  if (!views.contains(webview_label)) return base::fail("no webview " + std::string(webview_label));
  emitted.push_back(Emitted{std::string(webview_label), std::string(event), std::string(payload)});
  return {};
}

}  // namespace host
