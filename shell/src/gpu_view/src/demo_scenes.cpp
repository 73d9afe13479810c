/*
 * Builds two fixed scenes of display items, stretched to the frame's size, which the presenter can
 * show in place of a painted frame. The full-size background comes first in each list, and the
 * shadow stands before the card it belongs to.
 */
#include <cmath>

#include "gpu_view/gpu_view.h"

namespace gpu_view {

namespace {

// Equal x and y radii at each corner give circular corners.
paint::Radii all(float r) {
  paint::Radii radii;
  for (paint::Point& c : radii.c) c = {r, r};
  return radii;
}

// 24 × 16 pixels: red rising along x, green along y, blue 160, opaque.
paint::PixelBuffer demo_image() {
  constexpr uint32_t kW = 24, kH = 16;
  std::vector<uint8_t> rgba;
  rgba.reserve(size_t{kW} * kH * 4);
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      // The division is by the column count, not by the last column, so the ramp ends at 255 * 23
      // / 24 = 244 and never reaches 255.
      rgba.push_back(static_cast<uint8_t>(255 * x / kW));
      rgba.push_back(static_cast<uint8_t>(255 * y / kH));
      rgba.push_back(160);
      rgba.push_back(255);
    }
  return paint::PixelBuffer(std::move(rgba));
}

}  // namespace

std::vector<paint::DisplayItem> demo_display_list(uint32_t width, uint32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  std::vector<paint::DisplayItem> items;
  items.emplace_back(paint::SolidRect{{0, 0, w, h}, {238, 240, 244, 255}});
  paint::BoxShadow shadow;
  // The same rectangle and corners as the card that follows: in an 800 × 600 frame 680 × 460,
  // leaving 60 at the sides and 80 below.
  shadow.rect = {60, 60, w - 120, h - 140};
  shadow.color = {0, 0, 0, 90};
  shadow.radius = all(18);
  shadow.blur = 22;
  items.emplace_back(std::move(shadow));
  items.emplace_back(paint::RoundRect{{60, 60, w - 120, h - 140}, {255, 255, 255, 255}, all(18)});
  paint::LinearGradient gradient;
  // Set 24 inside the card on the left, top and right: at a width of 800 the bar runs from 84 to
  // 716, the card from 60 to 740.
  gradient.rect = {84, 84, w - 168, 44};
  gradient.angle = 90;
  gradient.stops = {{0.0f, {80, 140, 255, 255}}, {1.0f, {180, 80, 255, 255}}};
  gradient.radius = all(10);
  items.emplace_back(std::move(gradient));
  paint::Image image;
  image.rect = {84, 150, 120, 90};
  // The size of the pixels, which must match what demo_image() makes; the rectangle above is
  // larger, so the image is shown scaled up.
  image.width = 24;
  image.height = 16;
  image.rgba = demo_image();
  image.radius = all(8);
  items.emplace_back(std::move(image));
  paint::Text text;
  text.rect = {220, 170, 300, 40};
  text.text = "Unified GPU renderer";
  text.color = {20, 24, 32, 255};
  text.size = 26;
  text.family.kind = paint::FontKind::SansSerif;
  items.emplace_back(std::move(text));
  return items;
}

std::vector<paint::DisplayItem> demo_boxes(uint32_t width, uint32_t height) {
  const float w = static_cast<float>(width), h = static_cast<float>(height);
  std::vector<paint::DisplayItem> items;
  items.emplace_back(paint::SolidRect{{0, 0, w, h}, {245, 246, 248, 255}});
  items.emplace_back(paint::RoundRect{{40, 40, w - 80, 120}, {30, 90, 200, 255}, all(20)});
  // This box and the next overlap from x 220 to 280 and y 260 to 340; both have alpha 200, so
  // blending can be seen there.
  items.emplace_back(paint::SolidRect{{80, 200, 200, 140}, {220, 60, 60, 200}});
  items.emplace_back(paint::RoundRect{{220, 260, 220, 160}, {40, 180, 90, 200}, all(28)});
  paint::RoundRing ring;
  ring.rect = {60, 200, w - 120, h - 260};
  ring.radius = all(24);
  ring.inset = 4;
  ring.color = {20, 20, 20, 255};
  items.emplace_back(std::move(ring));
  return items;
}

}  // namespace gpu_view
