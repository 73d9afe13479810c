#pragma once
// The page argument of the commands that load a page: a URL, or a file path
// taken as its file: URL.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace cli {

// The widest page the page-loading commands draw.
inline constexpr uint32_t kMaxPageWidth = 16384;

// A decimal integer in [1, max], digits only.
bool read_page_dimension(const std::string& text, uint32_t max, uint32_t& out);

// Whether the argument is meant as a URL rather than a file path: it names a
// scheme the loader fetches, or has "://" (a URL of another scheme, or one
// that does not parse, is then refused by the loader as a bad url).
bool names_url(std::string_view target);

// The URL to load for the argument. Error: "COMMAND: cannot make a file url of PATH".
base::Result<std::string> page_url_of_target(const std::string& target, std::string_view command);

// Runs `draw` on the layout thread with the layout viewport the window's size:
// with a height given, viewport units, fixed boxes and media queries see
// W x H; without one (0) the height stays modelled from the width. Like a
// headless browser's screenshot, the drawing shows no scrollbars: boxes whose
// overflow is `scroll` keep no room for them.
void draw_in_window(uint32_t window_height, const std::function<void()>& draw);

}  // namespace cli
