#pragma once
// The clip sources of the clip stage: a clip-path shape, the legacy clip
// rectangle and the overflow keywords, each read against the box's border box.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "paint/display_item.h"

namespace paint {

enum class ClipOutcome : std::uint8_t {
  None = 0,     // this source gives no clip; the next one is tried
  Clip = 1,     // the box and its subtree are clipped to the region
  Nothing = 2,  // the region is empty: the box and its subtree are not painted
};

struct ClipRegion {
  ClipOutcome outcome = ClipOutcome::None;
  Rect rect;
  Radii radius;
  std::optional<std::vector<Point>> contour;
};

// A clip-path value tried as polygon(), then circle() or ellipse(), then
// inset() (CSS Masking 1 §5.1, CSS Shapes 1 §3.1); lengths take `em` for em
// and the border box for percentages. Geometry boxes, url() references and
// "round" corners give no clip of their own.
ClipRegion read_clip_path(std::string_view value, Rect border_box, float em);

// A clip: rect(top, right, bottom, left) value (CSS 2.2 §11.1.2), with
// offsets from the border box's top-left corner; auto gives that edge of
// the border box. The caller checks that the box is positioned.
ClipRegion read_clip_rect(std::string_view value, Rect border_box, float em);

// True when a white-space separated word of any of the three values,
// ASCII-lower-cased, makes a box clip its overflow (CSS Overflow 3 §3.1: a
// clipping value on one axis clips both here).
bool overflow_words_clip(std::optional<std::string_view> overflow, std::optional<std::string_view> overflow_x,
                         std::optional<std::string_view> overflow_y);

}  // namespace paint
