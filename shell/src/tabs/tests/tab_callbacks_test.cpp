/*
 * Checks the tab callbacks, the tracker list and the download names, using a fake host that
 * records what it is given. The CallbackHost fixture sets up a main window with a chrome view; as
 * events go to chrome views, its recorded payloads are what the tests compare, as exact JSON text.
 * Some tests call the free functions directly, others create a tab and drive its observer the way
 * a host would. The Downloads fixture works in a real temporary folder, because names are reserved
 * against what is already on disk.
 */
#include "tabs/tab_callbacks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "host/fake_host.h"
#include "tabs/tab_commands.h"
#include "tabs/tab_event.h"
#include "tabs/trackers.h"

namespace {

// Text that does not parse becomes a default JsonValue and does not stop the test, so a slip in a
// test's JSON shows only in later expectations.
base::JsonValue parsed_json(std::string_view text) { return base::parse_json(text).value_or(base::JsonValue{}); }

struct CallbackHost : ::testing::Test {
  host::FakeHost fake;
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running. Without the chrome view below,
    // emit_tab_event would find no receiver and events() would stay empty.
    ASSERT_TRUE(fake.create_window("main", {"Ombrix Browser", 1280, 820, 1000, 680}).has_value());
    ASSERT_TRUE(fake.create_webview("main", "chrome", {"ombrix-app://chrome/", {0, 0, 1280, 820}, true, "", false}));
  }
  // The payloads the chrome view received, in order.
  std::vector<std::string> events() {
    std::vector<std::string> out;
    for (const auto& e : fake.emitted) out.push_back(e.payload);
    // Clearing the record means each call returns only the events since the last one.
    fake.emitted.clear();
    return out;
  }
  tabs::CreateTabArgs tab(std::string id, std::string_view privacy) {
    tabs::CreateTabArgs a;
    a.tab_id = std::move(id);
    a.url = "https://a.test/";
    a.rect = {0, 0, 100, 100};
    // The optional is dereferenced unchecked, so the text must be settings that
    // read_privacy_config accepts.
    a.privacy = *tabs::read_privacy_config(parsed_json(privacy));
    return a;
  }
};

TEST_F(CallbackHost, HttpsOnlyRefusesPlainHttpOutsideLocalHosts) {
  struct Case {
    std::string_view url;
    bool allowed;
  };
  const Case cases[] = {
      {"http://example.com/page", false},    {"http://localhost/", true},       {"http://localhost:8080/x", true},
      {"http://127.0.0.1:9/", true},         {"http://app.localhost/", true},   {"http://abc.onion/", true},
      {"http://[::1]/", false},              {"http://192.168.1.2/", false},    {"http://127.0.0.2/", false},
      {"https://example.com/", true},        {"ftp://example.com/", true},      {"about:blank", true},
      {"http://notlocalhost/", false},       {"HTTP://EXAMPLE.com/", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tabs::https_only_refuses(true, c.url), !c.allowed) << c.url;
    EXPECT_FALSE(tabs::https_only_refuses(false, c.url)) << "with the rule off everything goes: " << c.url;
    // An address the rule refuses never becomes the tab's: its refusal reports it instead.
    tabs::on_tab_url_changed(fake, "t1", true, c.url);
    if (!c.allowed) tabs::on_tab_https_refused(fake, "t1", c.url);
    const std::string kind = c.allowed ? "urlChanged" : "httpsUpgrade";
    EXPECT_EQ(events(), (std::vector<std::string>{R"({"kind":")" + kind + R"(","tabId":"t1","url":")" +
                                                  std::string(c.url) + R"("})"}))
        << c.url;
  }
  tabs::on_tab_url_changed(fake, "t1", false, "http://example.com/");
  EXPECT_EQ(events(), (std::vector<std::string>{R"({"kind":"urlChanged","tabId":"t1","url":"http://example.com/"})"}));
}

TEST_F(CallbackHost, TitleLoadNewWindowAndFaviconEvents) {
  // The favicon probe is evaluated in the tab's view, so t1 has to exist before its load finishes.
  ASSERT_TRUE(fake.create_webview("main", "t1", {"https://a.test/", {0, 0, 9, 9}, false, "", false}));
  tabs::on_tab_title_changed(fake, "t1", "Hello \"you\"");
  tabs::on_tab_new_window(fake, "t1", "https://b.test/popup");
  tabs::on_tab_page_load(fake, "t1", "https://a.test/", false);
  // The result is JSON text, so the quotes belong to it. It is queued before the load finishes,
  // and drain() is called before the events are read so that the probe's answer is in.
  fake.script_results.push_back(std::string(R"("https://a.test/icon.png")"));
  tabs::on_tab_page_load(fake, "t1", "https://a.test/", true);
  EXPECT_EQ(fake.view("t1")->scripts.back(), tabs::kFaviconProbeScript);
  fake.drain();
  // faviconChanged comes last, after loadFinished, and the quotes in the title are escaped in the
  // payload.
  EXPECT_EQ(events(), (std::vector<std::string>{
                          R"({"kind":"titleChanged","tabId":"t1","title":"Hello \"you\""})",
                          R"({"kind":"newWindowRequested","openerTabId":"t1","url":"https://b.test/popup"})",
                          R"({"kind":"loadStarted","tabId":"t1","url":"https://a.test/"})",
                          R"({"kind":"loadFinished","tabId":"t1","url":"https://a.test/"})",
                          R"({"kind":"faviconChanged","tabId":"t1","favicon":"https://a.test/icon.png"})",
                      }));
  // Unusable probe results give no event.
  for (base::Result<std::string> r : {base::Result<std::string>(std::string(R"("")")),
                                      base::Result<std::string>(std::string("42")),
                                      base::Result<std::string>(std::string("{not json")),
                                      base::Result<std::string>(base::fail("ReferenceError"))})
    tabs::on_favicon_result(fake, "t1", r);
  EXPECT_TRUE(events().empty());
}

TEST_F(CallbackHost, CreateTabGivesTheViewItsScriptFilterAndCallbacks) {
  ASSERT_TRUE(tabs::create_tab(
      fake, "main",
      tab("t1", R"({"blockTrackers":true,"fingerprintResistance":true,"httpsOnly":true,"seed":0.5,)"
                R"("permissions":{"https://a.test":{"camera":"block"}}})")));
  const auto* v = fake.view("t1");
  // Stops the test on null, because the lines below dereference the pointer.
  ASSERT_NE(v, nullptr);
  EXPECT_TRUE(v->options.tab);
  EXPECT_TRUE(v->block_trackers);
  ASSERT_EQ(v->user_scripts.size(), 1u);
  // The settings stand in the script with sorted keys: permissions comes before seed, although the
  // input gave seed first.
  EXPECT_NE(v->user_scripts[0].find(R"("httpsOnly":true,"permissions":{"https://a.test":{"camera":"block"}},"seed":0.5)"),
            std::string::npos);
  EXPECT_EQ(v->user_scripts[0].find("__ombrixCfg"), std::string::npos) << "nothing of the settings goes on window";
  host::TabObserver* o = fake.tab_observer("t1");
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(o->permission_blocked("https://a.test", "camera"));
  // A permission without an entry in the settings is not blocked.
  EXPECT_FALSE(o->permission_blocked("https://a.test", "mic"));
  EXPECT_TRUE(o->https_only_refuses("http://example.com/"));
  // url_changed drops the refused address and https_refused reports it, so the first two calls
  // leave a single event.
  o->url_changed("http://example.com/");
  o->https_refused("http://example.com/");
  o->url_changed("https://example.com/");
  EXPECT_EQ(events(), (std::vector<std::string>{R"({"kind":"httpsUpgrade","tabId":"t1","url":"http://example.com/"})",
                                                R"({"kind":"urlChanged","tabId":"t1","url":"https://example.com/"})"}));
  // The counter is shared by the whole process and other tests may have raised it, so the test
  // checks the difference and not a fixed number.
  const uint64_t before = tabs::BLOCKED_TRACKERS.load();
  o->tracker_blocked("https://doubleclick.net/x");
  EXPECT_EQ(tabs::BLOCKED_TRACKERS.load(), before + 1);
  EXPECT_EQ(tabs::tab_webview(fake, "t1"), std::optional<std::string>("t1"));
}

TEST_F(CallbackHost, UpdatePrivacyTakesEffectNativelyAndForTheNextDocument) {
  // The second window exists so that the last part can ask it for a tab that lives in main.
  ASSERT_TRUE(fake.create_window("win-2", {"Ombrix Browser", 1280, 820, 1000, 680}).has_value());
  ASSERT_TRUE(tabs::create_tab(fake, "main",
                               tab("t1", R"({"blockTrackers":true,"fingerprintResistance":false,"httpsOnly":true,)"
                                         R"("seed":1,"permissions":{"https://a.test":{"camera":"block"}}})")));
  // The update turns off tracker blocking and https-only and leaves out permissions, so the camera
  // block set at creation must disappear.
  tabs::UpdatePrivacyArgs update{"t1", *tabs::read_privacy_config(parsed_json(
                                           R"({"blockTrackers":false,"fingerprintResistance":false,"httpsOnly":false,"seed":1})"))};
  ASSERT_TRUE(tabs::update_tab_privacy(fake, "main", update));
  const auto* v = fake.view("t1");
  EXPECT_FALSE(v->block_trackers);
  ASSERT_EQ(v->user_scripts.size(), 1u) << "the script is replaced, not added";
  EXPECT_NE(v->user_scripts[0].find(R"("blockTrackers":false)"), std::string::npos);
  EXPECT_TRUE(v->scripts.empty()) << "nothing is evaluated in the current document";
  EXPECT_FALSE(fake.tab_observer("t1")->permission_blocked("https://a.test", "camera"));
  EXPECT_TRUE(fake.tab_observer("t1")->https_only_refuses("http://example.com/"))
      << "https-only keeps its creation value";
  // Another window's tab, the chrome and unknown ids are not found.
  for (std::string_view window_and_id : {"win-2 t1", "main chrome", "main nope"}) {
    // Each entry is split at its space: "win-2 t1" asks window win-2 for t1. The loop reuses
    // update and changes only its id, so the lookup alone decides the error.
    const std::string text(window_and_id);
    const std::string window = text.substr(0, text.find(' ')), id = text.substr(text.find(' ') + 1);
    update.tab_id = id;
    EXPECT_EQ(tabs::update_tab_privacy(fake, window, update).error(), "no webview " + id);
  }
}

TEST(Trackers, TheListAndTheNativeTest) {
  for (std::string_view p : tabs::TRACKERS) {
    EXPECT_GE(p.size(), 7u) << p;
    EXPECT_LE(p.size(), 30u) << p;
    // A capital letter could never match, as the address is lowered first. A question mark or an
    // asterisk would be compared literally, not as a wildcard.
    EXPECT_EQ(p.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ?*:"), std::string_view::npos) << p;
  }
  // The slash decides how an entry is matched, so this count shows when an entry has slipped from
  // one kind to the other.
  EXPECT_EQ(std::ranges::count_if(tabs::TRACKERS, [](std::string_view p) { return p.find('/') != p.npos; }), 10);
  // The set drops duplicates, so a smaller size means that an entry is listed twice.
  std::set<std::string_view> unique(tabs::TRACKERS.begin(), tabs::TRACKERS.end());
  EXPECT_EQ(unique.size(), tabs::TRACKERS.size());
  struct Case {
    std::string_view url;
    bool tracker;
  };
  const Case cases[] = {
      {"https://doubleclick.net/x", true},
      {"https://stats.g.doubleclick.net/x?y", true},
      {"HTTPS://WWW.Google-Analytics.COM/collect", true},
      {"https://notdoubleclick.net/", false},
      {"https://doubleclick.net:443/", false},
      {"https://user@doubleclick.net/", false},
      {"https://www.facebook.com/tr?id=1", true},
      {"https://www.facebook.com/", false},
      {"https://example.com/?next=https://facebook.com/tr", true},
      {"doubleclick.net", true},
      {"https://doubleclick.net.example.com/", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(tabs::is_tracker_url(c.url), c.tracker) << c.url;
}

struct Downloads : ::testing::Test {
  std::filesystem::path dir;
  void SetUp() override {
    // mkdtemp replaces the X's in place, so it needs a writable array, and dir is read from it
    // only after the call.
    char tmpl[] = "/tmp/ombrix-downloads-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // Gives back the file name alone, so expectations do not depend on the random folder. A failed
  // reservation is recorded as a test failure and yields an empty name.
  std::string reserve(std::string_view name) {
    auto r = tabs::reserve_download_path(dir.string(), name);
    EXPECT_TRUE(r.has_value()) << name;
    return std::filesystem::path(r.value_or("")).filename().string();
  }
};

TEST_F(Downloads, NamesAreCleanedAndNeverReuseAnExistingFile) {
  // The number goes before the extension. README has none, and the leading dot of .bashrc does not
  // start one, so both get the number at the end.
  EXPECT_EQ(reserve("report.pdf"), "report.pdf");
  EXPECT_EQ(reserve("report.pdf"), "report (1).pdf");
  EXPECT_EQ(reserve("report.pdf"), "report (2).pdf");
  EXPECT_EQ(reserve("README"), "README");
  EXPECT_EQ(reserve("README"), "README (1)");
  EXPECT_EQ(reserve(".bashrc"), ".bashrc");
  EXPECT_EQ(reserve(".bashrc"), ".bashrc (1)");
  // A link at the name is not followed and not reused.
  ASSERT_EQ(symlink("/etc/passwd", (dir / "passwd").c_str()), 0);
  EXPECT_EQ(reserve("passwd"), "passwd (1)");
  // Names from the server or the URL.
  struct Case {
    std::string_view url, suggested, name;
  };
  // A suggested name wins over the address, and only its last segment counts: ../../x gives x. In
  // an address the escapes are left alone, so a%2Fb gains no separator. Where nothing usable
  // remains, the name is download. In the control-character case the length 7 carries the view
  // past the NUL, and the separate "e" keeps that letter from being read as part of the hex
  // escape.
  const Case cases[] = {
      {"https://a.test/files/report.pdf", "", "report.pdf"},
      {"https://a.test/x", "../../x", "x"},
      {"https://a.test/x", "/home/u/evil.sh", "evil.sh"},
      {"https://a.test/dir/", "", "download"},
      {"https://a.test/dir/", "..", "download"},
      {"https://a.test/a%2Fb", "", "a%2Fb"},
      {"https://a.test/x", std::string_view("n\0a\x01m\x7f" "e", 7), "name"},
      {"data:text/plain,hi", "", "download"},
  };
  for (const Case& c : cases) EXPECT_EQ(tabs::download_file_name(c.url, c.suggested), c.name) << c.suggested;
  // A 300-byte name is cut at a UTF-8 boundary within 255 bytes, and numbered within it.
  std::string long_name(299, 'a');
  // Offsets count from 0, so 253 bytes precede the é and it ends exactly at byte 255. The cut
  // therefore keeps it whole, and the size is 255.
  long_name.replace(253, 2, "\xC3\xA9");  // é across bytes 253-254 ...
  long_name += "b";
  const std::string cut = tabs::download_file_name("https://a.test/", long_name);
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_EQ(reserve(cut), cut);
  // Appending the four bytes of " (1)" to a 255-byte name would make 259, so the stem has to be
  // shortened first.
  const std::string again = reserve(cut);
  EXPECT_LE(again.size(), 255u);
  EXPECT_TRUE(again.ends_with(" (1)")) << again;
  std::string split(254, 'a');
  // Here the name has 256 bytes and a cut at 255 would split the é, so the whole character goes
  // and 254 bytes remain.
  split += "\xC3\xA9";  // é over bytes 254-255: cut before it
  EXPECT_EQ(*tabs::clean_download_name(split), std::string(254, 'a'));
  // This function only strips the slashes and keeps the dots, whereas download_file_name takes the
  // last segment first and gets x from the same text. A lone dot or slash leaves no name, hence
  // nullopt.
  EXPECT_EQ(*tabs::clean_download_name("../../x"), "....x");
  EXPECT_EQ(tabs::clean_download_name("."), std::nullopt);
  EXPECT_EQ(tabs::clean_download_name("/"), std::nullopt);
}

TEST_F(Downloads, TheRequestReportsTheReservedPath) {
  host::FakeHost fake;
  ASSERT_TRUE(fake.create_window("main", {"Ombrix Browser", 1280, 820, 1000, 680}).has_value());
  // The chrome view is there to receive the events; without it emitted would stay empty.
  ASSERT_TRUE(fake.create_webview("main", "chrome", {"ombrix-app://chrome/", {0, 0, 1280, 820}, true, "", false}));
  const std::string first = tabs::on_tab_download_requested(fake, "t1", "https://a.test/r.pdf", "", dir.string());
  // The same address again: the first call has taken r.pdf, so this one must get a number.
  const std::string second = tabs::on_tab_download_requested(fake, "t1", "https://a.test/r.pdf", "", dir.string());
  EXPECT_EQ(first, (dir / "r.pdf").string());
  EXPECT_EQ(second, (dir / "r (1).pdf").string());
  EXPECT_EQ(tabs::on_tab_download_requested(fake, "t1", "https://a.test/r.pdf", "", ""), "")
      << "an unknown Downloads folder keeps the runtime's destination";
  tabs::on_tab_download_finished(fake, "t1", "https://a.test/r.pdf", std::nullopt, false);
  // Three requests and one finish, each recorded once because there is a single chrome view. The
  // request without a folder still sends its event, with an empty path.
  ASSERT_EQ(fake.emitted.size(), 4u);
  EXPECT_EQ(fake.emitted[0].payload,
            R"({"kind":"downloadRequested","tabId":"t1","url":"https://a.test/r.pdf","path":")" + first + R"("})");
  EXPECT_EQ(fake.emitted[2].payload,
            R"({"kind":"downloadRequested","tabId":"t1","url":"https://a.test/r.pdf","path":""})");
  // A finish without a path gives null, not the empty string of the request before it.
  EXPECT_EQ(fake.emitted[3].payload,
            R"({"kind":"downloadFinished","tabId":"t1","url":"https://a.test/r.pdf","path":null,"success":false})");
}

}  // namespace
