// The page argument of the page-loading commands.
#include "commands/page_target.h"

#if __has_include("shot/local_file_url.h")
#include <charconv>

#include "base/ascii.h"
#include "css/style_settings.h"
#include "layout/driver.h"
#include "layout/length.h"
#include "shot/gpu_filters.h"
#include "shot/local_file_url.h"

namespace cli {

bool read_page_dimension(const std::string& text, uint32_t max, uint32_t& out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= max;
}

bool names_url(std::string_view target) {
  return base::starts_with_ignore_ascii_case(target, "http:") || base::starts_with_ignore_ascii_case(target, "https:") ||
         base::starts_with_ignore_ascii_case(target, "file:") || target.find("://") != std::string_view::npos;
}

base::Result<std::string> page_url_of_target(const std::string& target, std::string_view command) {
  if (names_url(target)) return target;
  auto file_url = shot::file_url_of_path(target);
  if (!file_url) return base::fail(std::string(command) + ": cannot make a file url of " + target);
  return std::move(*file_url);
}

void draw_in_window(uint32_t window_height, const std::function<void()>& draw) {
  layout::run_on_layout_thread([&] {
    // Large blurs go to the GPU (same bytes) unless OMBRIX_NO_GPU says
    // otherwise; the device is opened by the first one.
    shot::install_gpu_blur_hook();
    css::set_window_height(static_cast<float>(window_height));
    // The drawing paints no scrollbars, so boxes keep no room for them.
    layout::set_scrollbars_take_room(false);
    draw();
    layout::set_scrollbars_take_room(true);
    css::set_window_height(0);
  });
}

}  // namespace cli
#endif
