/*
 * Drives the tab commands against a FakeHost and checks what the views, the host's call log and
 * the error texts look like afterwards. Most tests go the full way a command goes: JSON text is
 * built, read into an argument struct by a tabs reader, and handed to a command with the name of
 * the invoking window. The reader tests stop at the struct and pin exact messages, since callers
 * see that text. The fixture holds two windows because nearly every command must act on the
 * invoking window's own tabs and refuse or pass over everything else. Refusals by the platform are
 * staged with fail_next just before the call that should meet them.
 */
#include "tabs/tab_commands.h"

#include <gtest/gtest.h>

#include <limits>

#include "host/fake_host.h"

namespace {

// Uses EXPECT because ASSERT returns from the function without a value and so cannot stand in one
// that returns something. Text that does not parse marks the test as failed, and the caller goes
// on with a default JsonValue.
base::JsonValue json(std::string_view text) {
  auto v = base::parse_json(text);
  EXPECT_TRUE(v.has_value()) << text;
  return v.value_or(base::JsonValue{});
}

// Leaves out permissions and testHooks, the two optional keys, so each use of it also relies on
// their defaults.
constexpr std::string_view kPrivacy =
    R"({"blockTrackers":true,"fingerprintResistance":false,"httpsOnly":false,"seed":7})";

// The id and url are pasted between quotes without escaping, so they must hold no quote or
// backslash. The rect is pasted as raw JSON, which lets a test pass a rect with a missing or extra
// key.
std::string create_args(std::string_view id, std::string_view url, std::string_view rect, bool visible = true) {
  return std::string(R"({"tabId":")") + std::string(id) + R"(","url":")" + std::string(url) + R"(","rect":)" +
         std::string(rect) + R"(,"visible":)" + (visible ? "true" : "false") + R"(,"incognito":false,"privacy":)" +
         std::string(kPrivacy) + "}";
}

// GoogleTest builds a new fixture for each test, so views, calls and staged failures do not carry
// over. Only "main" gets a chrome view here; "win-1" has a window and nothing in it.
struct TabsFixture : ::testing::Test {
  host::FakeHost fake;
  // A failed ASSERT in SetUp keeps the test body from running, so the tests may count on both
  // windows and the chrome view.
  void SetUp() override {
    ASSERT_TRUE(fake.create_window("main", {"Ombrix Browser", 1280, 820, 1000, 680}).has_value());
    ASSERT_TRUE(fake.create_window("win-1", {"Ombrix Browser", 1280, 820, 1000, 680}).has_value());
    ASSERT_TRUE(fake.create_webview("main", "chrome", {"ombrix-app://chrome/", {0, 0, 1280, 820}, true, "", false}).has_value());
  }
  // Joins the two halves of the command. An error from reading the arguments and one from creating
  // the view come back through the same Result, so a test sees only the text.
  base::Result<void> create(std::string_view window, std::string_view args_text) {
    auto args = tabs::read_create_tab_args(json(args_text));
    if (!args) return std::unexpected(args.error());
    return tabs::create_tab(fake, window, *args);
  }
};

TEST_F(TabsFixture, CreatesTheTabViewAtItsRectWithTheTabUserAgent) {
  // Scheme and host are given in mixed case and without a path, so the stored URL shows whether
  // the parsed form or the raw text was passed on.
  ASSERT_TRUE(create("main", create_args("tab-1", "HTTPS://Example.COM", R"({"x":0,"y":82,"width":1280,"height":738.5})")));
  const auto* v = fake.view("tab-1");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->window, "main");
  EXPECT_EQ(v->options.url, "https://example.com/") << "the parsed URL's serialisation is loaded";
  // The half pixel in the height must survive; the rect is not rounded to whole pixels.
  EXPECT_EQ(v->options.rect, (host::Rect{0, 82, 1280, 738.5}));
  EXPECT_EQ(v->options.user_agent, tabs::kTabUserAgent);
  // Pins the length of the constant itself. The line before compares the view with that same
  // constant and would still pass if its text were changed.
  EXPECT_EQ(v->options.user_agent.size(), 111u);
  EXPECT_FALSE(v->options.chrome);
  EXPECT_TRUE(v->visible);
  // Any absolute URL; a hidden, 1 x 1 tab from a degenerate rect.
  ASSERT_TRUE(create("main", create_args("tab-2", "about:blank", R"({"x":5,"y":6,"width":0,"height":-5,"extra":1})", false)));
  // Only the size is raised to the minimum: width 0 and height -5 both become 1, while x 5 and y 6
  // stay. The unknown key "extra" is skipped by the reader.
  EXPECT_EQ(fake.view("tab-2")->options.rect, (host::Rect{5, 6, 1, 1}));
  EXPECT_FALSE(fake.view("tab-2")->visible);
}

TEST_F(TabsFixture, RefusesTakenLabelsAndRelativeUrlsCreatingNothing) {
  ASSERT_TRUE(create("main", create_args("tab-1", "https://a.test/", R"({"x":0,"y":0,"width":9,"height":9})")));
  // Taken after tab-1 exists, so any view made by a refused call below shows up as a different
  // count.
  const size_t views_before = fake.views.size();
  struct Case {
    std::string_view window, id, url, error;
  };
  // The invoking window changes the answer for the same id. From "win-1" the id chrome-win-1 is
  // reported as existing, although the fixture made no such view, because it is the window's own
  // chrome label; from "main" it is an invalid tab id. "chromeX" shows that the whole chrome
  // prefix is reserved, not just exact labels.
  for (const Case& c : {Case{"main", "tab-1", "https://b.test/", "webview tab-1 already exists"},
                        Case{"main", "chrome", "https://b.test/", "webview chrome already exists"},
                        Case{"win-1", "chrome-win-1", "https://b.test/", "webview chrome-win-1 already exists"},
                        Case{"main", "main", "https://b.test/", "invalid tab id main"},
                        Case{"main", "gpu-view", "https://b.test/", "invalid tab id gpu-view"},
                        Case{"main", "chrome-win-1", "https://b.test/", "invalid tab id chrome-win-1"},
                        Case{"main", "chromeX", "https://b.test/", "invalid tab id chromeX"},
                        Case{"main", "tab-3", "plain words", "invalid url plain words: relative URL without a base"},
                        Case{"main", "tab-3", "/just/a/path", "invalid url /just/a/path: relative URL without a base"},
                        Case{"main", "tab-3", "http://a.test:99999/", "invalid url http://a.test:99999/: invalid port number"},
                        Case{"main", "tab-3", "https://", "invalid url https://: empty host"}}) {
    // The rect is valid in each case, so the refusal can only come from the id or the URL.
    auto r = create(c.window, create_args(c.id, c.url, R"({"x":0,"y":0,"width":9,"height":9})"));
    ASSERT_FALSE(r.has_value()) << c.id << " " << c.url;
    EXPECT_EQ(r.error(), c.error);
  }
  EXPECT_EQ(fake.views.size(), views_before);
  // The platform's refusal is reported with its reason.
  fake.fail_next("create_webview", "no display");
  // The id and URL are both acceptable here, so the call gets as far as the host, whose reason is
  // appended after the fixed prefix.
  EXPECT_EQ(create("main", create_args("tab-4", "https://c.test/", R"({"x":0,"y":0,"width":9,"height":9})")).error(),
            "failed to create tab webview: no display");
}

// Calls the readers directly with small texts. The wording is compared in full, including the type
// names and the backquotes, so a change of phrase in a reader fails here.
TEST(TabArgs, RecordReadersGiveTheJsonReadersMessages) {
  struct Case {
    std::string_view text, error;
  };
  // In order: an absent key, a repeated known key, a wrong field type, an array that is too short,
  // and a value that is neither object nor array. A repeated key is an error even when both values
  // would be valid.
  const Case rects[] = {
      {R"({"x":0,"y":0,"width":1})", "missing field `height`"},
      {R"({"x":0,"x":1,"y":0,"width":1,"height":1})", "duplicate field `x`"},
      {R"({"x":"0","y":0,"width":1,"height":1})", "invalid type: string \"0\", expected f64"},
      {R"([1,2,3])", "invalid length 3, expected struct WebviewRect with 4 elements"},
      {R"(7)", "invalid type: integer `7`, expected struct WebviewRect"},
  };
  for (const Case& c : rects) EXPECT_EQ(tabs::read_webview_rect(json(c.text)).error(), c.error) << c.text;
  // The array form needs all 6 elements, while the object form may drop permissions and testHooks.
  // That is why a missing seed is reported as a field, but 5 elements as a length.
  const Case privacy[] = {
      {R"({"blockTrackers":true,"fingerprintResistance":false,"httpsOnly":false})", "missing field `seed`"},
      {R"({"blockTrackers":true,"fingerprintResistance":false,"httpsOnly":false,"seed":1,"seed":2})",
       "duplicate field `seed`"},
      {R"({"blockTrackers":1,"fingerprintResistance":false,"httpsOnly":false,"seed":1})",
       "invalid type: integer `1`, expected a boolean"},
      {R"([true,false,false,null,1])", "invalid length 5, expected struct PrivacyConfig with 6 elements"},
      {R"("x")", "invalid type: string \"x\", expected struct PrivacyConfig"},
  };
  // The number 1 is not taken as true: booleans must be written as booleans.
  for (const Case& c : privacy) EXPECT_EQ(tabs::read_privacy_config(json(c.text)).error(), c.error) << c.text;
  // Extra keys are skipped, even repeated; the array forms read like the objects.
  EXPECT_EQ(*tabs::read_webview_rect(json(R"({"x":1,"y":2.5,"width":3e2,"height":4,"z":9,"z":9})")),
            (host::Rect{1, 2.5, 300, 4}));
  // The array form goes by position: x, y, width, height.
  EXPECT_EQ(*tabs::read_webview_rect(json("[1,2.5,300,4]")), (host::Rect{1, 2.5, 300, 4}));
  // Mixes the forms on purpose: the first entry is an object holding an array rect, the second an
  // array holding an object rect. The repeated key "pinned" is unknown to the reader, so its
  // repetition is no error.
  auto layouts = tabs::read_layouts(json(
      R"({"layouts":[{"tabId":"a","rect":[0,1,2,3],"pinned":true,"pinned":false},["b",{"x":4,"y":5,"width":6,"height":7}]]})"));
  ASSERT_TRUE(layouts.has_value()) << layouts.error();
  // An ASSERT, because the next lines index both elements.
  ASSERT_EQ(layouts->size(), 2u);
  EXPECT_EQ((*layouts)[0].tab_id, "a");
  EXPECT_EQ((*layouts)[0].rect, (host::Rect{0, 1, 2, 3}));
  EXPECT_EQ((*layouts)[1].rect, (host::Rect{4, 5, 6, 7}));
  // An error inside an entry is prefixed with the argument and the command, but not with the index
  // of the entry.
  EXPECT_EQ(tabs::read_layouts(json(R"({"layouts":[{"tabId":"a"}]})")).error(),
            "invalid args `layouts` for command `layout_webviews`: missing field `rect`");
  EXPECT_EQ(tabs::read_layouts(json(R"({"layouts":[["a"]]})")).error(),
            "invalid args `layouts` for command `layout_webviews`: invalid length 1, expected struct WebviewLayout with 2 elements");
  // Only the refusal is checked here, not its wording.
  EXPECT_FALSE(tabs::read_layouts(json(R"({"layouts":{}})")).has_value());
  // The command surface names the argument and the command.
  std::string args = create_args("t", "https://a.test/", R"({"x":0,"y":0,"width":1})");
  // The inner text is the same one the bare rect reader gives for this rect in the first case
  // above; the command reader only puts its prefix in front.
  EXPECT_EQ(tabs::read_create_tab_args(json(args)).error(),
            "invalid args `rect` for command `create_tab`: missing field `height`");
}

// The serialised text is compared as a whole, so key order, number format and the writing of
// defaults are all fixed by this test.
TEST(TabArgs, PrivacyReadsBothFormsAndWritesItsKeysInOrder) {
  auto p = tabs::read_privacy_config(json(kPrivacy));
  ASSERT_TRUE(p.has_value());
  // Both keys are absent from kPrivacy: permissions reads as null and testHooks as false, and both
  // are still written out below.
  EXPECT_TRUE(p->permissions.is_null());
  EXPECT_FALSE(p->test_hooks);
  // The seed is held as a floating-point number, so the 7 that was read is written as 7.0.
  EXPECT_EQ(p->serialize(),
            R"({"blockTrackers":true,"fingerprintResistance":false,"httpsOnly":false,"permissions":null,"seed":7.0,"testHooks":false})");
  // The array form takes the fields in the order in which serialize writes them: blockTrackers,
  // fingerprintResistance, httpsOnly, permissions, seed, testHooks.
  auto a = tabs::read_privacy_config(
      json(R"([false,true,true,{"https://b.test":{"mic":"block","camera":"ask"},"https://a.test":[1,2.50,-0,1e3]},0.25,true])"));
  ASSERT_TRUE(a.has_value()) << a.error();
  // Permissions may hold arbitrary JSON and is written back with sorted keys at each level, so
  // a.test moves ahead of b.test and camera ahead of mic. Inside it, numbers keep their kind: 1
  // stays an integer, 2.50 becomes 2.5, -0 keeps its sign and 1e3 becomes 1000.0.
  EXPECT_EQ(a->serialize(),
            R"({"blockTrackers":false,"fingerprintResistance":true,"httpsOnly":true,)"
            R"("permissions":{"https://a.test":[1,2.5,-0,1000.0],"https://b.test":{"camera":"ask","mic":"block"}},)"
            R"("seed":0.25,"testHooks":true})");
  // Only the exact string "block" under the origin and permission counts. "ask" does not block, an
  // origin whose value is an array does not block, and neither does an origin with no entry.
  EXPECT_TRUE(a->blocks("https://b.test", "mic"));
  EXPECT_FALSE(a->blocks("https://b.test", "camera"));
  EXPECT_FALSE(a->blocks("https://a.test", "mic"));
  EXPECT_FALSE(a->blocks("https://c.test", "mic"));
}

TEST_F(TabsFixture, LayoutPlacesListedTabsAndHidesTheRest) {
  for (std::string_view id : {"tab-1", "tab-2", "tab-3"})
    ASSERT_TRUE(create("main", create_args(id, "https://a.test/", R"({"x":0,"y":0,"width":9,"height":9})")));
  ASSERT_TRUE(fake.create_webview("win-1", "tab-9", {"https://a.test/", {0, 0, 9, 9}, false, "", false}).has_value());
  // Only the last entry names a tab of "main". The other two put a label from another window and
  // an unknown label ahead of it, so stopping at either would leave tab-2 unplaced.
  auto layouts = tabs::read_layouts(json(
      R"({"layouts":[{"tabId":"tab-9","rect":{"x":0,"y":0,"width":5,"height":5}},
                     {"tabId":"nope","rect":{"x":0,"y":0,"width":5,"height":5}},
                     {"tabId":"tab-2","rect":{"x":0,"y":82,"width":0,"height":0.5}}]})"));
  ASSERT_TRUE(layouts.has_value()) << layouts.error();
  // Entries that match no tab of the window are passed over without an error.
  ASSERT_TRUE(tabs::layout_webviews(fake, "main", *layouts));
  EXPECT_FALSE(fake.view("tab-1")->visible);
  EXPECT_TRUE(fake.view("tab-2")->visible);
  EXPECT_FALSE(fake.view("tab-3")->visible);
  // Layout applies the same minimum as creation: 0 by 0.5 becomes 1 by 1, with y 82 kept.
  EXPECT_EQ(fake.view("tab-2")->bounds, (host::Rect{0, 82, 1, 1}));
  // The chrome view is not in the list either, yet hiding the unlisted views must not reach it.
  EXPECT_TRUE(fake.view("chrome")->visible);
  EXPECT_EQ(fake.view("tab-9")->bounds, (host::Rect{0, 0, 9, 9})) << "another window's tab is not touched";
  // An empty list hides every tab and leaves the chrome alone.
  ASSERT_TRUE(tabs::layout_webviews(fake, "main", {}));
  EXPECT_FALSE(fake.view("tab-2")->visible);
  EXPECT_TRUE(fake.view("chrome")->visible);
  // Searches the call log as well as the final state, so a hide that is later undone by a show
  // would also be caught.
  for (const std::string& call : fake.calls) EXPECT_NE(call, "hide_webview chrome");
}

TEST_F(TabsFixture, LayoutStopsAtTheFirstFailureKeepingEarlierBounds) {
  // Both tabs start hidden with 9 by 9 bounds, so any change seen below comes from the layout
  // call.
  for (std::string_view id : {"tab-1", "tab-2"})
    ASSERT_TRUE(create("main", create_args(id, "https://a.test/", R"({"x":0,"y":0,"width":9,"height":9})", false)));
  fake.fail_next("show_webview", "show refused");
  // The order of this list matters: the staged refusal hits the first show, which belongs to
  // tab-1.
  const std::vector<tabs::WebviewLayout> layouts{{"tab-1", {1, 1, 50, 50}}, {"tab-2", {2, 2, 60, 60}}};
  EXPECT_EQ(tabs::layout_webviews(fake, "main", layouts).error(), "show refused");
  // Bounds are set before the view is shown, one entry at a time. So tab-1 has its new bounds
  // although its show was refused, and nothing is rolled back, while tab-2 is never reached.
  EXPECT_EQ(fake.view("tab-1")->bounds, (host::Rect{1, 1, 50, 50}));
  EXPECT_EQ(fake.view("tab-2")->bounds, (host::Rect{0, 0, 9, 9}));
  // A failed hide is ignored.
  fake.fail_next("hide_webview", "hide refused");
  // tab-1 is left off this list, so hiding it is what gets refused. The command still succeeds and
  // places tab-2.
  EXPECT_TRUE(tabs::layout_webviews(fake, "main", {{"tab-2", {2, 2, 60, 60}}}).has_value());
  EXPECT_TRUE(fake.view("tab-2")->visible);
}

}  // namespace

namespace {

TEST_F(TabsFixture, NavigateFindsOnlyTheInvokingWindowsTabs) {
  ASSERT_TRUE(create("main", create_args("tab-1", "https://a.test/", R"({"x":0,"y":0,"width":9,"height":9})")));
  ASSERT_TRUE(create("win-1", create_args("tab-2", "https://a.test/", R"({"x":0,"y":0,"width":9,"height":9})")));
  ASSERT_TRUE(tabs::navigate_tab(fake, "main", "tab-1", "HTTPS://B.test/x"));
  EXPECT_EQ(fake.view("tab-1")->uri, "https://b.test/x");
  // tab-2 does exist, but in "win-1"; the lookup is limited to the window that sent the command.
  EXPECT_EQ(tabs::navigate_tab(fake, "main", "tab-2", "https://b.test/").error(), "no webview tab-2");
  // The chrome view is in "main", yet it is answered like an unknown id, so a command cannot
  // navigate the browser's own interface.
  EXPECT_EQ(tabs::navigate_tab(fake, "main", "chrome", "https://b.test/").error(), "no webview chrome");
  EXPECT_EQ(tabs::navigate_tab(fake, "main", "tab-1", "example.com").error(),
            "invalid url example.com: relative URL without a base");
}

}  // namespace

namespace {

TEST_F(TabsFixture, ARectThatIsNotANumberBecomesOnePixel) {
  // JSON has no way to write NaN, so a valid rect is read first and the height is replaced in the
  // struct.
  auto args = tabs::read_create_tab_args(json(create_args("tab-n", "https://a.test/", R"({"x":3,"y":4,"width":0,"height":1})")));
  ASSERT_TRUE(args.has_value());
  // NaN compares false with every number, so a clamp that only tests for "less than 1" would let
  // it through. It has to end up as 1, like the width of 0.
  args->rect.height = std::numeric_limits<double>::quiet_NaN();
  // The argument text always says incognito false, so setting it here is what shows that the flag
  // reaches the view's options.
  args->incognito = true;
  ASSERT_TRUE(tabs::create_tab(fake, "main", *args));
  EXPECT_EQ(fake.view("tab-n")->options.rect, (host::Rect{3, 4, 1, 1}));
  EXPECT_TRUE(fake.view("tab-n")->options.incognito);
}

}  // namespace

namespace {

// Large enough that the one-pixel minimum never changes it, for tests where the rect does not
// matter.
constexpr std::string_view kSmallRect = R"({"x":0,"y":0,"width":9,"height":9})";

TEST_F(TabsFixture, CloseTabTwiceClosesOnceAndFreesTheId) {
  ASSERT_TRUE(create("main", create_args("tab-1", "https://a.test/", kSmallRect)));
  ASSERT_TRUE(create("win-1", create_args("tab-2", "https://a.test/", kSmallRect)));
  EXPECT_TRUE(tabs::close_tab(fake, "main", "tab-1"));
  EXPECT_TRUE(tabs::close_tab(fake, "main", "tab-1")) << "a second close finds nothing and is no error";
  // Another window's tab and the chrome view are not this window's tabs.
  EXPECT_TRUE(tabs::close_tab(fake, "main", "tab-2"));
  EXPECT_TRUE(tabs::close_tab(fake, "main", "chrome"));
  // The log is what tells one close from two, since both calls return success.
  EXPECT_EQ(std::ranges::count(fake.calls, std::string("close_webview tab-1")), 1);
  // Counts closes of any view, so the total of 1 also shows that tab-2 and chrome never reached
  // the host.
  EXPECT_EQ(std::ranges::count_if(fake.calls, [](const std::string& c) { return c.starts_with("close_webview"); }), 1);
  EXPECT_NE(fake.view("tab-2"), nullptr);
  EXPECT_NE(fake.view("chrome"), nullptr);
  // The id is free at once for a new tab.
  EXPECT_TRUE(create("main", create_args("tab-1", "https://b.test/", kSmallRect)));
  // Once the tab is found, a refusal by the host is returned as it stands, with no prefix. Success
  // without a close applies only to an id that is not found.
  fake.fail_next("close_webview", "close refused");
  EXPECT_EQ(tabs::close_tab(fake, "main", "tab-1").error(), "close refused");
}

TEST_F(TabsFixture, ViewCommandsMapToTheViewsOperationsOfTheInvokingWindowsTabsOnly) {
  ASSERT_TRUE(create("main", create_args("tab-1", "https://a.test/", kSmallRect)));
  ASSERT_TRUE(create("win-1", create_args("tab-2", "https://a.test/", kSmallRect)));
  using Op = tabs::TabOperation;
  struct Case {
    Op op;
    std::string_view call;
  };
  // Each operation must result in exactly one host call.
  for (const Case& c : {Case{Op::GoBack, "go_back tab-1"}, Case{Op::GoForward, "go_forward tab-1"},
                        Case{Op::Stop, "stop_loading tab-1"}, Case{Op::Reload, "reload tab-1"},
                        Case{Op::Focus, "focus_webview tab-1"}}) {
    // Empties the log so the comparison below sees only this operation's call, not those made
    // while creating the tabs.
    fake.calls.clear();
    ASSERT_TRUE(tabs::run_tab_operation(fake, "main", "tab-1", c.op)) << c.call;
    EXPECT_EQ(fake.calls, std::vector<std::string>{std::string(c.call)});
  }
  // Every command on an id that is not a tab of the window names the id, an empty one too.
  fake.calls.clear();
  // A tab of the other window, an unknown id, an empty id, and a view of this window that is not a
  // tab.
  for (std::string_view id : {"tab-2", "nope", "", "chrome"}) {
    // For the empty id the expected text ends in the space after "webview".
    const std::string expected = "no webview " + std::string(id);
    for (Op op : {Op::GoBack, Op::GoForward, Op::Stop, Op::Reload, Op::Focus})
      EXPECT_EQ(tabs::run_tab_operation(fake, "main", id, op).error(), expected);
    EXPECT_EQ(tabs::set_tab_zoom(fake, "main", id, 2).error(), expected);
    EXPECT_EQ(tabs::set_tab_muted(fake, "main", id, true).error(), expected);
    EXPECT_EQ(tabs::get_tab_url(fake, "main", id).error(), expected);
    EXPECT_EQ(tabs::navigate_tab(fake, "main", id, "https://b.test/").error(), expected);
    // Closing is the exception: for the same ids it succeeds and does nothing.
    EXPECT_EQ(tabs::close_tab(fake, "main", id), base::Result<void>());
  }
  // No refused command may reach the host at all. The message after << is evaluated only when the
  // check fails, so front() is not called on an empty list.
  EXPECT_TRUE(fake.calls.empty()) << fake.calls.front();
  // The URL is read before the tab is looked up.
  EXPECT_EQ(tabs::navigate_tab(fake, "main", "nope", "http://a.test:70000/").error(),
            "invalid url http://a.test:70000/: invalid port number");
}

TEST_F(TabsFixture, ZoomAndMuteAreHandedOverAndAZoomRefusalIsOnlyLogged) {
  ASSERT_TRUE(create("main", create_args("tab-1", "https://a.test/", kSmallRect)));
  ASSERT_TRUE(tabs::set_tab_zoom(fake, "main", "tab-1", 2));
  EXPECT_EQ(fake.view("tab-1")->zoom, 2);
  // The host's refusal does not reach the caller: the zoom command still returns success, unlike a
  // failed close.
  fake.fail_next("set_zoom", "invalid zoom factor");
  EXPECT_TRUE(tabs::set_tab_zoom(fake, "main", "tab-1", -1));
  ASSERT_TRUE(tabs::set_tab_muted(fake, "main", "tab-1", true));
  ASSERT_TRUE(tabs::set_tab_muted(fake, "main", "tab-1", false));
  const auto& scripts = fake.view("tab-1")->scripts;
  // One script per call, in call order; ASSERT guards the indexing below.
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0], tabs::mute_script(true));
  EXPECT_EQ(scripts[1], tabs::mute_script(false));
  // The two fixed pieces around the flag: 25 and 536 characters.
  constexpr std::string_view kHead = "(() => {\n  const muted = ";
  // The whole length is 25 + 4 + 536 = 565 for true and 25 + 5 + 536 = 566 for false. The ";\n"
  // after the flag belongs to the 536.
  for (bool muted : {true, false}) {
    const std::string s = tabs::mute_script(muted);
    const std::string_view flag = muted ? "true" : "false";
    ASSERT_TRUE(s.starts_with(std::string(kHead) + std::string(flag) + ";\n")) << s;
    EXPECT_EQ(s.size(), 25 + flag.size() + 536);
    EXPECT_TRUE(s.ends_with("    delete window.__ombrixMuteObserver;\n  }\n})()"));
  }
}

TEST_F(TabsFixture, TheTabUrlIsTheNormalisedSourceOrTheParsersReason) {
  ASSERT_TRUE(create("main", create_args("tab-1", "https://a.test/", kSmallRect)));
  struct Case {
    std::string_view source;
    base::Result<std::string> url;
  };
  // Unlike creating or navigating, this error does not repeat the URL: it reads "invalid url: "
  // and then the parser's reason.
  for (const Case& c : {Case{"HTTPS://Example.COM", std::string("https://example.com/")},
                        Case{"about:blank", std::string("about:blank")},
                        Case{"", base::fail("invalid url: relative URL without a base")},
                        Case{"http://a.test:99999/", base::fail("invalid url: invalid port number")},
                        Case{"http:///", base::fail("invalid url: empty host")}}) {
    // Sets the view's address directly, since navigate_tab would refuse or normalise these texts
    // before they got there.
    fake.views.at("tab-1").uri = std::string(c.source);
    EXPECT_EQ(tabs::get_tab_url(fake, "main", "tab-1"), c.url) << c.source;
  }
}

}  // namespace
