#include <gtest/gtest.h>

#include <chrono>

#include "tabs/window_label.h"

namespace {

TEST(WindowLabel, MillisecondsThenNanosecondsAsDigits) {
  EXPECT_EQ(tabs::window_label_text(1734220000123, 4567890), "17342200001234567890");
  EXPECT_EQ(tabs::window_label_text(0, 0), "00");
  EXPECT_EQ(tabs::window_label_text(5, 7), "57");  // no zeros padded into the nanoseconds

  using namespace std::chrono;
  uint64_t before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  std::string a = tabs::new_window_label();
  std::string b = tabs::new_window_label();
  EXPECT_EQ(a.find_first_not_of("0123456789"), std::string::npos) << a;
  EXPECT_NE(a, b);  // even within one millisecond, the nanoseconds differ
  // The label starts with the 13 digits of the current millisecond.
  uint64_t label_ms = std::stoull(a.substr(0, 13));
  EXPECT_GE(label_ms, before);
  EXPECT_LE(label_ms, before + 60000);
}

}  // namespace
