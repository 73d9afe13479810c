// The dispatcher's table, its caller check and argument refusals, and the
// commands that answer without state, against the platform's fakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>

#include "app/app.h"
#include "command_table.h"
#include "host/fake_host.h"
#include "net/doh.h"
#include "shell/fake_credential_store.h"
#include "storage/key.h"
#include "storage/storage.h"
#include "store_commands/store_commands.h"
#include "tabs/privacy.h"

namespace {

// Skips app::setup and puts together by hand only what the dispatcher needs: two windows, each
// with its chrome view, and a store in memory. The second window is there so that a caller can
// claim a label that belongs to another window.
struct Surface : ::testing::Test {
  host::FakeHost fake;
  ui_assets::AppContext context = ui_assets::build_app_context(ui_assets::ChromeAssets::embedded());
  std::unique_ptr<app::AppState> state;

  void SetUp() override {
    state = std::make_unique<app::AppState>(
        fake, context, app::LaunchOptions{},
        std::make_shared<shell::FakeCredentialStore>(shell::FakeCredentialStore::Mode::Empty));
    app::install_handlers(*state);
    for (const char* window : {"main", "win-2"}) {
      ASSERT_TRUE(fake.create_window(window, host::WindowOptions{}));
      host::WebViewOptions chrome;
      chrome.url = "ombrix-app://chrome/";
      chrome.chrome = true;
      // The chrome of "main" is plain "chrome", and that of another window is "chrome-" and its
      // label. The caller check depends on this pairing, so the names must match it.
      ASSERT_TRUE(fake.create_webview(window, std::string(window) == "main" ? "chrome" : "chrome-win-2", chrome));
    }
    // The store lives in memory and needs no key, so each test starts with an empty one and leaves
    // nothing on disk.
    auto db = storage::Storage::open_unkeyed(":memory:");
    ASSERT_TRUE(db) << db.error();
    state->storage = std::move(*db);
  }

  // By default the call comes from the main window's chrome. A test that poses as another caller
  // passes its own webview and window labels.
  base::Result<std::string> call(std::string command, std::string payload, std::string webview = "chrome",
                                 std::string window = "main") {
    std::mutex m;
    std::optional<base::Result<std::string>> answer;
    int answers = 0;
    fake.invoke(host::Invocation{std::move(command), std::move(payload), std::move(webview), std::move(window),
                                 host::Reply([&](base::Result<std::string> r) {
                                   std::lock_guard lock(m);
                                   ++answers;
                                   answer = std::move(r);
                                 })});
    // The store's commands answer from the command thread.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
      fake.drain();
      // Taken only after drain() has returned and given up again at the end of each round, because
      // a reply that runs inside drain() locks the same mutex.
      std::lock_guard lock(m);
      if (answer || std::chrono::steady_clock::now() > until) break;
    }
    std::lock_guard lock(m);
    // Every test that uses this helper also checks here that there was one answer: 0 means the
    // time ran out, 2 that a command replied twice.
    EXPECT_EQ(answers, 1);
    if (!answer) return base::fail("no answer");
    return *answer;
  }

  // What the store holds, as its reading commands list it.
  std::string store_contents() {
    // Joins the answers of six reading commands into one text, so that two snapshots can be
    // compared with a single ==. A read that fails is written down as an error and would show up
    // as a difference too.
    std::string out;
    for (auto [name, args] : {std::pair{"history_recent", R"({"limit":1000,"offset":0})"},
                              std::pair{"bookmarks_all", "{}"}, std::pair{"downloads_list", R"({"limit":-1})"},
                              std::pair{"highlight_list", R"({"limit":1000})"},
                              std::pair{"research_list_projects", "{}"},
                              std::pair{"setting_get", R"({"key":"k"})"}}) {
      auto r = call(name, args);
      out += r ? *r : "error " + r.error();
      out += '\n';
    }
    return out;
  }
};

// missing("history_add", "url") gives "invalid args `url` for command `history_add`: command
// history_add missing required key url".
std::string missing(std::string_view command, std::string_view key) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: command " +
         std::string(command) + " missing required key " + std::string(key);
}

// The same frame as missing(), with the reason given by the caller, for arguments that are present
// but of the wrong type or out of range.
std::string refused(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

TEST(CommandTable, NamesAreDistinctLowerCaseAndEightToThirtyFourBytes) {
  std::set<std::string_view> names;
  for (const app::CommandRow& row : app::command_table()) {
    // insert() reports false in its second field when the name was already there, which is how a
    // duplicate is caught.
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_GE(row.name.size(), 8u);
    EXPECT_LE(row.name.size(), 34u);
    EXPECT_EQ(row.name.find_first_not_of("abcdefghijklmnopqrstuvwxyz_"), std::string_view::npos) << row.name;
    // Compares addresses, not names: the lookup has to return this very row of the table and not a
    // copy or a namesake.
    EXPECT_EQ(app::find_command(row.name), &row);
    // Every store row has its body in the store's table, which the store tool runs too.
    if (row.group == app::CommandGroup::Store) EXPECT_NE(store_commands::find_store_command(row.name), nullptr) << row.name;
  }
  // Adding or removing a command means changing this number as well.
  EXPECT_EQ(app::command_table().size(), 107u) << "the chrome's command index";
}

TEST_F(Surface, OnlyTheWholeNameAsSentDispatches) {
  // The exact name is tried first, so that the refusals below are known to come from the names and
  // not from the setup.
  EXPECT_EQ(call("history_add", R"({"url":"http://127.0.0.1/a","title":"A"})"), base::Result<std::string>("null"));
  // Near misses of real names: another case, a trailing space, a name cut short, one letter too
  // many. "abcdefg" has 7 bytes and so lies just under the shortest length in the table; the 35
  // letters lie just over the longest, 34.
  for (const std::string& name : std::vector<std::string>{"History_add", "history_add ", "history_ad", "abcdefg", "engine_session_debugger_step_state_", "history_",
        "engine_session_debugger_ste", "engine_session_debugger_step_tox", std::string(35, 'a'), std::string()}) {
    EXPECT_EQ(call(name, "{}").error(), "Command " + name + " not found") << name;
  }
  // Four names that share a beginning are four commands.
  EXPECT_EQ(app::find_command("engine_session_debugger_step")->name, "engine_session_debugger_step");
  // "engine_session_debugger_step" is the beginning of this name and of the two after it, so a
  // lookup that stopped at a common beginning would return the wrong row.
  EXPECT_EQ(app::find_command("engine_session_debugger_step_to")->name, "engine_session_debugger_step_to");
  EXPECT_EQ(app::find_command("engine_session_debugger_step_back")->name, "engine_session_debugger_step_back");
  EXPECT_EQ(app::find_command("engine_session_debugger_step_state")->name, "engine_session_debugger_step_state");
}

TEST_F(Surface, CallersOtherThanTheChromeViewsAreRefusedBeforeAnyBody) {
  // Taken before the refused calls and compared after them, to show that no body ran and not
  // merely that an error came back.
  const std::string before = store_contents();
  const std::string add = R"({"url":"http://127.0.0.1/a","title":"A"})";
  // A tab, a chrome label of another window, and a chrome view that left the chrome's document.
  EXPECT_EQ(call("history_add", add, "tab-1", "main").error(), "Command history_add not allowed by ACL");
  // This view does exist and does show the chrome, but it belongs to win-2 and claims to be in
  // main. The same view is accepted below once the window matches.
  EXPECT_EQ(call("history_add", add, "chrome-win-2", "main").error(), "Command history_add not allowed by ACL");
  // A refused caller gets the same answer for an unknown name as for a known one, so the caller
  // check comes before the lookup of the command.
  EXPECT_EQ(call("no_such_command", "{}", "tab-1", "main").error(), "Command no_such_command not allowed by ACL");
  EXPECT_EQ(store_contents(), before);
  EXPECT_EQ(call("history_add", add, "chrome-win-2", "win-2"), base::Result<std::string>("null"));
  // The label and the window stay right here and only the document changes. That alone is enough
  // to be refused, so the check looks at what the view shows at the time of the call.
  ASSERT_TRUE(fake.load_uri("chrome-win-2", "https://elsewhere.example/"));
  EXPECT_EQ(call("setting_get", R"({"key":"k"})", "chrome-win-2", "win-2").error(),
            "Command setting_get not allowed by ACL");
  // A look-alike origin is not the chrome's.
  ASSERT_TRUE(fake.load_uri("chrome-win-2", "ombrix-app://chromeevil/"));
  EXPECT_EQ(call("setting_get", R"({"key":"k"})", "chrome-win-2", "win-2").error(),
            "Command setting_get not allowed by ACL");
}

// Each malformed call is refused once with the first failing argument's
// text, and the store is as it was: the body never ran.
TEST_F(Surface, MalformedStoreArgumentsAreRefusedAndWriteNothing) {
  // Puts a value under the one key that store_contents() reads, so that a setting_set that wrongly
  // ran would change the snapshot.
  ASSERT_EQ(call("setting_set", R"({"key":"k","value":"v"})"), base::Result<std::string>("null"));
  const std::string before = store_contents();
  // Holds the name of the command, not any weights; it is the first argument of refused() in the
  // memory_search rows.
  const std::string weights = "memory_search";
  // One row is one bad call and its full error text. 9223372036854775808 is one more than the
  // largest signed 64-bit number, so it is refused and not wrapped round. Numbers are repeated in
  // the message as sent, while strings are only called "string".
  struct Case {
    const char* command;
    const char* args;
    std::string error;
  } cases[] = {
      {"history_add", R"({"title":"t"})", missing("history_add", "url")},
      {"history_add", R"({"title":5})", missing("history_add", "url")},  // later keys are not read
      {"history_add", R"({"url":null,"title":"t"})", refused("history_add", "url", "expected string, found null")},
      {"history_delete_visit", R"({"id":1.5})", refused("history_delete_visit", "id", "expected i64, found 1.5")},
      {"history_delete_visit", R"({"id":"7"})", refused("history_delete_visit", "id", "expected i64, found string")},
      {"history_clear", R"({"sinceMs":9223372036854775808})",
       refused("history_clear", "sinceMs", "expected i64, found 9223372036854775808")},
      {"download_started", R"({"id":"d","url":"u"})", missing("download_started", "path")},
      {"download_finished", R"({"id":"d","success":"yes"})",
       refused("download_finished", "success", "expected boolean, found string")},
      {"bookmark_put", R"({"id":"b","idx":0.5,"title":"t"})", refused("bookmark_put", "idx", "expected i64, found 0.5")},
      {"highlight_delete", R"({"id":3})", refused("highlight_delete", "id", "expected string, found 3")},
      {"setting_set", R"({"key":"k"})", missing("setting_set", "value")},
      {"session_save", R"({"winLabel":"main","data":null})", refused("session_save", "data", "expected string, found null")},
      {"research_delete_page", R"({"id":"1"})", refused("research_delete_page", "id", "expected i64, found string")},
      {"memory_search", R"({"query":"q","limit":3,"weights":{"relevance":1,"recency":0,"engagement":0}})",
       refused(weights, "weights", "missing field `affinity`")},
      {"memory_search",
       R"({"query":"q","limit":3,"weights":{"relevance":1,"relevance":1,"recency":0,"engagement":0,"affinity":0}})",
       refused(weights, "weights", "duplicate field `relevance`")},
      {"memory_search", R"({"query":"q","limit":3,"weights":[1,0,0]})",
       refused(weights, "weights", "invalid length 3, expected 4 elements")},
      {"memory_search", R"({"query":"q","limit":3,"filters":{"since":1.5}})",
       refused(weights, "filters", "expected i64, found 1.5")},
      {"engine_paint", R"({"html":"x","css":"","width":-1})", refused("engine_paint", "width", "expected u32, found -1")},
      {"engine_paint", R"({"html":"x","css":"","width":1.5})", refused("engine_paint", "width", "expected u32, found 1.5")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.command, c.args).error(), c.error) << c.command << " " << c.args;
    // Compared after each row and not once at the end, so that a write is pinned on the call that
    // made it.
    EXPECT_EQ(store_contents(), before) << c.command << " " << c.args;
  }
  // The same record given in full, or as an array, is read.
  EXPECT_TRUE(call("memory_search", R"({"query":"q","limit":3,"weights":[1,0,0,0],"filters":{}})").has_value());
}

// The store's commands answer off the UI thread, one at a time in the order they came.
TEST_F(Surface, StoreCommandsRunInArrivalOrder) {
  std::mutex m;
  std::vector<int> order;
  // The fifty writes are sent without waiting for any answer, so they queue up behind each other.
  // Each reply keeps its own copy of i, since the loop has moved on by the time it runs.
  for (int i = 0; i < 50; ++i) {
    fake.invoke(host::Invocation{"setting_set", R"({"key":"k","value":")" + std::to_string(i) + "\"}", "chrome", "main",
                                 host::Reply([&m, &order, i](base::Result<std::string> r) {
                                   EXPECT_TRUE(r.has_value());
                                   std::lock_guard lock(m);
                                   order.push_back(i);
                                 })});
  }
  // The read is queued behind all the writes, so its answer means that they are done, and it must
  // see the last value, 49.
  EXPECT_EQ(call("setting_get", R"({"key":"k"})"), base::Result<std::string>("\"49\""));
  std::lock_guard lock(m);
  ASSERT_EQ(order.size(), 50u);
  // Each reply adds its own number once, so fifty sorted entries can only be 0 to 49 in the order
  // sent.
  EXPECT_TRUE(std::ranges::is_sorted(order));
}

// The asynchronous tab, window and capsule commands: the dispatcher returns
// before anything reads their arguments; their task, on the UI thread, refuses
// bad ones or runs the body, the tasks in the order the calls came.
TEST_F(Surface, TabWindowAndCapsuleTasksReadTheirArgumentsAfterTheDispatch) {
  std::mutex m;
  std::vector<std::pair<int, base::Result<std::string>>> answers;
  // Sends without draining the UI queue, unlike call(). The test relies on this to look at the
  // state between the dispatch and the tasks.
  auto send = [&](int i, std::string command, std::string payload) {
    fake.invoke(host::Invocation{std::move(command), std::move(payload), "chrome", "main",
                                 host::Reply([&m, &answers, i](base::Result<std::string> r) {
                                   std::lock_guard lock(m);
                                   answers.emplace_back(i, std::move(r));
                                 })});
  };
  send(0, "create_tab",
       R"({"tabId":"tab-1","url":"https://a.test/","rect":{"x":0,"y":82,"width":800,"height":600},"visible":true,)"
       R"("incognito":false,"privacy":{"blockTrackers":true,"fingerprintResistance":true,"httpsOnly":false,"seed":1}})");
  send(1, "navigate_tab", R"({"tabId":"tab-1","url":"https://b.test/"})");
  send(2, "set_tab_zoom", R"({"tabId":"tab-1","factor":"big"})");
  send(3, "layout_webviews", R"({"layouts":[{"tabId":"tab-1"}]})");
  send(4, "capsule_save", R"({"capsuleB64":"AA=="})");
  send(5, "close_tab", R"({"tabId":"tab-1"})");
  {
    std::lock_guard lock(m);
    // Nothing has been drained yet, so even the calls with bad arguments must still be unanswered
    // here.
    EXPECT_TRUE(answers.empty()) << "an argument was read, or a body ran, during the dispatch";
  }
  EXPECT_EQ(fake.view("tab-1"), nullptr);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    fake.drain();
    // Locked after drain() for the same reason as in call(): the replies made during the drain
    // take this mutex themselves.
    std::lock_guard lock(m);
    if (answers.size() >= 6 || std::chrono::steady_clock::now() > until) break;
  }
  std::lock_guard lock(m);
  ASSERT_EQ(answers.size(), 6u);
  // The numbers come back as sent although some calls fail and others succeed, so a refusal does
  // not overtake the work queued before it.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(answers[i].first, i);
  EXPECT_EQ(answers[0].second, base::Result<std::string>("null"));
  // navigate_tab needs an existing tab, so this success also shows that the create_tab before it
  // had finished.
  EXPECT_EQ(answers[1].second, base::Result<std::string>("null"));
  EXPECT_EQ(answers[2].second.error(), refused("set_tab_zoom", "factor", "expected number, found string"));
  EXPECT_FALSE(answers[3].second.has_value());
  // Only the command's name is looked for in the message, so the wording for a broken layout entry
  // can change without touching this test.
  EXPECT_NE(answers[3].second.error().find("layout_webviews"), std::string::npos) << answers[3].second.error();
  EXPECT_EQ(answers[4].second.error(), missing("capsule_save", "path"));
  EXPECT_EQ(answers[5].second, base::Result<std::string>("null"));
  // The view was also missing before the drain. The successful navigation in between tells a tab
  // that was created and closed from one that never came to be.
  EXPECT_EQ(fake.view("tab-1"), nullptr);
}

TEST_F(Surface, WithoutTheStoreItsCommandsNameTheMissingState) {
  // The application state stays up and only its store is taken away, so the dispatcher itself
  // still works and has to report what is lacking.
  state->storage.reset();
  EXPECT_EQ(call("setting_get", R"({"key":"k"})").error(), "state not managed for field `db` on command `setting_get`");
  // Commands without state still answer.
  EXPECT_EQ(call("db_key_is_fallback", R"({"ignored":1})"),
            base::Result<std::string>(storage::KEY_FILE_FALLBACK.load() ? "true" : "false"));
}

TEST_F(Surface, ShieldsRowsAnswerFromTheProcessState) {
  EXPECT_EQ(call("shields_state", "{}"),
            base::Result<std::string>(
                R"({"enabled":false,"network_rules":0,"hiding_rules":0,"lists":0,"blocked":0,"allowed":0,"recent":[]})"));
  // The counter belongs to the process and other tests may have raised it, so the test measures
  // from the value it finds and does not expect 0.
  const uint64_t count = tabs::BLOCKED_TRACKERS.load();
  EXPECT_EQ(call("blocked_tracker_count", "{}"), base::Result<std::string>(std::to_string(count)));
  tabs::BLOCKED_TRACKERS.fetch_add(3);
  EXPECT_EQ(call("blocked_tracker_count", "{}"), base::Result<std::string>(std::to_string(count + 3)));
  EXPECT_EQ(call("shields_set_enabled", "{}").error(), missing("shields_set_enabled", "on"));
  // Before a blocker is installed the switch changes nothing.
  EXPECT_EQ(call("shields_set_enabled", R"({"on":true})"), base::Result<std::string>("null"));
  // The switch answered "null" as if it had worked, so the state has to be read back to see that
  // it is still off.
  EXPECT_NE(call("shields_state", "{}")->find(R"("enabled":false)"), std::string::npos);
}

TEST_F(Surface, TheResolverIsTheFirstProviderNamedInTheText) {
  // With the variable set, the setting would not decide the provider and the table below could not
  // hold.
  if (std::getenv("OMBRIX_DOH")) GTEST_SKIP() << "OMBRIX_DOH overrides the setting";
  using net::doh::DohProvider;
  struct Case {
    const char* url;
    DohProvider provider;
  } cases[] = {
      {"https://dns.QuAd9.net/dns-query", DohProvider::kQuad9},
      {"https://cloudflare-dns.com/dns-query", DohProvider::kCloudflare},
      {"mullvad", DohProvider::kMullvad},
      {"https://dns.google/resolve?quad9", DohProvider::kQuad9},
      {"https://dns.google/dns-query", DohProvider::kGoogle},
      {"https://resolver.example/", DohProvider::kOff},
      {"", DohProvider::kOff},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call("set_doh_resolver", std::string(R"({"url":")") + c.url + "\"}"), base::Result<std::string>("null"));
    EXPECT_EQ(net::doh::current_provider(), c.provider) << c.url;
  }
  EXPECT_EQ(call("set_doh_resolver", R"({"url":4})").error(), refused("set_doh_resolver", "url", "expected string, found 4"));
  // The last row, an empty text, left the provider off, and the refused call must not have changed
  // that.
  EXPECT_EQ(net::doh::current_provider(), DohProvider::kOff);
}

// Any bytes as the payload of any name: one answer, and the program goes on.
TEST_F(Surface, ArbitraryPayloadsGetExactlyOneAnswer) {
  // The third-last payload is given its length of 4 because it contains a zero byte, at which a
  // plain literal would end. The last one nests 300 arrays without closing any, to try the
  // parser's depth.
  const std::string payloads[] = {"", "{", "[1,2]", "null", "\"x\"", std::string("\xff\xfe\0{", 4), "{\"a\":[[[[[[",
                                  std::string(300, '[')};
  for (const app::CommandRow& row : app::command_table()) {
    if (row.group == app::CommandGroup::Service) continue;  // they reach the network
    if (row.name == "create_browser_window" || row.name == "hide_to_tray") continue;
    // The answer itself does not matter and is dropped; the test is the check inside call() that
    // exactly one came.
    for (const std::string& p : payloads) (void)call(std::string(row.name), p);
  }
}

}  // namespace
