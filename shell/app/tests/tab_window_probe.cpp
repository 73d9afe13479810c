// Drives the tab and window commands through the application's dispatcher
// over the real GTK platform, as the chrome would send them, and checks what
// the pages report back. Run by tab_windows.sh under a headless X server:
//   ombrix-tab-window-probe BASE_URL DATA_DIR DONE_FILE
// BASE_URL serves first.html (title "First"), form.html and block.html. After
// the zoom it prints "zoomed" and waits (at most 60 s) for DONE_FILE, which
// the script makes once it has checked the screen. Exit status 0 when every
// check held; each check prints one "ok ..." or "FAIL ..." line.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/app.h"
#include "base/json.h"
#include "base/thread.h"
#include "gtkhost/gtk_platform.h"
#include "tabs/tab_commands.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One command's answer, filled from whichever thread answers it.
struct Answer {
  std::mutex mutex;
  std::optional<base::Result<std::string>> value;
  // Returns a copy made under the lock, so the caller can use it while another thread answers. An
  // empty optional means no answer yet; a command that failed is an answer that holds an error.
  std::optional<base::Result<std::string>> get() {
    std::lock_guard lock(mutex);
    return value;
  }
};

// A step runs on every tick until it says it is done; a step that takes
// longer than its limit fails the run.
struct Step {
  std::string name;
  // Called again on each tick until it returns true, so whatever must happen once, such as sending
  // a command, has to be remembered in captured state.
  std::function<bool()> run;
  // Counted from the moment the step becomes the current one, not from when it was queued.
  std::chrono::seconds limit{30};
};

// Holds a queue of steps and works on the front one, once per tick. Ticks are posted to the UI
// thread, so the queue needs no lock; only an Answer is shared with other threads. A wrong answer
// is counted and the run goes on, while a step that runs out of time ends it, because later steps
// build on earlier ones.
class Probe {
 public:
  Probe(app::AppState& state, std::string base, std::string done_file)
      : state_(state), base_(std::move(base)), done_file_(std::move(done_file)) {}

  int failures = 0;

  // The chrome's own invocations: its tab creation and layout are answered
  // and not carried out, so the probe's tab is the only one and the chrome's
  // layout of its new-tab page does not hide it.
  void on_chrome_invocation(host::Invocation inv) {
    // Looks for the quoted event name in the raw payload without parsing it. The event is still
    // passed on below, and a window listed twice does no harm, as chrome_ready only asks whether
    // it is there.
    if (inv.command == "plugin:event|emit" && inv.payload.find("\"chrome-ready\"") != std::string::npos)
      ready_chromes_.push_back(inv.window_label);
    // Only the chrome's invocations come through here. The steps send the same two commands
    // through call(), which goes straight to the application's handler, so theirs are carried out.
    if (inv.command == "layout_webviews" || inv.command == "create_tab") {
      inv.reply.ok("null");
      return;
    }
    app::invoke_handler(state_, std::move(inv));
  }

  // Sends a command under the label of the window's chrome, as if that chrome had asked. The reply
  // shares ownership of the answer, so one that arrives after its step has ended still writes into
  // live memory.
  std::shared_ptr<Answer> call(std::string_view window, std::string command, std::string payload) {
    auto answer = std::make_shared<Answer>();
    app::invoke_handler(state_, host::Invocation{std::move(command), std::move(payload),
                                                 tabs::chrome_label(window), std::string(window),
                                                 host::Reply([answer](base::Result<std::string> r) {
                                                   std::lock_guard lock(answer->mutex);
                                                   answer->value = std::move(r);
                                                 })});
    return answer;
  }

  // A step that sends one command and expects `want` (JSON text, or an error text).
  void expect(std::string name, std::function<std::string()> window, std::string command,
              std::function<std::string()> payload, base::Result<std::string> want) {
    // The outer pointer is state that survives between ticks, because the lambda's own captures
    // are const. The inner one is null until the command has been sent.
    auto pending = std::make_shared<std::shared_ptr<Answer>>();
    add(std::move(name), [=, this] {
      // window() and payload() are called only now, not when the step is queued, because the
      // second window's label and the form snapshot come from earlier steps.
      if (!*pending) *pending = call(window(), command, payload());
      auto got = (*pending)->get();
      if (!got) return false;
      check(*got == want, "answered " + shown(*got) + ", expected " + shown(want));
      return true;
    });
  }

  // A step that evaluates `js` in the tab until its answer is `want`.
  void eval_until(std::string name, std::function<std::string()> window, std::string js, std::string want,
                  std::chrono::seconds limit = 30s) {
    // The script runs again after each answer that differs from want, so it must bear repetition.
    // An error answer also leads to another try, which covers a page that is still loading. want
    // is JSON text, so a string needs its own quotes: "First" with them, not First.
    auto pending = std::make_shared<std::shared_ptr<Answer>>();
    auto last = std::make_shared<std::string>();
    add(
        std::move(name),
        [=, this] {
          if (!*pending) *pending = call(window(), "eval_in_tab_with_result", eval_args(js));
          auto got = (*pending)->get();
          if (!got) return false;
          // Clears the inner pointer so that the next tick asks again. Until an answer arrives it
          // stays set, which keeps a single evaluation under way.
          pending->reset();
          *last = shown(*got);
          return *got == base::Result<std::string>(want);
        },
        limit, [last, want] { return "last answer " + *last + ", expected " + want; });
  }

  // A step that evaluates in a chrome view (not a tab) until `js` answers `want`.
  void chrome_until(std::string name, std::function<std::string()> window, std::string js, std::string want) {
    // A chrome view is no tab, so eval_in_tab_with_result cannot reach it and the platform is
    // asked directly. Otherwise it polls as eval_until does.
    auto pending = std::make_shared<std::shared_ptr<Answer>>();
    auto last = std::make_shared<std::string>();
    add(
        std::move(name),
        [=, this] {
          if (!*pending) {
            auto answer = std::make_shared<Answer>();
            *pending = answer;
            auto r = state_.platform.evaluate_script_with_result(
                tabs::chrome_label(window()), js, [answer](base::Result<std::string> v) {
                  std::lock_guard lock(answer->mutex);
                  answer->value = std::move(v);
                });
            // An error returned at once is stored as the answer. Without it the answer could stay
            // empty, and the step would wait out its limit instead of trying again.
            if (!r) {
              std::lock_guard lock(answer->mutex);
              answer->value = std::unexpected(r.error());
            }
          }
          auto got = (*pending)->get();
          if (!got) return false;
          pending->reset();
          *last = shown(*got);
          return *got == base::Result<std::string>(want);
        },
        30s, [last, want] { return "last answer " + *last + ", expected " + want; });
  }

  // Fills both queues, with a null entry where there is no explanation, so that their fronts
  // belong to the same step.
  void add(std::string name, std::function<bool()> run, std::chrono::seconds limit = 30s,
           std::function<std::string()> why = nullptr) {
    steps_.push_back(Step{std::move(name), std::move(run), limit});
    whys_.push_back(std::move(why));
  }

  // One tick of the UI thread: runs the current step.
  void tick() {
    if (steps_.empty()) return finish();
    // The first step's time starts at the first tick, so the start of the application is not
    // charged to it.
    if (!started_) {
      started_ = true;
      step_start_ = Clock::now();
    }
    Step& step = steps_.front();
    // The step runs before its limit is looked at, so one that succeeds on a late tick still
    // passes.
    if (step.run()) {
      std::printf("ok %s\n", step.name.c_str());
      next_step();
    } else if (Clock::now() - step_start_ > step.limit) {
      // Printed before the queues are cleared, because step and the explanation both live in them.
      std::printf("FAIL %s: no result within %lld s%s\n", step.name.c_str(), static_cast<long long>(step.limit.count()),
                  whys_.front() ? (" (" + whys_.front()() + ")").c_str() : "");
      ++failures;
      steps_.clear();
      whys_.clear();
      finish();
    }
    // Output to a pipe or file is held in a buffer, and the script must see "zoomed" while the
    // probe is still waiting.
    std::fflush(stdout);
  }

  bool chrome_ready(std::string_view window) const {
    for (const std::string& w : ready_chromes_)
      if (w == window) return true;
    return false;
  }

  // Takes the name from the front step, so it may be called only from inside a running step,
  // before next_step() removes it.
  void check(bool held, const std::string& what) {
    if (!held) {
      ++failures;
      std::printf("FAIL %s: %s\n", steps_.front().name.c_str(), what.c_str());
    }
  }

  const std::string& base() const { return base_; }
  const std::string& done_file() const { return done_file_; }
  app::AppState& state() { return state_; }

  // Addresses the probe's one tab and escapes js as a JSON string, since the scripts contain
  // quotes.
  static std::string eval_args(std::string_view js) {
    std::string s = R"({"tabId":"probe-tab","js":)";
    base::append_json_string(s, js);
    return s + "}";
  }

 private:
  // Puts errors in a form of their own, so a failure text cannot be mistaken for the JSON of a
  // good answer.
  static std::string shown(const base::Result<std::string>& r) { return r ? *r : "error \"" + r.error() + "\""; }

  void next_step() {
    steps_.pop_front();
    whys_.pop_front();
    step_start_ = Clock::now();
  }

  void finish() {
    // Ticks that were already posted can still arrive after the last step, and quit() should be
    // called once.
    if (finished_) return;
    finished_ = true;
    state_.platform.quit();
  }

  // Held by reference, so the state must outlive the probe; main declares it first.
  app::AppState& state_;
  std::string base_;
  std::string done_file_;
  std::deque<Step> steps_;
  std::deque<std::function<std::string()>> whys_;
  std::vector<std::string> ready_chromes_;
  Clock::time_point step_start_;
  bool started_ = false;
  bool finished_ = false;
};

// Both constants are JSON and are spliced into payloads unquoted.
constexpr std::string_view kPrivacy =
    R"({"blockTrackers":false,"fingerprintResistance":false,"httpsOnly":false,"seed":1})";
constexpr std::string_view kRect = R"({"x":0,"y":150,"width":800,"height":500})";

// Only queues the steps; nothing is sent until the ticks begin. second is still empty at this
// point and is filled by the step that opens the second window, which is why the lambdas keep the
// pointer and read it when they run.
void add_steps(Probe& p, std::shared_ptr<std::string> second) {
  auto main_window = [] { return std::string("main"); };
  auto second_window = [second] { return *second; };
  p.add("the main chrome is ready", [&p] { return p.chrome_ready("main"); }, 60s);

  // A second browser window with its own chrome.
  auto opened = std::make_shared<std::shared_ptr<Answer>>();
  // Written out instead of using expect(), because the label is not known beforehand: only its
  // win- prefix is checked, and the label is kept for the steps that follow.
  p.add("create_browser_window answers a new win- label", [&p, opened, second] {
    if (!*opened) *opened = p.call("main", "create_browser_window", "{}");
    auto answer = (*opened)->get();
    if (!answer) return false;
    const base::Result<std::string>& got = *answer;
    // Turns a failed command into a failed parse, so that one test of label covers an error, bad
    // JSON and a wrong type.
    auto label = got ? base::parse_json(*got) : base::Result<base::JsonValue>(base::fail(got.error()));
    p.check(label && label->is_string() && label->string.starts_with("win-"), "answered " + (got ? *got : got.error()));
    if (label && label->is_string()) *second = label->string;
    return true;
  });
  p.add("the second window's chrome is ready", [&p, second] { return p.chrome_ready(*second); }, 60s);

  // A tab in the main window, with a mark of its page's life.
  p.expect("create_tab in main", main_window, "create_tab", [&p] {
    return R"({"tabId":"probe-tab","url":")" + p.base() + R"(first.html","rect":)" + std::string(kRect) +
           R"(,"visible":true,"incognito":false,"privacy":)" + std::string(kPrivacy) + "}";
  }, std::string("null"));
  // Answers false while the page is loading and its title afterwards, so the polling waits for the
  // complete page.
  p.eval_until("the first page loads", main_window, "document.readyState === 'complete' && document.title",
               R"("First")");
  // The mark lives only in the running page's memory. A reload would lose it, so finding it after
  // the move proves that the page itself was moved.
  p.expect("eval_in_tab marks the page", main_window, "eval_in_tab",
           [] { return Probe::eval_args("window.__kept = 42; undefined"); }, std::string("null"));
  p.eval_until("the mark is there", main_window, "window.__kept", "42");

  // The second chrome records what the shell sends it.
  p.chrome_until("the second chrome records its events", second_window,
                 "(() => { const b = window.__ombrixBridge; if (!b) return false; if (!window.__probeEvents) {"
                 " window.__probeEvents = []; const d = b.dispatch; b.dispatch = (n, v) => {"
                 " window.__probeEvents.push(JSON.stringify([n, v])); return d(n, v); }; } return true; })()",
                 "true");

  // The move, and the second window's chrome laying the tab out.
  p.expect("move_tab_webview to the second window", main_window, "move_tab_webview", [second] {
    // The meta's keys are given out of alphabetical order, so that the sorting checked later can
    // be seen.
    return R"({"tabId":"probe-tab","targetWindow":")" + *second + R"(","meta":{"url":"u","title":"First","id":7}})";
  }, std::string("null"));
  // Asks the platform itself, not the command layer, and needs no wait, since the move has already
  // been answered.
  p.add("the tab now belongs to the second window", [&p, second] {
    p.check(p.state().platform.webview_window("probe-tab") == *second, "it is not in " + *second);
    return true;
  });
  p.expect("a move to an unknown window", main_window, "move_tab_webview",
           [] { return R"({"tabId":"probe-tab","targetWindow":"win-none","meta":null})"; },
           base::fail("no window win-none"));
  // Commands reach a tab only from the window that holds it. For any other window it counts as
  // missing, with the same error as after close_tab.
  p.expect("the main window no longer reaches the tab", main_window, "reload_tab",
           [] { return R"({"tabId":"probe-tab"})"; }, base::fail("no webview probe-tab"));
  p.expect("layout_webviews in the second window", second_window, "layout_webviews",
           [] { return R"({"layouts":[{"tabId":"probe-tab","rect":)" + std::string(kRect) + "}]}"; },
           std::string("null"));
  // 42 is the mark set in the main window, so the page was neither reloaded nor created anew.
  p.eval_until("the page lives on in the second window", second_window, "[window.__kept, document.title]",
               R"([42,"First"])");
  // Each event was recorded as the JSON text of its name and value. The meta was sent as url,
  // title, id and must arrive as id, title, url.
  p.chrome_until("the second chrome got tab-adopted with the meta's keys sorted", second_window,
                 "window.__probeEvents.filter(e => e.startsWith('[\"tab-adopted\"')).join()",
                 R"("[\"tab-adopted\",{\"tabId\":\"probe-tab\",\"meta\":{\"id\":7,\"title\":\"First\",\"url\":\"u\"}}]")");
  // The title is changed after the move, so the callback has to follow the tab to its new window.
  p.expect("the page retitles itself", second_window, "eval_in_tab",
           [] { return Probe::eval_args("document.title = 'Moved'"); }, std::string("null"));
  p.chrome_until("the title callback reaches the second window's chrome", second_window,
                 "window.__probeEvents.some(e => e.includes('\"kind\":\"titleChanged\"') &&"
                 " e.includes('\"tabId\":\"probe-tab\"') && e.includes('\"title\":\"Moved\"'))",
                 "true");

  // Scripting answers.
  p.eval_until("eval_in_tab_with_result sorts the answer's keys", second_window, "({b:[2],a:1})",
               R"({"a":1,"b":[2]})", 5s);
  // undefined has no JSON form of its own, so null stands for it.
  p.eval_until("undefined answers null", second_window, "undefined", "null", 5s);

  // Muting twice keeps one observer; unmuting removes it.
  p.expect("set_tab_muted true", second_window, "set_tab_muted",
           [] { return R"({"tabId":"probe-tab","muted":true})"; }, std::string("null"));
  // Keeps the first observer in window.__first, to be compared by identity after the tab is muted
  // again.
  p.eval_until("the observer is there", second_window,
               "(window.__first = window.__ombrixMuteObserver) instanceof MutationObserver", "true");
  p.expect("set_tab_muted true again", second_window, "set_tab_muted",
           [] { return R"({"tabId":"probe-tab","muted":true})"; }, std::string("null"));
  // Added after both muting commands, so only an observer that is still at work can mute it.
  p.expect("an audio element comes into the page", second_window, "eval_in_tab", [] {
    return Probe::eval_args("window.__audio = document.createElement('audio'); document.body.append(window.__audio);");
  }, std::string("null"));
  p.eval_until("still the same observer, and it muted the new element", second_window,
               "[window.__first === window.__ombrixMuteObserver, window.__audio.muted]", "[true,true]");
  p.expect("set_tab_muted false", second_window, "set_tab_muted",
           [] { return R"({"tabId":"probe-tab","muted":false})"; }, std::string("null"));
  // The in operator also finds a property whose value is undefined, so unmuting must delete the
  // property, not just empty it.
  p.eval_until("the observer is gone", second_window, "'__ombrixMuteObserver' in window", "false");

  // Form state and scroll, captured and restored over a reload.
  p.expect("navigate_tab to the form", second_window, "navigate_tab",
           [&p] { return R"({"tabId":"probe-tab","url":")" + p.base() + R"(form.html"})"; }, std::string("null"));
  p.eval_until("the form loads", second_window, "document.readyState === 'complete' && document.title", R"("Form")");
  // Fills fields that can be found by id, by name and only by position, ticks a box and scrolls,
  // so that each kind of key appears in the snapshot.
  p.expect("the user types", second_window, "eval_in_tab", [] {
    return Probe::eval_args(
        "document.getElementById('q').value = 'typed'; document.getElementsByName('n')[0].value = 'named';"
        " document.querySelectorAll('input')[4].value = 'third'; document.getElementById('pw').value = 'secret';"
        " document.getElementById('c').checked = true; window.scrollTo(0, 300);");
  }, std::string("null"));
  auto snapshot = std::make_shared<std::string>();
  auto capturing = std::make_shared<std::shared_ptr<Answer>>();
  p.add("capture_tab_state", [&p, second, snapshot, capturing] {
    if (!*capturing) *capturing = p.call(*second, "capture_tab_state", R"({"tabId":"probe-tab"})");
    auto answer = (*capturing)->get();
    if (!answer) return false;
    const base::Result<std::string>& got = *answer;
    // Keys are # with an id, @ with a name, and ~ with a position: ~4 is the field set through
    // index 4 above. The value typed into pw must not appear at all.
    const std::string want =
        R"({"forms":[{"key":"#q","value":"typed"},{"key":"@n","value":"named"},{"checked":true,"key":"#c"},)"
        R"({"key":"~4","value":"third"}],"scrollX":0,"scrollY":300})";
    p.check(got && *got == want, "captured " + (got ? *got : got.error()));
    // Kept as the exact JSON text, which restore_tab_state gets back unchanged after the reload.
    if (got) *snapshot = *got;
    return true;
  });
  p.expect("reload_tab", second_window, "reload_tab", [] { return R"({"tabId":"probe-tab"})"; }, std::string("null"));
  // The old page still holds "typed" and so answers false. The 0 can come only from the reloaded
  // page, with its form empty and its scroll at the top.
  p.eval_until("the reloaded form is empty", second_window,
               "document.readyState === 'complete' && document.getElementById('q').value === '' && window.scrollY", "0");
  p.expect("restore_tab_state", second_window, "restore_tab_state",
           [snapshot] { return R"({"tabId":"probe-tab","snapshot":)" + *snapshot + "}"; }, std::string("null"));
  // Each restored field must fire input and then change. The last pair has an empty name because
  // that field has neither id nor name.
  p.eval_until("the fields and the scroll are back, with input and change fired", second_window,
               "[document.getElementById('q').value, document.getElementsByName('n')[0].value,"
               " document.querySelectorAll('input')[4].value, document.getElementById('c').checked, window.scrollY,"
               " window.__events.join()]",
               R"(["typed","named","third",true,300,"input #q,change #q,input n,change n,input #c,change #c,input ,change "])");
  // null is a valid snapshot, and so is the string in the next step; neither may give an error.
  p.expect("restore_tab_state with null", second_window, "restore_tab_state",
           [] { return R"({"tabId":"probe-tab","snapshot":null})"; }, std::string("null"));
  p.expect("restore_tab_state with a string", second_window, "restore_tab_state",
           [] { return R"({"tabId":"probe-tab","snapshot":"x"})"; }, std::string("null"));
  // A string holds no form entries, so q keeps its text while the scroll returns to 0.
  p.eval_until("a string snapshot only scrolls to the corner", second_window,
               "[window.scrollY, document.getElementById('q').value]", R"([0,"typed"])");
  // Leaving the key out is not the same as null: the command is refused before it does anything.
  p.expect("restore_tab_state without the key", second_window, "restore_tab_state",
           [] { return R"({"tabId":"probe-tab"})"; }, base::fail("invalid args `snapshot` for command `restore_tab_state`: command restore_tab_state missing required key snapshot"));

  // Zoom: the 100-pixel block becomes 150 pixels on the screen.
  p.expect("navigate_tab to the block", second_window, "navigate_tab",
           [&p] { return R"({"tabId":"probe-tab","url":")" + p.base() + R"(block.html"})"; }, std::string("null"));
  p.eval_until("the block loads", second_window, "document.readyState === 'complete' && document.title", R"("Block")");
  // The answer is JSON, so the expected address needs quotes and escapes too.
  p.expect("get_tab_url", second_window, "get_tab_url", [] { return R"({"tabId":"probe-tab"})"; },
           base::json_string(p.base() + "block.html"));
  p.expect("set_tab_zoom 1.5", second_window, "set_tab_zoom", [] { return R"({"tabId":"probe-tab","factor":1.5})"; },
           std::string("null"));
  // The view is 800 wide from kRect, and 800 / 1.5 = 533.3, which the page reports as 533.
  p.eval_until("the page is zoomed", second_window, "window.innerWidth", "533");
  // The step runs on every tick while it waits for the file, so the shared flag keeps "zoomed" to
  // a single line.
  p.add("the screen is checked", [&p, printed = std::make_shared<bool>(false)] {
    if (!*printed) {
      std::printf("zoomed\n");
      *printed = true;
    }
    return std::filesystem::exists(p.done_file());
  }, 60s);
  p.expect("close_tab", second_window, "close_tab", [] { return R"({"tabId":"probe-tab"})"; }, std::string("null"));
  // Closing a tab that is already gone succeeds, whereas reloading it, as the next step does, is
  // an error.
  p.expect("close_tab again", second_window, "close_tab", [] { return R"({"tabId":"probe-tab"})"; },
           std::string("null"));
  p.expect("no tab is left to reload", second_window, "reload_tab", [] { return R"({"tabId":"probe-tab"})"; },
           base::fail("no webview probe-tab"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: ombrix-tab-window-probe BASE_URL DATA_DIR DONE_FILE\n");
    return 2;
  }
  std::optional<ui_assets::AppContext> context;
  // Builds the context on a stack of the size set aside for it. It is filled through the
  // reference, so it is ready once this call returns.
  base::run_with_stack(base::kContextBuilderStack,
                       [&] { context.emplace(ui_assets::build_app_context(ui_assets::ChromeAssets::embedded())); });
  auto platform = gtkhost::make_platform(*context, std::string(argv[2]) + "/webview");
  if (!platform) {
    std::fprintf(stderr, "probe: %s\n", platform.error().c_str());
    return 1;
  }
  // Refers to the platform and the context, which are declared earlier and so are destroyed after
  // it.
  app::AppState state(**platform, *context, app::LaunchOptions{argv[2], std::nullopt}, nullptr);
  // Comes before the probe sets its own invoke handler, so that nothing installed here can replace
  // the probe's filter.
  app::install_handlers(state);
  Probe probe(state, argv[1], argv[3]);
  (*platform)->set_invoke_handler([&probe](host::Invocation inv) { probe.on_chrome_invocation(std::move(inv)); });
  auto second = std::make_shared<std::string>();
  add_steps(probe, second);

  // Written by the main thread and read by the ticker, hence atomic.
  std::atomic<bool> ticking{true};
  host::Platform& ui = **platform;
  std::thread ticker;
  ui.run([&] {
    // Without a main window no step could run, so the failure is counted and the loop ends before
    // a ticker exists.
    if (auto r = app::create_main_window(state, "main"); !r) {
      std::printf("FAIL the main window: %s\n", r.error().c_str());
      ++probe.failures;
      ui.quit();
      return;
    }
    ticker = std::thread([&] {
      while (ticking) {
        // The ticker never touches the probe itself. It posts each tick to the UI thread, about
        // every 50 ms, and the steps run there.
        ui.post([&probe] { probe.tick(); });
        std::this_thread::sleep_for(50ms);
      }
    });
  });
  // The flag must be cleared before the join, or the ticker would never end. It has to end before
  // probe and platform are destroyed, since it uses both, and a std::thread destroyed while
  // joinable terminates the program. It is not joinable when the main window failed.
  ticking = false;
  if (ticker.joinable()) ticker.join();
  std::printf("%s\n", probe.failures == 0 ? "probe ok" : "probe failed");
  return probe.failures == 0 ? 0 : 1;
}
