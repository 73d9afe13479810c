/*
 * Runs the application against a fake host and judges it by what that host recorded: windows,
 * views, calls and emitted events. Most tests use the fixture, whose start() builds the state in a
 * folder of its own and whose call() sends a command as the main chrome and turns the later reply
 * into a return value. A test must call start() before call(), and must set first_run_screens
 * before start(). The profile path and the launch arguments are tested as plain functions, without
 * the fixture.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "base/json.h"
#include "engine_bridge/session_commands.h"
#include "host/fake_host.h"
#include "shell/fake_credential_store.h"
#include "shell/log.h"
#include "storage/storage.h"
#include "storage/window_size.h"

namespace {

// Members are destroyed in reverse order, so the state goes before the context and the fake host
// it was built on. Keep it declared after them.
struct AppFixture : ::testing::Test {
  std::filesystem::path dir;
  host::FakeHost fake;
  ui_assets::AppContext context = ui_assets::build_app_context(ui_assets::ChromeAssets::embedded());
  std::unique_ptr<app::AppState> state;
  bool first_run_screens = true;

  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders. The folder is still emptied first, because a process id can come round again.
    dir = std::filesystem::temp_directory_path() /
          ("ombrix-app-test-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // A failed ASSERT in here leaves only this helper; the test that called it goes on.
  void start(std::optional<std::string> url = std::nullopt) {
    app::LaunchOptions launch{dir.string(), std::move(url)};
    launch.first_run_screens = first_run_screens;
    state = std::make_unique<app::AppState>(
        fake, context, launch,
        std::make_shared<shell::FakeCredentialStore>(shell::FakeCredentialStore::Mode::Empty));
    app::install_handlers(*state);
    auto r = app::setup(*state);
    ASSERT_TRUE(r.has_value()) << r.error();
    // Without this wait a short test could reach the remove_all in TearDown while the engine
    // thread is still creating files in the folder.
    settle_engine(*state);
  }
  // The engine thread opens its site storage in the data directory before it
  // serves its first request: one answer means it is done with the folder.
  static void settle_engine(app::AppState& s) {
    auto record = engine_bridge::decode_batch_line(
        R"({"cmd":"engine_session_devtools_record","args":{"on":false,"clear":false}})");
    ASSERT_TRUE(record.has_value());
    ASSERT_EQ(engine_bridge::run_engine_command(*s.engine, *record), base::Result<std::string>("null"));
  }

  // Sends an invocation from the main chrome and waits for its answer.
  base::Result<std::string> call(std::string command, std::string payload) {
    // The reply may come from this thread, during drain(), or from a worker thread, so the answer
    // is only touched under the mutex.
    std::mutex m;
    std::condition_variable cv;
    std::optional<base::Result<std::string>> answer;
    fake.invoke(host::Invocation{std::move(command), std::move(payload), "chrome", "main",
                                 host::Reply([&](base::Result<std::string> r) {
                                   std::lock_guard lock(m);
                                   answer = std::move(r);
                                   cv.notify_all();
                                 })});
    // The tab and window commands run as tasks queued on the UI thread, here.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    std::unique_lock lock(m);
    while (!answer && std::chrono::steady_clock::now() < until) {
      // The lock must be open while the queue is drained: a task run there may reply on this same
      // thread, and the reply takes the same mutex, which is not recursive.
      lock.unlock();
      fake.drain();
      lock.lock();
      // A reply from another thread ends this wait early. The wait is kept to a millisecond
      // because a task newly queued for the UI thread runs only when the loop comes round to
      // drain() again.
      cv.wait_for(lock, std::chrono::milliseconds(1), [&] { return answer.has_value(); });
    }
    // A command that never answers becomes an ordinary error after the time limit, so the test
    // fails instead of hanging.
    if (!answer) return base::fail("no answer in time");
    return *answer;
  }
};

TEST_F(AppFixture, SetupOpensTheStoreAndTheMainWindowWithItsChrome) {
  start();
  ASSERT_TRUE(fake.has_window("main"));
  const auto& w = fake.windows.at("main").options;
  EXPECT_EQ(w.title, "Ombrix Browser");
  // The folder is new and holds no saved size, so the window opens at the default one.
  EXPECT_EQ(w.width, storage::kDefaultWindowSize.width);
  EXPECT_EQ(w.height, storage::kDefaultWindowSize.height);
  EXPECT_EQ(w.min_width, 1000);
  EXPECT_EQ(w.min_height, 680);
  const auto* chrome = fake.view("chrome");
  ASSERT_NE(chrome, nullptr);
  EXPECT_TRUE(chrome->options.chrome);
  EXPECT_EQ(chrome->options.url, "ombrix-app://chrome/");
  EXPECT_TRUE(std::filesystem::exists(dir / "browser.db"));
  // The last number is the size of the pixel data: 32 x 32 pixels at 4 bytes each make 4096, so
  // the icon was decoded to RGBA before it was set.
  EXPECT_NE(std::find(fake.calls.begin(), fake.calls.end(), "set_window_icon main 32x32 4096"), fake.calls.end());
  // An ordinary launch leaves the chrome's first-run screens to the chrome.
  EXPECT_EQ(chrome->options.user_script, "");
}

TEST_F(AppFixture, NoFirstRunTellsTheChromeBeforeItsScripts) {
  first_run_screens = false;
  start();
  const auto* chrome = fake.view("chrome");
  ASSERT_NE(chrome, nullptr);
  // The script is compared as a whole, so a change in its wording must be made here too.
  // Object.freeze keeps later scripts from changing the flag inside the object.
  EXPECT_EQ(chrome->options.user_script, "window.__ombrixLaunch = Object.freeze({firstRunScreens: false});");
}

// Each side is raised on its own: the saved width 900 is below the minimum of 1000 and becomes
// 1000, while the height 1500 is above 680 and stays.
TEST_F(AppFixture, MainWindowOpensAtTheSavedSizeRaisedToTheMinimum) {
  {
    start();
    storage::save_window_size(state->storage.get(), 900, 1500);
    // The first application has to let go of the store before a second one opens the same folder.
    state.reset();
  }
  host::FakeHost second;
  // Built by hand because start() is tied to the fixture's own fake host. No handlers are
  // installed, as no command is sent to this one; only the window options that setup chose are
  // read.
  app::AppState again(second, context, app::LaunchOptions{dir.string(), std::nullopt},
                      std::make_shared<shell::FakeCredentialStore>(shell::FakeCredentialStore::Mode::Empty));
  ASSERT_TRUE(app::setup(again).has_value());
  settle_engine(again);
  EXPECT_EQ(second.windows.at("main").options.width, 1000);
  EXPECT_EQ(second.windows.at("main").options.height, 1500);
}

TEST_F(AppFixture, ChromeReadyIsLoggedAndTheLaunchUrlFollowsOnce) {
  start("http://127.0.0.1:1/blue.html");
  // The capture is made after start(), so the records looked at below belong to the ready
  // announcement and what follows it.
  shell::LogCapture logs;
  EXPECT_TRUE(fake.emitted.empty()) << "nothing is sent before the chrome is ready";
  ASSERT_EQ(*call("plugin:event|emit", R"({"event":"chrome-ready","payload":null})"), "null");
  // The launch URL is held back until the chrome says it is ready, and is then sent as a JSON
  // string, which is why the expected payload carries its own quotes.
  ASSERT_EQ(fake.emitted.size(), 1u);
  EXPECT_EQ(fake.emitted[0].webview, "chrome");
  EXPECT_EQ(fake.emitted[0].event, "open-url");
  EXPECT_EQ(fake.emitted[0].payload, "\"http://127.0.0.1:1/blue.html\"");
  bool logged = false;
  for (const auto& r : logs.records())
    logged |= r.level == shell::LogLevel::Info && r.target == "browser_lib" && r.text == "chrome-ready main";
  EXPECT_TRUE(logged);
  // A reload of the chrome announces itself again; the URL is not opened twice.
  ASSERT_TRUE(call("plugin:event|emit", R"({"event":"chrome-ready"})").has_value());
  // The count still being 1 shows that the URL was used up by the first announcement.
  EXPECT_EQ(fake.emitted.size(), 1u);
}

TEST_F(AppFixture, TheChromeListensAndTitlesItsOwnWindow) {
  start();
  EXPECT_EQ(*call("plugin:event|listen", R"({"event":"tab-event"})"), "null");
  EXPECT_EQ(*call("plugin:event|unlisten", R"({"event":"tab-event"})"), "null");
  // A missing key is reported with the command named twice: once in the frame common to argument
  // errors and once in the reason after the colon.
  EXPECT_EQ(call("plugin:event|listen", "{}").error(), "invalid args `event` for command `plugin:event|listen`: command plugin:event|listen missing required key event");
  ASSERT_EQ(*call("plugin:window|set_title", R"({"value":"Alpha - Ombrix Browser"})"), "null");
  EXPECT_EQ(fake.windows.at("main").options.title, "Alpha - Ombrix Browser");
  // A value of the wrong type is refused before the window is touched, so the title set above must
  // still be there on the next line.
  EXPECT_EQ(call("plugin:window|set_title", R"({"value":7})").error().find("value") != std::string::npos, true);
  EXPECT_EQ(fake.windows.at("main").options.title, "Alpha - Ombrix Browser");
}

TEST(AppProfile, TheWebViewsKeepTheirProfileUnderTheDataDirectory) {
  EXPECT_EQ(app::webview_profile_dir(app::LaunchOptions{"/data/x", std::nullopt}), "/data/x/webview");
}

TEST_F(AppFixture, TabCommandsReachTheInvokingWindow) {
  start();
  constexpr std::string_view kPrivacy =
      R"("privacy":{"blockTrackers":true,"fingerprintResistance":true,"httpsOnly":false,"seed":1})";
  // The payload is joined from three pieces; the closing brace of the outer object is the last of
  // them, since the privacy part closes only its own.
  auto created = call("create_tab", std::string(R"({"tabId":"tab-1","url":"https://a.test/","rect":{"x":0,"y":82,"width":1280,"height":738},"visible":true,"incognito":false,)") +
                                        std::string(kPrivacy) + "}");
  ASSERT_TRUE(created.has_value()) << created.error();
  EXPECT_EQ(*created, "null");
  EXPECT_EQ(fake.view("tab-1")->window, "main");
  EXPECT_EQ(call("create_tab", R"({"tabId":"tab-2"})").error(), "invalid args `url` for command `create_tab`: command create_tab missing required key url");
  ASSERT_TRUE(call("layout_webviews", R"({"layouts":[]})").has_value());
  // A layout names the tabs to be shown, so an empty list hides tab-1 although it was created
  // visible.
  EXPECT_FALSE(fake.view("tab-1")->visible);
  ASSERT_TRUE(call("navigate_tab", R"({"tabId":"tab-1","url":"https://B.test"})").has_value());
  EXPECT_EQ(fake.view("tab-1")->uri, "https://b.test/");
  // The webview "chrome" does exist, but it is no tab, so a tab command answers as if there were
  // none of that name.
  EXPECT_EQ(call("navigate_tab", R"({"tabId":"chrome","url":"https://b.test"})").error(), "no webview chrome");
  EXPECT_EQ(call("no_such_command", "{}").error(), "Command no_such_command not found");
  EXPECT_FALSE(call("create_tab", "{not json").has_value());
}

TEST_F(AppFixture, StoreCommandsRunOnTheOpenStore) {
  start();
  ASSERT_EQ(*call("history_add", R"({"url":"http://127.0.0.1:1/a","title":"Alpha page","favicon":null})"), "null");
  // The query is in lower case and the stored title begins with a capital, so finding the row also
  // shows that the search ignores case.
  auto recent = call("history_recent", R"({"limit":300,"offset":0,"query":"alpha"})");
  ASSERT_TRUE(recent.has_value()) << recent.error();
  auto rows = base::parse_json(*recent);
  ASSERT_TRUE(rows.has_value() && rows->is_array());
  ASSERT_EQ(rows->array.size(), 1u);
  EXPECT_EQ(rows->array[0].find("title")->string, "Alpha page");
  auto stats = base::parse_json(*call("history_stats", "{}"));
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(stats->find("totalVisits")->number, 1);
  // A key that was never set is answered with null and not with an error.
  EXPECT_EQ(*call("setting_get", R"({"key":"news-feeds"})"), "null");
  // A store command's own argument error comes back as its rejection.
  EXPECT_EQ(call("history_recent", R"({"offset":0})").error(), "invalid args `limit` for command `history_recent`: command history_recent missing required key limit");
}

// The service commands answer from the blocking pool, their argument texts included.
TEST_F(AppFixture, ServiceCommandsAnswerThroughTheDispatcher) {
  start();
  // Empty input gives an empty list here: no tab is open, and no feed address is given to fetch.
  EXPECT_EQ(call("tab_memory", "{}"), base::Result<std::string>("[]"));
  EXPECT_EQ(call("fetch_feeds", R"({"urls":[]})"), base::Result<std::string>("[]"));
  EXPECT_EQ(call("fetch_feed", "{}").error(), "invalid args `url` for command `fetch_feed`: command fetch_feed missing required key url");
  // A feed that cannot be fetched is no rejection: the command succeeds and the reason stands in
  // the "error" field of its answer. A missing argument, as above, does reject.
  auto feed = base::parse_json(*call("fetch_feed", R"({"url":"file:///etc/hostname"})"));
  ASSERT_TRUE(feed.has_value());
  EXPECT_EQ(feed->find("source")->string, "");
  EXPECT_TRUE(feed->find("error")->string.starts_with("fetch failed: ")) << feed->find("error")->string;
  auto stats = base::parse_json(*call("memory_stats", "{}"));
  ASSERT_TRUE(stats.has_value());
  int browser_rows = 0;
  // Each comparison adds 0 or 1, so the sum is the number of rows of this kind. Exactly one is
  // expected, however many other processes are listed.
  for (const base::JsonValue& row : stats->find("processes")->array) browser_rows += row.find("kind")->string == "Browser UI";
  EXPECT_EQ(browser_rows, 1);
}

TEST_F(AppFixture, TabAndWindowCommandsAreRoutedWithTheirArgumentChecks) {
  start();
  auto opened = call("create_browser_window", "{}");
  ASSERT_TRUE(opened.has_value()) << opened.error();
  auto label = base::parse_json(*opened);
  ASSERT_TRUE(label && label->is_string() && label->string.starts_with("win-")) << *opened;
  const std::string second = label->string;
  EXPECT_TRUE(fake.has_window(second));
  EXPECT_TRUE(fake.view("chrome-" + second)->options.chrome);
  // This tab is made directly on the fake host, with no address. That is why get_tab_url below
  // fails to parse its URL, while the commands that only need a view succeed.
  host::WebViewOptions tab;
  tab.tab = true;
  ASSERT_TRUE(fake.create_webview("main", "tab-1", tab).has_value());
  struct Case {
    std::string_view command, args;
    base::Result<std::string> answer;
  };
  // The cases run in order on the same tab and build on each other. A key that is absent and a key
  // that is null differ: restore_tab_state refuses the first and accepts the second. Closing a tab
  // that does not exist succeeds, while going back in one is an error.
  for (const Case& c : {
           Case{"set_tab_muted", R"({"tabId":"tab-1","muted":"true"})", base::fail("invalid args `muted` for command `set_tab_muted`: expected boolean, found string")},
           Case{"set_tab_zoom", R"({"tabId":"tab-1","factor":"2"})", base::fail("invalid args `factor` for command `set_tab_zoom`: expected number, found string")},
           Case{"set_tab_zoom", R"({"tabId":"tab-1","factor":2})", std::string("null")},
           Case{"reload_tab", R"({"tabId":7})", base::fail("invalid args `tabId` for command `reload_tab`: expected string, found 7")},
           Case{"tab_go_back", R"({"tabId":""})", base::fail("no webview ")},
           Case{"get_tab_url", R"({"tabId":"tab-1"})", base::fail("invalid url: relative URL without a base")},
           Case{"eval_in_tab", R"({"tabId":"tab-1"})", base::fail("invalid args `js` for command `eval_in_tab`: command eval_in_tab missing required key js")},
           Case{"restore_tab_state", R"({"tabId":"tab-1"})", base::fail("invalid args `snapshot` for command `restore_tab_state`: command restore_tab_state missing required key snapshot")},
           Case{"restore_tab_state", R"({"tabId":"tab-1","snapshot":null})", std::string("null")},
           Case{"move_tab_webview", R"({"tabId":"tab-1","targetWindow":"win-0","meta":{}})", base::fail("no window win-0")},
           Case{"move_tab_webview", R"({"tabId":"tab-1","targetWindow":"main"})", base::fail("invalid args `meta` for command `move_tab_webview`: command move_tab_webview missing required key meta")},
           Case{"close_tab", R"({"tabId":"tab-9"})", std::string("null")},
       }) {
    EXPECT_EQ(call(std::string(c.command), std::string(c.args)), c.answer) << c.command << " " << c.args;
  }
  // Only the case with the number 2 may have changed the zoom; the one with the string "2" was
  // refused.
  EXPECT_EQ(fake.view("tab-1")->zoom, 2);
  // The move reaches the new window's chrome; the tab then answers there only.
  ASSERT_TRUE(call("move_tab_webview", R"({"tabId":"tab-1","targetWindow":")" + second + R"(","meta":null})"));
  EXPECT_EQ(fake.emitted.back().webview, "chrome-" + second);
  // Main no longer holds the tab, so its request answers "null" like any close of an unknown tab,
  // and the view stays in the other window.
  EXPECT_EQ(call("close_tab", R"({"tabId":"tab-1"})"), base::Result<std::string>("null"));
  EXPECT_NE(fake.view("tab-1"), nullptr) << "closed from a window it is no longer in";
}

TEST_F(AppFixture, EnginePaintAnswersWithAFrameFromAnotherThread) {
  start();
  auto frame = call("engine_paint", R"({"html":"<body style='margin:0;background:#f00'>","css":"","width":64})");
  ASSERT_TRUE(frame.has_value()) << frame.error();
  auto json = base::parse_json(*frame);
  ASSERT_TRUE(json.has_value());
  EXPECT_EQ(json->find("width")->number, 64);
  EXPECT_EQ(json->find("engine")->string, "Ombrix");
  EXPECT_FALSE(json->find("pngBase64")->string.empty());
  // A width must fit an unsigned 32-bit number, so -1 is refused as an argument. The next call has
  // a good width and fails for its missing css.
  EXPECT_FALSE(call("engine_paint", R"({"html":"x","css":"","width":-1})").has_value());
  EXPECT_FALSE(call("engine_paint", R"({"html":"x","width":10})").has_value());
}

TEST_F(AppFixture, EngineSessionCommandsReachTheEngineThread) {
  start();
  // This has to come before the load below: the error is the one for a session that has no page
  // yet.
  EXPECT_EQ(call("engine_session_pump", "{}").error(), "no interactive page loaded");
  auto frame = call("engine_session_load", R"({"html":"<p>x</p>","css":"","width":0})");
  ASSERT_TRUE(frame.has_value()) << frame.error();
  // A width of 0 is accepted and raised to 1, so the frame is never empty in that direction.
  EXPECT_EQ(base::parse_json(*frame)->find("width")->number, 1);
  // The result comes back as text, so 6*7 is the JSON string "42" and not a number.
  EXPECT_EQ(call("engine_session_console_eval", R"({"source":"6*7"})"), base::Result<std::string>(R"("42")"));
  // A whole number written with a fraction is refused as well, and the message repeats it as it
  // was sent, "5.0" and not "5".
  EXPECT_EQ(call("engine_session_resize", R"({"width":5.0,"height":1})").error(),
            "invalid args `width` for command `engine_session_resize`: expected u32, found 5.0");
  EXPECT_EQ(call("engine_session_fly", "{}").error(), "Command engine_session_fly not found");
  // The answer is a JSON string that itself holds JSON, hence the escaped quotes: a caller has to
  // parse it twice.
  EXPECT_EQ(call("engine_session_debugger_step_state", "{}"),
            base::Result<std::string>(R"("{\"parked\":false,\"line\":0,\"paused\":null}")"));
}

TEST_F(AppFixture, ClosingTheLastWindowEndsTheLoop) {
  start();
  EXPECT_FALSE(fake.quit_called());
  // Destroying the window leads to the Destroyed event. With no window label left, its handler
  // asks the platform to quit.
  ASSERT_TRUE(fake.destroy_window("main").has_value());
  EXPECT_TRUE(fake.quit_called());
}

TEST_F(AppFixture, AMenuKeyOfAWindowReachesThatWindowsChrome) {
  start();
  // Counts the focus calls made so far instead of looking at the present focus, so each step below
  // is judged by whether the number grew.
  const auto focused = [&] { return std::count(fake.calls.begin(), fake.calls.end(), "focus_webview chrome"); };
  EXPECT_EQ(focused(), 1) << "the window opens with the keyboard on the chrome";
  fake.send_window_event(host::WindowEvent{"main", host::WindowEventKind::MenuAction, 0, 0, "reload"});
  EXPECT_EQ(focused(), 1) << "reloading leaves the focus where it is";
  // Drops the event that "reload" sent, so that the single one expected next can only come from
  // "new-tab".
  fake.emitted.clear();
  fake.send_window_event(host::WindowEvent{"main", host::WindowEventKind::MenuAction, 0, 0, "new-tab"});
  ASSERT_EQ(fake.emitted.size(), 1u);
  EXPECT_EQ(fake.emitted[0].webview, "chrome");
  EXPECT_EQ(fake.emitted[0].event, "menu-action");
  EXPECT_EQ(fake.emitted[0].payload, "\"new-tab\"");
  EXPECT_EQ(focused(), 2);
}

TEST(LaunchArgs, DataDirAndOneUrl) {
  auto o = app::parse_launch_args({"--data-dir", "/tmp/x", "https://a.test/"});
  ASSERT_TRUE(o.has_value());
  EXPECT_EQ(o->data_dir, "/tmp/x");
  EXPECT_EQ(o->url, "https://a.test/");
  // The three refusals are an option without its value, a second URL, and an option that is not
  // known. No arguments at all is valid and leaves the URL unset.
  EXPECT_FALSE(app::parse_launch_args({"--data-dir"}).has_value());
  EXPECT_FALSE(app::parse_launch_args({"a", "b"}).has_value());
  EXPECT_FALSE(app::parse_launch_args({"--bogus"}).has_value());
  EXPECT_FALSE(app::parse_launch_args({}).value().url.has_value());
  EXPECT_TRUE(app::parse_launch_args({}).value().first_run_screens);
  auto quiet = app::parse_launch_args({"--no-first-run", "https://a.test/"});
  ASSERT_TRUE(quiet.has_value());
  EXPECT_FALSE(quiet->first_run_screens);
  EXPECT_EQ(quiet->url, "https://a.test/");
}

// Replay and save name only a path a dialog answered to this window, ending
// in ".omcap"; anything else is refused before the file is touched.
TEST_F(AppFixture, CapsuleFileCommandsTakeOnlyDialogChosenOmcapPaths) {
  start();
  const std::string chosen = (dir / "a.omcap").string();
  const std::string other = (dir / "b.omcap").string();
  const std::string text = (dir / "notes.txt").string();
  // "QUJD" is base64 for the three bytes "ABC", which is the file size checked further down.
  auto save = [&](const std::string& path) {
    return call("capsule_save", R"({"path":")" + path + R"(","capsuleB64":"QUJD"})");
  };
  EXPECT_EQ(save(chosen).error(), "path not chosen in a dialog");
  // Queues the answer for the next dialog. Only once the dialog command has returned this path may
  // the window name it in a save.
  fake.desktop_fakes.chosen_files.push_back({chosen});
  EXPECT_EQ(*call("plugin:dialog|save", R"({"options":{"defaultPath":"a.omcap"}})"), base::json_string(chosen));
  fake.desktop_fakes.chosen_files.push_back({text});
  EXPECT_EQ(*call("plugin:dialog|open", R"({"options":{"multiple":false}})"), base::json_string(text));
  EXPECT_EQ(save(chosen), base::Result<std::string>("null"));
  EXPECT_EQ(std::filesystem::file_size(chosen), 3u);
  // The permission covers the one path the dialog gave, not its folder: b.omcap lies beside the
  // chosen file and is still refused.
  EXPECT_EQ(save(other).error(), "path not chosen in a dialog");
  EXPECT_EQ(save(text).error(), "path not chosen in a dialog") << "a dialog's path, but not a capsule's";
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_FALSE(std::filesystem::exists(text));
  // "QUI" is three characters long and lacks its padding, so a permitted path does not help and
  // decoding fails.
  EXPECT_EQ(call("capsule_save", R"({"path":")" + chosen + R"(","capsuleB64":"QUI"})").error(),
            "capsule payload was not valid base64");
  EXPECT_EQ(call("capsule_replay_file", R"({"path":")" + other + R"("})").error(), "path not chosen in a dialog");
  // The path passes the check this time, and the replay fails on the content instead: the file
  // holds just the three bytes saved above.
  EXPECT_EQ(call("capsule_replay_file", R"({"path":")" + chosen + R"("})").error(), "capsule truncated");
  EXPECT_EQ(call("capsule_save", R"({"capsuleB64":"QUJD"})").error(),
            "invalid args `path` for command `capsule_save`: command capsule_save missing required key path");
}

}  // namespace
