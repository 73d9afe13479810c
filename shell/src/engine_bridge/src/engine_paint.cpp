#include "engine_bridge/engine_paint.h"

#include "layout/driver.h"
#include "shot/font_set.h"
#include "shot/render_html.h"

namespace engine_bridge {

base::Result<EngineFrame> engine_paint(std::string_view html, std::string_view css, uint32_t width) {
  const shot::FontSet fonts = shot::load_font_set();
  paint::Canvas canvas;
  layout::run_on_layout_thread([&] { canvas = shot::paint_html(html, css, width == 0 ? 1 : width, fonts); });
  if (canvas.empty()) return base::fail("engine paint: canvas size refused");
  return EngineFrame::make(canvas.pixels, canvas.width, canvas.height, kEngineName);
}

}  // namespace engine_bridge
