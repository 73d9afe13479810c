/*
 * Keeps the window size between runs as one settings value such as "1280x720". Saving rounds both
 * sides to whole numbers; loading parses them strictly and falls back to the default size when
 * there is no store, no value or an unusable one.
 */
#include "storage/window_size.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "base/unicode.h"
#include "storage/settings.h"
#include "storage/storage.h"

namespace storage {

namespace {

constexpr double kSavedSizeMin = 200, kSavedSizeMax = 20000;

// A decimal number with an optional sign (from_chars takes no "+").
std::optional<double> parse_window_dimension(std::string_view text) {
  text = base::trim_white_space(text);
  // Only a plus before something other than a sign is dropped. "+800" becomes "800", while "+-800"
  // keeps its plus and is refused by from_chars.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // The whole text must be used up, so "800px" is refused.
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

// from_chars also accepts "inf" and "nan", which the finite check turns away.
bool usable_dimension(double v) { return std::isfinite(v) && v >= kSavedSizeMin && v <= kSavedSizeMax; }

// Rounds half away from zero, saturating at the signed 64-bit range.
int64_t rounded_dimension(double v) {
  double r = std::round(v);
  // As a double this constant is 2^63, one more than INT64_MAX. The test has to be >=, since
  // casting 2^63 itself would be undefined.
  if (r >= 9223372036854775807.0) return INT64_MAX;
  if (r <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(r);
}

}  // namespace

std::optional<WindowSize> parse_window_size(std::string_view text) {
  // Splits at the first x, so "1x2x3" leaves "2x3" as the height, which does not parse.
  size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  std::optional<double> w = parse_window_dimension(text.substr(0, x));
  std::optional<double> h = parse_window_dimension(text.substr(x + 1));
  if (!w || !h || !usable_dimension(*w) || !usable_dimension(*h)) return std::nullopt;
  return WindowSize{*w, *h};
}

WindowSize initial_window_size(const Storage* db) {
  if (!db) return kDefaultWindowSize;
  auto value = setting_get(*db, "window_size");
  // Two separate misses: the read failed, or it worked and found no row.
  if (!value || !*value) return kDefaultWindowSize;
  std::optional<WindowSize> saved = parse_window_size(**value);
  if (!saved) return kDefaultWindowSize;
  return WindowSize{std::max(saved->width, kMinimumWindowSize.width),
                    std::max(saved->height, kMinimumWindowSize.height)};
}

void save_window_size(const Storage* db, double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width < kSavedSizeMin || height < kSavedSizeMin) return;
  if (!db) return;
  // A size of 1280.5 by 720 is stored as "1281x720".
  std::string value = std::to_string(rounded_dimension(width)) + "x" + std::to_string(rounded_dimension(height));
  auto lock = db->lock();
  auto stmt = lock.db().prepare(
      "INSERT INTO settings(key, value) VALUES(?1, ?2)\n"
      "                 ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!stmt) return;
  stmt->bind(1, "window_size").bind(2, value);
  (void)stmt->run();
}

}  // namespace storage
