// Any HTML, with any CSS after the first NUL byte, rendered at width 320 over
// the two built-in faces: always a white-based canvas 320 wide and 64 to
// 20000 rows high, within the page, image, SVG and decoder caps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "layout/driver.h"
#include "shot/font_set.h"
#include "shot/page_style_text.h"
#include "shot/render_html.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const shot::FontSet fonts = {shot::builtin_text_font(), shot::builtin_mono_font()};
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t nul = input.find('\0');
  const std::string_view html = input.substr(0, nul);
  const std::string_view css = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  paint::Canvas canvas;
  layout::run_on_layout_thread([&] { canvas = shot::render_html(html, css, 320, fonts); });
  if (canvas.width != 320 || canvas.height < shot::kMinPageHeight || canvas.height > shot::kMaxShotPageHeight ||
      canvas.pixels.size() != size_t{canvas.width} * canvas.height * 4)
    std::abort();
  return 0;
}
