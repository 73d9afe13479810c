// The tray, menu, second-launch, Escape and window-event handlers and the
// framework commands, against the platform's fakes.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>

#include "app/app.h"
#include "app/app_menu.h"
#include "app/window_commands.h"
#include "app/window_events.h"
#include "host/fake_host.h"
#include "media/png.h"
#include "shell/clock.h"
#include "shell/fake_credential_store.h"
#include "shell/log.h"
#include "storage/sessions.h"
#include "storage/settings.h"
#include "storage/storage.h"
#include "ui_assets/accent_icons.h"
#include "ui_assets/permissions.h"

namespace {

// Gives each test a fresh fake platform with the application's handlers installed and one open
// window, "main". Tests drive it from both ends, through call() as a page would and through the
// fake's events as the desktop would, then read the fake's records of calls and emitted events.
// The state is declared last, so it is destroyed before the fake and the context it was built
// from.
struct Desk : ::testing::Test {
  host::FakeHost fake;
  ui_assets::AppContext context = ui_assets::build_app_context(ui_assets::ChromeAssets::embedded());
  std::unique_ptr<app::AppState> state;

  void SetUp() override {
    state = std::make_unique<app::AppState>(
        fake, context, app::LaunchOptions{},
        std::make_shared<shell::FakeCredentialStore>(shell::FakeCredentialStore::Mode::Empty));
    // The handlers go in before the first window opens, so events from "main" onwards find them in
    // place.
    app::install_handlers(*state);
    open_window("main", 1280, 800);
  }

  // Opens a window with its chrome web view. The labels matter to what follows: main's view is
  // plain "chrome" and another window's has the window label added, so "win-2" gets
  // "chrome-win-2". A failed ASSERT here leaves only this helper, not the test that called it.
  void open_window(const std::string& label, double w, double h) {
    host::WindowOptions o;
    o.width = w;
    o.height = h;
    ASSERT_TRUE(fake.create_window(label, o));
    host::WebViewOptions chrome;
    chrome.url = "ombrix-app://chrome/";
    chrome.chrome = true;
    ASSERT_TRUE(fake.create_webview(label, label == "main" ? "chrome" : "chrome-" + label, chrome));
  }

  // Opens an unkeyed in-memory database, so each test that calls this starts with no settings or
  // sessions. Tests that look at saved sizes or sessions need it first.
  void with_store() {
    auto db = storage::Storage::open_unkeyed(":memory:");
    ASSERT_TRUE(db) << db.error();
    state->storage = std::move(*db);
  }

  // A size never saved and a failed read both give nullopt. The storage is dereferenced, so
  // with_store must have run.
  std::optional<std::string> saved_size() {
    auto v = storage::setting_get(*state->storage, "window_size");
    return v ? *v : std::nullopt;
  }

  // An invocation from `webview` in `window`, answered at once by the fakes.
  base::Result<std::string> call(std::string command, std::string payload, std::string webview = "chrome",
                                 std::string window = "main") {
    // The reply writes into this local by reference, so call() suits commands that answer by the
    // end of drain. If none came, the optional is still empty and the caller gets the error "no
    // answer" instead of a stale value.
    std::optional<base::Result<std::string>> answer;
    fake.invoke(host::Invocation{std::move(command), std::move(payload), std::move(webview), std::move(window),
                                 host::Reply([&](base::Result<std::string> r) { answer = std::move(r); })});
    fake.drain();
    if (!answer) return base::fail("no answer");
    return *answer;
  }

  // Compares whole lines, arguments included: "show_window win-2" is not counted for
  // "show_window".
  size_t count_calls(std::string_view line) const { return std::ranges::count(fake.calls, std::string(line)); }

  // Returns copies in the order they were sent, so a test can clear fake.emitted and still read an
  // earlier result.
  std::vector<host::FakeHost::Emitted> emitted(std::string_view event) const {
    std::vector<host::FakeHost::Emitted> out;
    for (const auto& e : fake.emitted)
      if (e.event == event) out.push_back(e);
    return out;
  }
};

TEST_F(Desk, NestedEscapeCapturesGrabOnceAndReleaseOnTheLastRelease) {
  // The registers and unregisters columns are running totals, as the recorded calls are not
  // cleared between rows; count is the nesting depth after the step.
  struct Step {
    bool active;
    size_t registers, unregisters;
    int32_t count;
  };
  // true, true, false, false: grab, nothing, nothing, release; one more false
  // asks for a release again (its error dropped) and leaves the count at 0.
  const Step steps[] = {{true, 1, 0, 1}, {true, 1, 0, 2}, {false, 1, 0, 1}, {false, 1, 1, 0}, {false, 1, 2, 0}};
  for (const Step& s : steps) {
    ASSERT_EQ(*call("escape_capture", s.active ? R"({"active":true})" : R"({"active":false})"), "null");
    EXPECT_EQ(count_calls("register_shortcut Escape"), s.registers);
    EXPECT_EQ(count_calls("unregister_shortcut Escape"), s.unregisters);
    EXPECT_EQ(state->escape_captures.load(), s.count);
  }
  EXPECT_TRUE(fake.desktop_fakes.shortcuts.empty());
  // A missing argument is an error the page sees, unlike a grab that the desktop refuses.
  EXPECT_EQ(call("escape_capture", "{}").error(), "invalid args `active` for command `escape_capture`: command escape_capture missing required key active");
  // A failed grab is dropped: the command still answers null.
  fake.desktop_fakes.fail_next("register_shortcut", "grab refused");
  EXPECT_EQ(*call("escape_capture", R"({"active":true})"), "null");
}

TEST_F(Desk, TheEscapeShortcutGoesToEveryChromeAsOmbrixEscape) {
  open_window("win-2", 1000, 700);
  // No capture was asked for in this test: the listener is already there from install_handlers,
  // and escape_capture only decides whether the key is grabbed.
  fake.desktop_fakes.press_shortcut("Escape");
  auto sent = emitted("ombrix:escape");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].webview, "chrome");
  EXPECT_EQ(sent[1].webview, "chrome-win-2");
  EXPECT_EQ(sent[0].payload, "null");
}

TEST_F(Desk, ChromeReadyReachesTheOtherWindowsNamingTheWindowThatSentIt) {
  open_window("win-2", 1000, 700);
  open_window("win-3", 1000, 700);
  // The page's own payload names another window; the shell names the sender.
  ASSERT_EQ(*call("plugin:event|emit", R"({"event":"chrome-ready","payload":{"window":"main"}})", "chrome-win-3", "win-3"),
            "null");
  auto sent = emitted("chrome-ready");
  // Three windows are open and two are told: the sender, win-3, does not hear its own event.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].webview, "chrome");
  EXPECT_EQ(sent[1].webview, "chrome-win-2");
  EXPECT_EQ(sent[0].payload, R"({"window":"win-3"})");
}

TEST_F(Desk, ASecondLaunchBringsTheWindowForwardAndSendsItsFirstWebAddress) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> sent;
  };
  const Case cases[] = {
      {{"ombrix", "--flag", "http://127.0.0.1:1/a", "https://b.example/"}, "\"http://127.0.0.1:1/a\""},
      {{"ombrix", "--data-dir", "/tmp/d"}, std::nullopt},
      {{"ombrix", "http"}, "\"http\""},
      {{"ombrix", "HTTP://upper.example/"}, std::nullopt},
      {{"http://the-program-path/"}, std::nullopt},
  };
  for (const Case& c : cases) {
    // Both records are cleared and the window hidden again for each row, so that a pass cannot
    // come from the row before.
    fake.emitted.clear();
    fake.calls.clear();
    fake.windows.at("main").visible = false;
    app::on_second_instance(*state, host::SecondLaunch{c.args, "/"});
    // The window comes forward whether or not an address was found.
    EXPECT_TRUE(fake.windows.at("main").visible);
    EXPECT_EQ(count_calls("present_window main"), 1u);
    auto sent = emitted("open-url");
    if (!c.sent) {
      EXPECT_TRUE(sent.empty()) << c.args.back();
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.args.back();
    EXPECT_EQ(sent[0].webview, "chrome");
    // The payload is JSON, so the expected text has its own quotes.
    EXPECT_EQ(sent[0].payload, *c.sent);
  }
}

TEST_F(Desk, TrayAndWindowCommandsHideAndBringBackTheWindows) {
  ASSERT_TRUE(app::create_tray(*state));
  const auto& tray = fake.desktop_fakes.trays.at("main");
  EXPECT_EQ(tray.options.tooltip, "Ombrix Browser");
  ASSERT_EQ(tray.options.menu.size(), 3u);
  EXPECT_EQ(tray.options.menu[0].label, "Show Ombrix Browser");
  EXPECT_EQ(tray.options.menu[1].id, "new-tab");
  EXPECT_EQ(tray.options.menu[2].id, "quit");
  EXPECT_EQ(tray.options.width, 256u);

  open_window("win-2", 1000, 700);
  ASSERT_EQ(*call("hide_to_tray", "{}", "chrome-win-2", "win-2"), "null");
  EXPECT_FALSE(fake.windows.at("win-2").visible);
  EXPECT_TRUE(fake.windows.at("main").visible) << "only the invoking window hides";
  ASSERT_EQ(*call("hide_to_tray", "{}"), "null");
  EXPECT_FALSE(fake.windows.at("main").visible);

  // A single click leaves the window hidden; only the double click brings it back.
  fake.desktop_fakes.tray_icon_event(host::TrayIconEvent::Click);
  EXPECT_FALSE(fake.windows.at("main").visible);
  fake.desktop_fakes.tray_icon_event(host::TrayIconEvent::DoubleClick);
  EXPECT_TRUE(fake.windows.at("main").visible);

  ASSERT_EQ(*call("hide_to_tray", "{}"), "null");
  // The window was hidden just above, so this shows that the item both brings it forward and sends
  // the event, once.
  fake.desktop_fakes.click_tray_item("new-tab");
  EXPECT_TRUE(fake.windows.at("main").visible);
  ASSERT_EQ(emitted("new-tab").size(), 1u);
  // An id that no item has is ignored; in particular it does not fall through to quit.
  fake.desktop_fakes.click_tray_item("nothing");
  EXPECT_FALSE(fake.quit_called());
  fake.desktop_fakes.click_tray_item("quit");
  EXPECT_TRUE(fake.quit_called());

  // Without "main", the first window left comes forward; none at all is no failure.
  ASSERT_TRUE(fake.destroy_window("main"));
  fake.calls.clear();
  ASSERT_EQ(*call("show_from_tray", "{}", "chrome-win-2", "win-2"), "null");
  EXPECT_TRUE(fake.windows.at("win-2").visible);
  // The whole list is compared, which fixes the order: show, then un-minimise, then present.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"show_window win-2", "unminimize_window win-2",
                                                  "present_window win-2"}));
  // A step that fails part way is reported to the page with the platform's own text.
  fake.fail_next("unminimize_window", "cannot un-minimise");
  EXPECT_EQ(call("show_from_tray", "{}", "chrome-win-2", "win-2").error(), "cannot un-minimise");
  ASSERT_TRUE(fake.destroy_window("win-2"));
  EXPECT_TRUE(app::show_main_window(*state));
}

TEST_F(Desk, AccentIconsAreDistinct256PixelPngsAndTheDefaultDarkOneIsTheTrays) {
  auto rows = ui_assets::accent_icons();
  // Five named accents and, last, a row with an empty name. That last row is the fallback, so its
  // place at index 5 matters to the lookups below.
  ASSERT_EQ(rows.size(), 6u);
  const char* names[] = {"sky", "rose", "amber", "violet", "emerald", ""};
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].accent, names[i]);
    for (auto png : {rows[i].light, rows[i].dark}) {
      auto image = media::decode_png(png);
      ASSERT_TRUE(image) << image.error();
      EXPECT_EQ(image->width, 256u);
      EXPECT_EQ(image->height, 256u);
    }
    // Compares addresses, not pixels: the light and dark icons must be separate data.
    EXPECT_NE(rows[i].light.data(), rows[i].dark.data());
  }
  // Equal addresses show that the lookup hands out the table's own bytes. An unknown name gives
  // the fallback row in the shade asked for, so "indigo" in dark is the tray's icon.
  EXPECT_EQ(ui_assets::accent_icon_png("emerald", true).data(), rows[4].dark.data());
  EXPECT_EQ(ui_assets::accent_icon_png("Sky", false).data(), rows[5].light.data()) << "names compare exactly";
  EXPECT_EQ(ui_assets::accent_icon_png("indigo", true).data(), ui_assets::tray_icon_png().data());
}

TEST_F(Desk, SetAccentIconRecoloursTheInvokingWindowAndTheTray) {
  ASSERT_EQ(*call("set_accent_icon", R"({"accent":"emerald","dark":true})"), "null");
  // The last number is the size of the decoded pixels: 256 x 256 x 4 bytes = 262144.
  EXPECT_EQ(count_calls("set_window_icon main 256x256 262144"), 1u);
  EXPECT_EQ(count_calls("set_tray_icon main 256x256 262144"), 0u) << "no tray yet: nothing to recolour";
  ASSERT_TRUE(app::create_tray(*state));
  open_window("win-2", 1000, 700);
  fake.calls.clear();
  ASSERT_EQ(*call("set_accent_icon", R"({"accent":"rose","dark":false})", "chrome-win-2", "win-2"), "null");
  // The window that asked changes, and so does the one tray icon that all windows share; "main"
  // keeps its own icon.
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"set_window_icon win-2 256x256 262144",
                                                  "set_tray_icon main 256x256 262144"}));
  fake.fail_next("set_window_icon", "no icon");
  EXPECT_EQ(call("set_accent_icon", R"({"accent":"rose","dark":false})").error(), "no icon");
  EXPECT_EQ(call("set_accent_icon", R"({"accent":"rose"})").error(), "invalid args `dark` for command `set_accent_icon`: command set_accent_icon missing required key dark");
}

TEST_F(Desk, TheMenuHasSevenSubmenusInOrderWithTheirAccelerators) {
  const auto& menu = app::app_menu();
  std::vector<std::string> titles;
  for (const auto& sub : menu) titles.push_back(sub.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"Ombrix Browser", "File", "Edit", "View", "History", "Bookmarks",
                                              "Window"}));
  std::vector<size_t> sizes;
  for (const auto& sub : menu) sizes.push_back(sub.entries.size());
  // The counts take in the platform's predefined entries too: File has 10, and the last of them,
  // index 9, is Close Window.
  EXPECT_EQ(sizes, (std::vector<size_t>{5, 10, 10, 13, 4, 6, 2}));
  // A sample is found by position, so inserting an entry above one moves its index: {4, 3} is the
  // fourth entry of History. An empty accelerator means the item has no key.
  struct Own {
    size_t sub, index;
    const char* id;
    const char* label;
    const char* accelerator;
  };
  const Own samples[] = {
      {0, 2, "mb-settings", "Settings\u2026", "CmdOrCtrl+,"},
      {1, 6, "mb-reopen-tab", "Reopen Closed Tab", "CmdOrCtrl+Shift+T"},
      {2, 9, "mb-location", "Open Location\u2026", "CmdOrCtrl+L"},
      {3, 7, "mb-next-tab", "Next Tab", "Ctrl+Tab"},
      {3, 12, "mb-vertical-tabs", "Toggle Vertical Tabs", "CmdOrCtrl+Shift+B"},
      {4, 3, "mb-history", "Show All History", "CmdOrCtrl+Y"},
      {5, 4, "mb-memory", "Memory", ""},
      {5, 5, "mb-research", "Research", ""},
  };
  for (const Own& o : samples) {
    const host::MenuEntry& e = menu[o.sub].entries[o.index];
    EXPECT_EQ(e.kind, host::MenuEntry::Kind::Own) << o.id;
    EXPECT_EQ(e.id, o.id);
    EXPECT_EQ(e.label, o.label);
    EXPECT_EQ(e.accelerator, o.accelerator);
  }
  // Predefined entries are matched by their kind, because the platform carries them out itself and
  // they send no "mb-" id.
  EXPECT_EQ(menu[1].entries[9].predefined, host::PredefinedItem::CloseWindow);
  EXPECT_EQ(menu[1].entries[9].label, "Close Window");
  EXPECT_EQ(menu[2].entries[1].predefined, host::PredefinedItem::Redo) << "Redo keeps its own key beside history's";
  EXPECT_EQ(menu[6].entries[0].predefined, host::PredefinedItem::Minimize);
}

TEST_F(Desk, MenuItemsSendTheirActionAndAnUnparsableAcceleratorCostsOnlyItself) {
  // Set before the menu is built, as the accelerators are parsed while building. The log capture
  // must be in place by then as well.
  fake.desktop_fakes.unparsable_accelerators = {"CmdOrCtrl+["};
  shell::LogCapture logs;
  ASSERT_TRUE(app::build_app_menu(*state));
  EXPECT_EQ(logs.count("menu item mb-back shown without its accelerator: cannot parse accelerator CmdOrCtrl+["), 1u);
  ASSERT_TRUE(fake.desktop_fakes.app_menu_set);
  const host::MenuEntry& back = fake.desktop_fakes.app_menu[4].entries[0];
  EXPECT_EQ(back.id, "mb-back");
  EXPECT_EQ(back.accelerator, "") << "the item stays, without its key";
  // The entry next to it keeps its key, so one bad accelerator does not spoil the rest.
  EXPECT_EQ(fake.desktop_fakes.app_menu[4].entries[1].accelerator, "CmdOrCtrl+]");

  open_window("win-2", 1000, 700);
  struct Case {
    const char* id;
    const char* window;
    std::optional<std::string> payload;
    const char* to;
  };
  // Only ids that start with "mb-" are actions, and the payload is what follows: "mb-reopen-tab"
  // sends "reopen-tab" and "mb-" alone sends an empty string. "mb" lacks the dash and is ignored,
  // as is "show". The event goes to the chrome of the window the item was chosen in, not to all.
  const Case cases[] = {
      {"mb-reopen-tab", "main", "\"reopen-tab\"", "chrome"},
      {"mb-", "main", "\"\"", "chrome"},
      {"mb", "main", std::nullopt, ""},
      {"show", "main", std::nullopt, ""},
      {"mb-history", "win-2", "\"history\"", "chrome-win-2"},
  };
  for (const Case& c : cases) {
    fake.emitted.clear();
    fake.desktop_fakes.choose_menu_item(c.id, c.window);
    auto sent = emitted("menu-action");
    if (!c.payload) {
      EXPECT_TRUE(sent.empty()) << c.id;
      continue;
    }
    ASSERT_EQ(sent.size(), 1u) << c.id;
    EXPECT_EQ(sent[0].payload, *c.payload);
    EXPECT_EQ(sent[0].webview, c.to);
  }
}

TEST_F(Desk, AMenuThatCannotBeSetIsLeftOutWithAWarning) {
  fake.desktop_fakes.fail_next("set_app_menu", "no menu bar");
  // The platform's error is handed back unchanged, so the caller can tell why there is no menu.
  auto r = app::build_app_menu(*state);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "no menu bar");
  fake.desktop_fakes.choose_menu_item("mb-reload", "main");
  EXPECT_TRUE(emitted("menu-action").empty()) << "no listener without a menu";
}

TEST_F(Desk, ResizesAreSavedAtMostOnceIn400MsOverAllWindowsAndACloseAlways) {
  with_store();
  open_window("win-2", 1000, 700);
  const int64_t t0 = 1'700'000'000'000;
  shell::FixedClock clock(t0);
  // The time is an offset in milliseconds from t0, and stored is the setting expected after the
  // step, whether or not that step wrote it. For example, 400 is saved because it is 400 ms after
  // the save at 0, while 600 is only 200 ms after that one.
  struct Step {
    int64_t at;
    const char* window;
    host::WindowEventKind kind;
    double w, h;
    const char* stored;
  };
  using K = host::WindowEventKind;
  const Step steps[] = {
      {0, "main", K::Resized, 1300, 850, "1300x850"},        // the first is saved
      {399, "main", K::Resized, 1310, 850, "1300x850"},      // inside the window
      {400, "main", K::Resized, 1320, 850, "1320x850"},      // just out of it
      {600, "win-2", K::Resized, 1100, 750, "1320x850"},     // shared by every window
      {700, "win-2", K::CloseRequested, 1000, 700, "1000x700"},  // a close always saves
      {800, "main", K::Resized, 150, 900, "1000x700"},       // too small a size writes nothing
      {-60'000, "main", K::Resized, 1400, 900, "1000x700"},  // a clock set back waits
      {1200, "main", K::Resized, 1400, 900, "1400x900"},
      {1700, "gpu-view", K::Resized, 1024, 768, "1400x900"},  // the GPU view is no browser window
      {1800, "gpu-view", K::CloseRequested, 1024, 768, "1400x900"},
  };
  for (const Step& s : steps) {
    // The clock is set before the event is sent, since the handler decides from the time it reads
    // then. A time before the last save gives a negative gap, which is under 400 and so writes
    // nothing.
    clock.set(t0 + s.at);
    fake.send_window_event(host::WindowEvent{s.window, s.kind, s.w, s.h, {}});
    EXPECT_EQ(saved_size(), s.stored) << "at " << s.at;
  }
  // Physical pixels over the scale factor.
  fake.scale = 1.5;
  // 5000 is far past the last save at 1200, so the interval does not hold this one back. 1920 /
  // 1.5 = 1280 and 1200 / 1.5 = 800.
  clock.set(t0 + 5000);
  fake.send_window_event(host::WindowEvent{"main", K::Resized, 1920, 1200, {}});
  EXPECT_EQ(saved_size(), "1280x800");
}

TEST_F(Desk, ClosingMainAsksItsChromeOnceReadyAndAnotherWindowForgetsItsSession) {
  with_store();
  open_window("win-2", 1000, 700);
  // Gives win-2 a saved session, so that the check for its removal further down has something to
  // remove.
  ASSERT_TRUE(storage::session_save(*state->storage, "win-2", R"({"tabs":[1]})"));
  ASSERT_EQ(*call("plugin:event|emit", R"({"event":"chrome-ready"})"), "null");
  // Closing is held only once the chrome has said it is ready and can answer. Before that, a held
  // close would wait for a page that is not listening. Only main is held.
  EXPECT_TRUE(fake.windows.at("main").hold_close);
  EXPECT_FALSE(fake.windows.at("win-2").hold_close);

  fake.send_window_event(host::WindowEvent{"main", host::WindowEventKind::CloseRequested, 0, 0, {}});
  auto asked = emitted("close-requested");
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].webview, "chrome");
  // The close event carried 0 by 0, so this size was read from the window itself.
  EXPECT_EQ(saved_size(), "1280x800");

  fake.send_window_event(host::WindowEvent{"win-2", host::WindowEventKind::CloseRequested, 0, 0, {}});
  // The count is still the one from main: win-2 closes without its chrome being asked.
  EXPECT_EQ(emitted("close-requested").size(), 1u);
  EXPECT_EQ(storage::session_bootstrap(*state->storage)->orphan_count, 0) << "win-2's session is gone";

  // The chrome's own close goes the same way: held for main, at once for others.
  ASSERT_EQ(*call("plugin:window|close", "{}"), "null");
  EXPECT_TRUE(fake.has_window("main"));
  // One request from the event above and one from this command; the window stays open until its
  // chrome decides.
  EXPECT_EQ(emitted("close-requested").size(), 2u);
  ASSERT_EQ(*call("plugin:window|close", "{}", "chrome-win-2", "win-2"), "null");
  EXPECT_FALSE(fake.has_window("win-2"));
  // Destroy is the way past the hold: main goes at once, with no further question.
  ASSERT_EQ(*call("plugin:window|destroy", "{}"), "null");
  EXPECT_TRUE(fake.quit_called()) << "the last window gone ends the loop";
}

TEST_F(Desk, QuitFromTheMenuSavesTheWindowSizeFirst) {
  with_store();
  ASSERT_TRUE(app::build_app_menu(*state));
  // The size is changed without a resize event, so the saved value can only have been read from
  // the window while quitting.
  fake.windows.at("main").options.width = 1400;
  fake.windows.at("main").options.height = 900;
  fake.desktop_fakes.choose_quit("main");
  EXPECT_EQ(saved_size(), "1400x900");
  EXPECT_TRUE(fake.quit_called());
}

TEST_F(Desk, EveryAllowedPluginCommandRunsAndOthersGetTheAclText) {
  fake.desktop_fakes.downloads_dir = "/nonexistent-downloads";
  for (std::string_view key : ui_assets::allowed_plugin_commands()) {
    // These three end the window or the application, which the keys after them in the loop still
    // need.
    if (key == "plugin:window|destroy" || key == "plugin:window|close" || key == "plugin:process|exit") continue;
    // The updater's keys answer later, from the blocking pool, as service
    // commands (ServiceRoutes.UpdaterAgainstTheService drives them).
    if (key.starts_with("plugin:updater|")) continue;
    // Many commands fail on empty arguments, and that is accepted. The loop shows only that the
    // refusal text does not come back for an allowed command.
    auto r = call(std::string(key), "{}");
    if (!r) {
      EXPECT_NE(r.error(), ui_assets::acl_refusal(key)) << key;
    }
  }
  EXPECT_EQ(ui_assets::allowed_plugin_commands().size(), 118u) << "the framework's 117 and open_path";
  const char* refused[] = {"plugin:window|set_size",       "plugin:window|create",    "plugin:window|maximize",
                           "plugin:window|set_decorations", "plugin:log|log",          "plugin:global-shortcut|register",
                           "plugin:webview|create_webview", "plugin:app|app_hide",     "plugin:window|set_position"};
  for (const char* key : refused)
    EXPECT_EQ(call(key, "{}").error(), std::string("Command ") + key + " not allowed by ACL");
  // The same command is refused to a web view outside the chrome views' patterns…
  EXPECT_EQ(call("plugin:window|set_theme", R"({"value":"dark"})", "tab-1", "main").error(),
            "Command plugin:window|set_theme not allowed by ACL");
  // …and runs for a further window's chrome.
  open_window("win-7", 1000, 700);
  EXPECT_EQ(*call("plugin:window|set_theme", R"({"value":"dark"})", "chrome-win-7", "win-7"), "null");
  EXPECT_EQ(fake.windows.at("win-7").theme, host::WindowTheme::Dark);
  // A chrome view that left the application's own content gets nothing.
  ASSERT_TRUE(fake.load_uri("chrome", "https://elsewhere.example/"));
  // The label is still "chrome"; only the address changed. Both must match, and the check is made
  // at each call, not once when the view is created.
  EXPECT_EQ(call("plugin:window|minimize", "{}").error(), "Command plugin:window|minimize not allowed by ACL");
  // Nor do the shell's own commands run for it.
  EXPECT_EQ(call("history_add", "{}").error(), "Command history_add not allowed by ACL");
}

TEST_F(Desk, TheOpenerTakesOnlyItsUrlSchemesAndFilesInsideDownloads) {
  struct Case {
    const char* url;
    bool opens;
  };
  // Telephone and mail addresses need no slashes, but for the web a scheme alone is not enough:
  // "https:relative" names no host and is refused.
  const Case cases[] = {{"tel:+441234", true},         {"mailto:a@b.example", true},
                        {"https://a.example/", true},  {"http://127.0.0.1:1/", true},
                        {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
                        {"ftp://a.example/", false},   {"https:relative", false}};
  for (const Case& c : cases) {
    fake.calls.clear();
    auto r = call("plugin:opener|open_url", std::string(R"({"url":")") + c.url + "\"}");
    EXPECT_EQ(r.has_value(), c.opens) << c.url;
    // A refused address never reaches the platform, and an accepted one reaches it unchanged.
    EXPECT_EQ(count_calls(std::string("open_url ") + c.url), c.opens ? 1u : 0u) << c.url;
  }

  // The process id keeps test processes that run at the same time out of each other's files. What
  // an earlier run may have left is removed first.
  const auto dir = std::filesystem::temp_directory_path() / ("ombrix-opener-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "Downloads");
  std::ofstream(dir / "Downloads" / "report.pdf") << "x";
  std::ofstream(dir / "secret.txt") << "x";
  std::filesystem::create_symlink(dir / "secret.txt", dir / "Downloads" / "link.txt");
  fake.desktop_fakes.downloads_dir = (dir / "Downloads").string();
  const std::string inside = (dir / "Downloads" / "report.pdf").string();
  EXPECT_EQ(*call("plugin:opener|open_path", R"({"path":")" + inside + "\"}"), "null");
  EXPECT_EQ(count_calls("open_path " + inside), 1u);
  // Being inside is judged on the resolved path: the ".." path and the link both begin with the
  // Downloads folder but end at secret.txt. The folder itself and a file that does not exist are
  // refused too. The error repeats the path as it was given, not as resolved.
  for (const std::string& outside : {(dir / "secret.txt").string(), (dir / "Downloads" / ".." / "secret.txt").string(),
                                     (dir / "Downloads" / "link.txt").string(), (dir / "Downloads").string(),
                                     (dir / "Downloads" / "missing.pdf").string()})
    EXPECT_EQ(call("plugin:opener|open_path", R"({"path":")" + outside + "\"}").error(),
              "Not allowed to open path " + outside);
  // Reveal takes a list of paths where open_path takes one.
  EXPECT_EQ(*call("plugin:opener|reveal_item_in_dir", R"({"paths":[")" + inside + "\"]}"), "null");
  EXPECT_EQ(count_calls("reveal_path " + inside), 1u);
  std::filesystem::remove_all(dir);
}

TEST_F(Desk, DialogsAutostartAndWindowButtonsReachThePlatform) {
  // Each dialog takes one entry from this list. The second open finds none left, which stands for
  // the user cancelling, and answers null and not an error. A single choice comes back as a
  // string, not as an array.
  fake.desktop_fakes.chosen_files.push_back({"/home/u/a.html"});
  EXPECT_EQ(*call("plugin:dialog|open", R"({"options":{"multiple":false,"filters":[{"name":"Web","extensions":["html"]}]}})"),
            "\"/home/u/a.html\"");
  EXPECT_EQ(*call("plugin:dialog|open", R"({"options":{"multiple":true}})"), "null") << "cancelled";
  fake.desktop_fakes.chosen_files.push_back({"/home/u/x.omcap"});
  EXPECT_EQ(*call("plugin:dialog|save", R"({"options":{"defaultPath":"x.omcap"}})"), "\"/home/u/x.omcap\"");

  // Autostart is off at first, and each change is read back through is_enabled, so the answer
  // comes from the platform's state.
  EXPECT_EQ(*call("plugin:autostart|is_enabled", "{}"), "false");
  EXPECT_EQ(*call("plugin:autostart|enable", "{}"), "null");
  EXPECT_EQ(*call("plugin:autostart|is_enabled", "{}"), "true");
  EXPECT_EQ(*call("plugin:autostart|disable", "{}"), "null");
  EXPECT_EQ(*call("plugin:autostart|is_enabled", "{}"), "false");

  EXPECT_EQ(*call("plugin:window|minimize", "{}"), "null");
  EXPECT_TRUE(fake.windows.at("main").minimized);
  EXPECT_EQ(*call("plugin:window|toggle_maximize", "{}"), "null");
  EXPECT_EQ(*call("plugin:window|is_maximized", "{}"), "true");
  EXPECT_EQ(*call("plugin:window|start_dragging", "{}"), "null");
  EXPECT_EQ(count_calls("start_window_drag main"), 1u);
  // A null theme means to follow the system, so it is a valid value and not a missing argument.
  EXPECT_EQ(*call("plugin:window|set_theme", R"({"value":null})"), "null");
  EXPECT_EQ(fake.windows.at("main").theme, host::WindowTheme::System);
  EXPECT_EQ(*call("plugin:window|set_title", R"({"value":"T"})"), "null");
  EXPECT_EQ(fake.windows.at("main").options.title, "T");
}

}  // namespace
