/*
 * Checks the key-value settings and the window size that is kept among them as text. Saving turns
 * two numbers into "WIDTHxHEIGHT" under the key window_size, and opening parses that text back,
 * falling back to a default when it can't be used. Each case gets a fresh in-memory store, so a
 * stored value can't come from an earlier case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "storage/settings.h"
#include "storage/storage.h"
#include "storage/window_size.h"

namespace {

// Gives null after recording a failure if the store can't be opened.
std::unique_ptr<storage::Storage> temp_store() {
  auto s = storage::Storage::open_unkeyed(":memory:");
  EXPECT_TRUE(s) << s.error();
  return s ? std::move(*s) : nullptr;
}

TEST(Settings, MissingKeyIsNullAndASecondSetReplaces) {
  auto db = temp_store();
  // A missing key is a successful empty result; errors are kept for database failures.
  EXPECT_EQ(storage::setting_get(*db, "theme").value(), std::nullopt);
  ASSERT_TRUE(storage::setting_set(*db, "theme", "dark"));
  ASSERT_TRUE(storage::setting_set(*db, "theme", "light"));
  EXPECT_EQ(storage::setting_get(*db, "theme").value(), "light");
  auto lock = db->lock();
  // One row after two sets shows that the second replaced the first instead of adding to it.
  auto n = lock.db().prepare("SELECT count(*) FROM settings");
  ASSERT_TRUE(n && n->step().value_or(false));
  EXPECT_EQ(n->column_int64(0), 1);
}

TEST(Settings, DatabaseErrorsComeBackAsText) {
  auto db = temp_store();
  {
    // Dropping the table makes the next statements fail. The block ends the lock before the
    // settings calls run.
    auto lock = db->lock();
    ASSERT_TRUE(lock.db().exec("DROP TABLE settings"));
  }
  auto got = storage::setting_get(*db, "k");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error(), "no such table: settings");
  EXPECT_EQ(storage::setting_set(*db, "k", "v").error(), "no such table: settings");
}

// The lower bound of 200 is tested before rounding: 199.9 would round to 200 but is refused. One
// bad side is enough to store nothing.
TEST(WindowSize, SavingRoundsAndRefusesSmallOrNonFiniteSizes) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    double w, h;
    std::optional<std::string> stored;
  } cases[] = {
      {1440.6, 899.5, "1441x900"},
      {200, 200, "200x200"},
      {2.5e4, 1e300, "25000x9223372036854775807"},  // saturates instead of overflowing
      {199.9, 900, std::nullopt},
      {900, 199.9, std::nullopt},
      {nan, 900, std::nullopt},
      {900, inf, std::nullopt},
      {-inf, 900, std::nullopt},
  };
  for (const Case& c : cases) {
    auto db = temp_store();
    storage::save_window_size(db.get(), c.w, c.h);
    EXPECT_EQ(storage::setting_get(*db, "window_size").value(), c.stored) << c.w << " x " << c.h;
  }
  storage::save_window_size(nullptr, 1440, 900);  // not registered yet: nothing happens
}

// Text that parses is accepted from 200 to 20000 a side, then raised to at least 1000 by 680:
// "200x20000" opens at 1000 by 20000. If either side fails, both fall back to 1280 by 820. The
// literal with the multiplication sign is split because the hex escape would otherwise swallow the
// digits after it.
TEST(WindowSize, SavedTextDecidesTheOpeningSize) {
  struct Case {
    const char* saved;  // nullptr: no row
    storage::WindowSize opens;
  } cases[] = {
      {"800x600", {1000, 680}},
      {"1600x1000", {1600, 1000}},
      {" 1500 x 900 ", {1500, 900}},
      {"+1500x900", {1500, 900}},
      {"1e3x900", {1000, 900}},
      {"1500.5x900.25", {1500.5, 900.25}},
      {"200x20000", {1000, 20000}},
      {"1500\xC3\x97" "900", {1280, 820}},  // the multiplication sign is not the letter x
      {"x", {1280, 820}},
      {"widexhigh", {1280, 820}},
      {"30000x900", {1280, 820}},
      {"199x900", {1280, 820}},
      {"1500X900", {1280, 820}},
      {"infx900", {1280, 820}},
      {"nanx900", {1280, 820}},
      {"+-1500x900", {1280, 820}},
      {"1500x900x1", {1280, 820}},
      {"", {1280, 820}},
      {nullptr, {1280, 820}},
  };
  for (const Case& c : cases) {
    auto db = temp_store();
    if (c.saved) {
      ASSERT_TRUE(storage::setting_set(*db, "window_size", c.saved));
    }
    EXPECT_EQ(storage::initial_window_size(db.get()), c.opens) << (c.saved ? c.saved : "(none)");
  }
  EXPECT_EQ(storage::initial_window_size(nullptr), storage::kDefaultWindowSize);
  auto db = temp_store();
  // The round trip goes through the stored text "1441x900", which is above the minimum and so
  // comes back as it is.
  storage::save_window_size(db.get(), 1440.6, 899.5);
  EXPECT_EQ(storage::initial_window_size(db.get()), (storage::WindowSize{1441, 900}));
}

}  // namespace
