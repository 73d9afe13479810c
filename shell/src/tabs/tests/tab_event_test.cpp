/*
 * Checks how tab events are turned into JSON and which views receive them. Each event is
 * serialised to an exact text, then emit_tab_event sends that text through a FakeHost to the
 * chrome view of every window, and the fake's emitted list shows who got it. Failed sends are
 * observed through a LogCapture, because emitting reports nothing to its caller. The last part
 * covers finding a tab's view by label, which depends on how the view was created and not on what
 * its label looks like.
 */
#include "tabs/tab_event.h"

#include <gtest/gtest.h>

#include "host/fake_host.h"
#include "shell/log.h"

namespace {

TEST(TabEvent, EveryKindWritesKindFirstThenItsFieldsInOrder) {
  struct Case {
    tabs::TabEvent event;
    const char* json;
  };
  // Compared as whole strings, so both the key names and their order are fixed. A new-window
  // request writes its tab as openerTabId, not tabId, and a download with no path still writes the
  // key, as null. The title case shows that quotes are escaped.
  const Case cases[] = {
      {{tabs::TitleChanged{"t1", "A \"title\""}}, R"({"kind":"titleChanged","tabId":"t1","title":"A \"title\""})"},
      {{tabs::UrlChanged{"t1", "https://a.test/"}}, R"({"kind":"urlChanged","tabId":"t1","url":"https://a.test/"})"},
      {{tabs::LoadStarted{"t1", "https://a.test/"}}, R"({"kind":"loadStarted","tabId":"t1","url":"https://a.test/"})"},
      {{tabs::LoadFinished{"t1", "https://a.test/"}}, R"({"kind":"loadFinished","tabId":"t1","url":"https://a.test/"})"},
      {{tabs::FaviconChanged{"t1", "https://a.test/favicon.ico"}},
       R"({"kind":"faviconChanged","tabId":"t1","favicon":"https://a.test/favicon.ico"})"},
      {{tabs::NewWindowRequested{"t1", "https://b.test/"}},
       R"({"kind":"newWindowRequested","openerTabId":"t1","url":"https://b.test/"})"},
      {{tabs::HttpsUpgrade{"t1", "http://a.test/"}}, R"({"kind":"httpsUpgrade","tabId":"t1","url":"http://a.test/"})"},
      {{tabs::DownloadRequested{"t1", "https://a.test/f.zip", "/d/f.zip"}},
       R"({"kind":"downloadRequested","tabId":"t1","url":"https://a.test/f.zip","path":"/d/f.zip"})"},
      {{tabs::DownloadFinished{"t1", "https://a.test/f.zip", "/d/f.zip", true}},
       R"({"kind":"downloadFinished","tabId":"t1","url":"https://a.test/f.zip","path":"/d/f.zip","success":true})"},
      {{tabs::DownloadFinished{"t1", "https://a.test/f.zip", std::nullopt, false}},
       R"({"kind":"downloadFinished","tabId":"t1","url":"https://a.test/f.zip","path":null,"success":false})"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.event.serialize(), c.json);
}

// Two windows, each with its own chrome view, plus labels that come close to a chrome label
// without being one.
struct TabEventHost : ::testing::Test {
  host::FakeHost fake;
  void SetUp() override {
    ASSERT_TRUE(fake.create_window("main", {"Ombrix Browser", 1280, 820, 1000, 680}).has_value());
    ASSERT_TRUE(fake.create_window("win-2", {"Ombrix Browser", 1280, 820, 1000, 680}).has_value());
    // "chrom" is one letter short and "xchrome" only contains the word, so matching by a loose
    // prefix or by substring would send to too many views.
    for (auto [window, label] : {std::pair{"main", "chrome"}, {"main", "chrom"}, {"main", "tab-1"},
                                 {"win-2", "chrome-win-2"}, {"win-2", "xchrome"}, {"win-2", "Tab-2"}}) {
      host::WebViewOptions options{"about:blank", {0, 0, 10, 10}, false, "", false};
      // Marks the tab views by flag, as the lookup goes by this flag and not by the label.
      options.tab = std::string_view(label).starts_with("Tab") || std::string_view(label).starts_with("tab");
      ASSERT_TRUE(fake.create_webview(window, label, options).has_value());
    }
  }
  // Sorted, so the tests do not depend on the order in which views are visited.
  std::vector<std::string> receivers() const {
    std::vector<std::string> out;
    for (const auto& e : fake.emitted) out.push_back(e.webview);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(TabEventHost, GoesToEveryChromeViewAndNoOther) {
  tabs::emit_tab_event(fake, {tabs::LoadStarted{"tab-1", "https://a.test/"}});
  // The tab lives in "main", but the chrome of the other window hears of it too; the tab views
  // themselves get nothing.
  EXPECT_EQ(receivers(), (std::vector<std::string>{"chrome", "chrome-win-2"}));
  for (const auto& e : fake.emitted) {
    EXPECT_EQ(e.event, "tab-event");
    EXPECT_EQ(e.payload, R"({"kind":"loadStarted","tabId":"tab-1","url":"https://a.test/"})");
  }
}

TEST_F(TabEventHost, AFailedEmitIsLoggedAndTheOthersStillGetIt) {
  // Must exist before the emit, so that the record is captured.
  shell::LogCapture logs;
  fake.fail_next("emit_to", "view busy");
  tabs::emit_tab_event(fake, {tabs::TitleChanged{"tab-1", "T"}});
  // Two chrome views would receive the event; the one whose send failed is not recorded, which
  // leaves one.
  EXPECT_EQ(fake.emitted.size(), 1u);
  // An ASSERT, because records().back() below needs at least one record.
  ASSERT_EQ(logs.count("failed to emit tab event: view busy"), 1u);
  EXPECT_EQ(logs.records().back().target, "browser_lib::tabs");
}

TEST_F(TabEventHost, FindsATabViewByItsExactLabel) {
  EXPECT_EQ(tabs::tab_webview(fake, "tab-1"), std::optional<std::string>("tab-1"));
  // Found without naming a window, although this view is in "win-2": the lookup covers all
  // windows, unlike the tab commands.
  EXPECT_EQ(tabs::tab_webview(fake, "Tab-2"), std::optional<std::string>("Tab-2"));
  // Case matters: neither TAB-1 nor tab-2 matches a view that differs only in its capitals.
  EXPECT_EQ(tabs::tab_webview(fake, "TAB-1"), std::nullopt);
  EXPECT_EQ(tabs::tab_webview(fake, "tab-2"), std::nullopt);
  // Views the tab commands did not make are never found, whatever their label.
  EXPECT_EQ(tabs::tab_webview(fake, "chrome"), std::nullopt);
  EXPECT_EQ(tabs::tab_webview(fake, "xchrome"), std::nullopt);
  ASSERT_TRUE(fake.close_webview("tab-1").has_value());
  // The lookup asks the host's present views, so a closed tab is gone at once.
  EXPECT_EQ(tabs::tab_webview(fake, "tab-1"), std::nullopt);
}

TEST(TabEventNoChrome, WithNoChromeViewNothingIsSentOrLogged) {
  host::FakeHost fake;
  shell::LogCapture logs;
  // Having nobody to send to is a normal state and not worth a log line.
  tabs::emit_tab_event(fake, {tabs::UrlChanged{"t", "u"}});
  EXPECT_TRUE(fake.emitted.empty());
  EXPECT_TRUE(logs.records().empty());
}

}  // namespace
