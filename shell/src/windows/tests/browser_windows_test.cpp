#include "windows/browser_windows.h"

#include <gtest/gtest.h>

#include "host/fake_host.h"
#include "tabs/tab_commands.h"

namespace {

struct WindowsFixture : ::testing::Test {
  host::FakeHost fake;
  void SetUp() override {
    for (std::string_view w : {"main", "win-7"}) {
      ASSERT_TRUE(fake.create_window(w, {}).has_value());
      host::WebViewOptions chrome;
      chrome.chrome = true;
      ASSERT_TRUE(fake.create_webview(w, tabs::chrome_label(w), chrome).has_value());
    }
    host::WebViewOptions tab;
    tab.tab = true;
    ASSERT_TRUE(fake.create_webview("main", "tab-1", tab).has_value());
  }
  static base::JsonValue json(std::string_view text) { return base::parse_json(text).value(); }
};

TEST_F(WindowsFixture, AMovedTabGoesHiddenIntoTheTargetAndItsChromeAdoptsIt) {
  ASSERT_TRUE(windows::move_tab_webview(fake, "tab-1", "win-7", json(R"({"title":"T","pinned":false,"a":[{"y":1,"x":2}]})")));
  EXPECT_EQ(fake.view("tab-1")->window, "win-7");
  EXPECT_FALSE(fake.view("tab-1")->visible);
  ASSERT_EQ(fake.emitted.size(), 1u);
  EXPECT_EQ(fake.emitted[0].webview, "chrome-win-7");
  EXPECT_EQ(fake.emitted[0].event, "tab-adopted");
  EXPECT_EQ(fake.emitted[0].payload, R"({"tabId":"tab-1","meta":{"a":[{"x":2,"y":1}],"pinned":false,"title":"T"}})");
  // Now the target window's commands reach it, the source window's do not.
  EXPECT_TRUE(tabs::run_tab_operation(fake, "win-7", "tab-1", tabs::TabOperation::Reload));
  EXPECT_EQ(tabs::run_tab_operation(fake, "main", "tab-1", tabs::TabOperation::Reload).error(), "no webview tab-1");
  // Back into "main": its chrome is "chrome".
  ASSERT_TRUE(windows::move_tab_webview(fake, "tab-1", "main", json("null")));
  EXPECT_EQ(fake.emitted.back().webview, "chrome");
  EXPECT_EQ(fake.emitted.back().payload, R"({"tabId":"tab-1","meta":null})");
}

TEST_F(WindowsFixture, UnknownWindowsFailAndUnknownTabsOrTheSameWindowMoveNothing) {
  fake.calls.clear();
  EXPECT_EQ(windows::move_tab_webview(fake, "tab-1", "win-9", json("{}")).error(), "no window win-9");
  EXPECT_EQ(windows::move_tab_webview(fake, "tab-1", "", json("{}")).error(), "no window ");
  EXPECT_TRUE(fake.calls.empty());
  EXPECT_TRUE(fake.view("tab-1")->visible);
  // No view of that id: the chrome is still told.
  ASSERT_TRUE(windows::move_tab_webview(fake, "tab-x", "win-7", json(R"([1,"m"])")));
  EXPECT_EQ(fake.emitted.back().payload, R"({"tabId":"tab-x","meta":[1,"m"]})");
  // The same window: hidden for its chrome to place again, not reparented.
  fake.calls.clear();
  ASSERT_TRUE(windows::move_tab_webview(fake, "tab-1", "main", json("{}")));
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"hide_webview tab-1", "emit_to chrome tab-adopted {\"tabId\":\"tab-1\",\"meta\":{}}"}));
  // The platform's failures end the command.
  for (std::string_view op : {"hide_webview", "reparent_webview", "emit_to"}) {
    fake.fail_next(std::string(op), std::string(op) + " refused");
    const std::string target = fake.view("tab-1")->window == "main" ? "win-7" : "main";
    EXPECT_EQ(windows::move_tab_webview(fake, "tab-1", target, json("{}")).error(), std::string(op) + " refused");
  }
}

TEST(BrowserWindows, EachNewWindowHasAFreshWinLabel) {
  std::vector<std::string> opened;
  for (int i = 0; i < 3; ++i) {
    auto label = windows::create_browser_window([&](std::string_view l) -> base::Result<void> {
      opened.emplace_back(l);
      return {};
    });
    ASSERT_TRUE(label.has_value());
    EXPECT_TRUE(label->starts_with("win-")) << *label;
    EXPECT_GT(label->size(), 4u);
    EXPECT_EQ(opened.back(), *label);
  }
  EXPECT_NE(opened[0], opened[1]);
  EXPECT_NE(opened[1], opened[2]);
  EXPECT_EQ(windows::create_browser_window([](std::string_view) { return base::Result<void>(base::fail("no display")); })
                .error(),
            "no display");
}

}  // namespace
