#pragma once
// The remembered size of the last resized or closed browser window, in the
// setting "window_size" as WIDTHxHEIGHT (logical units, whole numbers).
#include <optional>
#include <string_view>

namespace storage {

class Storage;

struct WindowSize {
  double width = 0;
  double height = 0;
  bool operator==(const WindowSize&) const = default;
};

inline constexpr WindowSize kDefaultWindowSize{1280, 820};
inline constexpr WindowSize kMinimumWindowSize{1000, 680};

// The saved size when the text is usable: split at the first "x", each side
// trimmed and a decimal number, both finite and within 200 to 20000.
std::optional<WindowSize> parse_window_size(std::string_view text);

// The size a new window opens at: the saved size raised to the minimum, or the
// default when there is none (no store, no row, a failed read, an unusable text).
WindowSize initial_window_size(const Storage* db);

// Saves the size rounded half away from zero; nothing when either number is not
// finite or below 200, or when there is no store. A failed write is ignored.
void save_window_size(const Storage* db, double width, double height);

}  // namespace storage
