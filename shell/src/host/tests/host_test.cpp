/*
 * Exercises the small building blocks of the host: replies, pixel rectangles, the recording fake,
 * the menu key table and the detection of a lone Alt tap. Each test builds its own objects, so
 * none depends on the order of the run. Callbacks that deliver replies capture locals by
 * reference, so those locals are declared ahead of the replies and outlive them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <thread>

#include "host/alt_tap.h"
#include "host/fake_host.h"
#include "host/menu_accelerators.h"
#include "host/rect.h"

namespace {

TEST(Reply, DeliversTheFirstAnswerOnlyAndAnswersADroppedInvocation) {
  std::vector<std::string> got;
  {
    host::Reply reply([&](base::Result<std::string> r) { got.push_back(r ? "ok " + *r : "error " + r.error()); });
    // The copy shares the flag with the original: answering through one makes the other refuse.
    // When both leave the block, the destructor finds the flag set and adds nothing to `got`.
    host::Reply copy = reply;
    EXPECT_TRUE(copy.ok("null"));
    EXPECT_FALSE(reply.error("late"));
    EXPECT_FALSE(reply.ok("1"));
    EXPECT_TRUE(reply.answered());
  }
  { host::Reply dropped([&](base::Result<std::string> r) { got.push_back(r ? "ok " + *r : "error " + r.error()); }); }
  EXPECT_EQ(got, (std::vector<std::string>{"ok null", "error command was not answered"}));
}

TEST(Reply, RacingAnswersFromThreadsDeliverOnce) {
  std::atomic<int> delivered{0};
  host::Reply reply([&](base::Result<std::string>) { ++delivered; });
  std::vector<std::thread> threads;
  // Each thread holds its own copy of the reply. Odd threads answer with ok and even ones with
  // error; which one wins is left open, and only the count is checked.
  for (int i = 0; i < 8; ++i) threads.emplace_back([reply, i] { i % 2 ? reply.ok("1") : reply.error("x"); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(delivered.load(), 1);
}

TEST(Rect, SidesBelowOneOrNotNumbersBecomeOne) {
  EXPECT_EQ(host::at_least_one_pixel({3, 4, 0, -5}), (host::Rect{3, 4, 1, 1}));
  // A side of 0.5 is positive but still below one pixel, so it is raised as NaN is. The next case
  // shows that 1.5 passes without rounding.
  EXPECT_EQ(host::at_least_one_pixel({0, 0, NAN, 0.5}), (host::Rect{0, 0, 1, 1}));
  EXPECT_EQ(host::at_least_one_pixel({-2, 0, 1.5, 700}), (host::Rect{-2, 0, 1.5, 700}));
}

TEST(FakeHost, RecordsCallsAndFailsTheScriptedOperationOnce) {
  host::FakeHost fake;
  ASSERT_TRUE(fake.create_window("main", {"Ombrix Browser", 1280, 820, 1000, 680}).has_value());
  ASSERT_TRUE(fake.create_webview("main", "chrome", {"ombrix-app://chrome/", {0, 0, 1280, 820}, true, "", false}).has_value());
  ASSERT_TRUE(fake.create_webview("main", "tab-1", {"https://example.com/", {0, 82, 10, 10}, false, "", false}).has_value());
  // The scripted failure is used up by the first hide; the second goes through and really changes
  // the view's visibility.
  fake.fail_next("hide_webview", "hide refused");
  EXPECT_EQ(fake.hide_webview("tab-1").error(), "hide refused");
  EXPECT_TRUE(fake.hide_webview("tab-1").has_value());
  EXPECT_FALSE(fake.view("tab-1")->visible);
  EXPECT_EQ(fake.webview_labels("main"), (std::vector<std::string>{"chrome", "tab-1"}));
  // A label already in use is refused, so the list checked above stays at two views.
  EXPECT_FALSE(fake.create_webview("main", "tab-1", {}).has_value());
  // Entry 0 is the window's creation, which makes the first web view entry 1.
  EXPECT_EQ(fake.calls[1], "create_webview main chrome ombrix-app://chrome/ 0,0 1280x820 chrome");
  ASSERT_TRUE(fake.destroy_window("main").has_value());
  EXPECT_TRUE(fake.webview_labels("main").empty());
}

}  // namespace

namespace {

TEST(MenuAccelerators, KeysAreUniqueAndNamedTheWayTheKeyboardReportsThem) {
  // Key and Shift form the identity together, so "t" may stand twice. A repeated pair would leave
  // its second row out of reach, because menu_action_for stops at the first match.
  std::set<std::pair<std::string_view, bool>> seen;
  for (const host::MenuAccelerator& a : host::menu_accelerators()) {
    EXPECT_TRUE(seen.insert({a.key, a.shift}).second) << a.key;
    EXPECT_FALSE(a.action.empty()) << a.key;
  }
  EXPECT_EQ(host::menu_action_for("t", false), "new-tab");
  EXPECT_EQ(host::menu_action_for("t", true), "reopen-tab");
  EXPECT_EQ(host::menu_action_for("Tab", true), "prev-tab");
  // Shift must match as well: "w" is bound only without it.
  EXPECT_EQ(host::menu_action_for("w", true), "");
  EXPECT_EQ(host::menu_action_for("a", false), "");
  EXPECT_TRUE(host::menu_action_types_into_chrome("location"));
  EXPECT_FALSE(host::menu_action_types_into_chrome("reload"));
  // Alt with the arrows steps through history; Ctrl+N is the shell's even over the chrome.
  EXPECT_EQ(host::alt_action_for("Left"), "back");
  EXPECT_EQ(host::alt_action_for("Right"), "forward");
  EXPECT_EQ(host::alt_action_for("Up"), "");
  EXPECT_TRUE(host::menu_action_is_the_shells(host::menu_action_for("n", false)));
  EXPECT_FALSE(host::menu_action_is_the_shells("new-tab"));
}

}  // namespace

// Alt alone shows the menu bar; Alt with an arrow steps through history and
// must not, also when the web view hands the Alt press back after the arrow.
TEST(AltTap, OnlyAnAltPressedAndReleasedAloneIsATap) {
  // The times are unsigned 32-bit values that wrap around: from 0xFFFFFFF0 to 5 is 16 + 5 = 21
  // steps forward. The cases also show that other modifiers rule out a tap when reported with the
  // Alt press, but not when reported with its release.
  struct Key {
    bool alt, pressed, other_modifiers;
    uint32_t time;
  };
  struct Case {
    const char* name;
    std::vector<Key> keys;
    bool tap_at_end;
  };
  const Case cases[] = {
      {"alt alone", {{true, true, false, 10}, {true, false, true, 20}}, true},
      {"alt with left", {{true, true, false, 10}, {false, true, true, 20}, {false, false, true, 30}, {true, false, true, 40}},
       false},
      // The Alt press comes again, late, with its own old time: it is no new press.
      {"alt press handed back after the arrow",
       {{true, true, false, 10}, {false, true, true, 20}, {false, false, true, 30}, {true, true, false, 10},
        {true, false, true, 40}},
       false},
      {"alt under control", {{true, true, true, 10}, {true, false, true, 20}}, false},
      {"across the clock's wrap", {{true, true, false, 0xFFFFFFF0u}, {true, false, true, 5}}, true},
  };
  for (const Case& c : cases) {
    host::AltTap tap;
    bool last = false;
    // Only the answer to the final key event counts, which in every case is the release of Alt.
    for (const Key& k : c.keys) last = tap.on_key(k.alt, k.pressed, k.other_modifiers, k.time);
    EXPECT_EQ(last, c.tap_at_end) << c.name;
  }
}
