#pragma once
// One painted frame of the engine as the chrome receives it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace engine_bridge {

struct FrameLink {
  double x = 0, y = 0, width = 0, height = 0;
  std::string href;
};

struct EngineFrame {
  std::string png_base64;
  uint32_t width = 0;
  uint32_t height = 0;
  std::string engine;
  std::vector<FrameLink> links;
  std::optional<std::string> nav_href;
  double video_ms = 0;
  uint32_t page_height = 0;
  uint32_t band_y = 0;
  bool unchanged = false;

  // The frame of RGBA pixels (width x height, rows from the top) as a PNG in
  // base64, no links, no navigation target, the page as tall as the pixels.
  static base::Result<EngineFrame> make(std::span<const uint8_t> rgba, uint32_t width, uint32_t height,
                                        std::string_view engine);
  // {"pngBase64","width","height","engine","links","navHref","videoMs","pageHeight","bandY","unchanged"}.
  std::string to_json() const;
};

}  // namespace engine_bridge
