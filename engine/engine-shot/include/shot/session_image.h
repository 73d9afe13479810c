#pragma once
// A decoded image of an element: RGBA8 pixels (rows top down) behind a
// reference count, never changed after creation, so one image can serve many
// elements and boxes without copying.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dom/node.h"

namespace shot {

struct SessionImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::shared_ptr<const std::vector<uint8_t>> pixels;  // width × height × 4 bytes
  // An SVG image's source, so that it can be drawn again at the size a box
  // gives it; null for raster images.
  std::shared_ptr<const std::string> svg_text;
};

using SessionImageMap = std::unordered_map<dom::NodeId, SessionImage>;

}  // namespace shot
