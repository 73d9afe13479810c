// The display-list build entry: page background, then the box walk; and the
// device list, whose boxes' rects are then snapped to whole device pixels.
#include "paint/build_display_list.h"

#include "paint/keyword_readers.h"
#include "paint/painter_chain.h"
#include "paint/pixel_snap.h"
#include "painter/viewport_overflow.h"

namespace paint {

namespace {

constexpr float kPageBackgroundReach = 20000.0f;

}  // namespace

DisplayList build_display_list(const layout::LayoutBox& root, const css::StyleTable& styles) {
  PaintSink sink;
  if (auto color = root_background_color(root, styles); color && root.width > 0 && root.height >= 0) {
    // The canvas shows the root's background however short the root is
    // (CSS Backgrounds 3 §2.11.1): a page of positioned boxes alone too.
    sink.push(SolidRect{{root.x, root.y, root.width, root.height + kPageBackgroundReach}, *color});
  }
  const ViewportOverflowScope viewport(find_viewport_overflow_element(root, styles));
  paint_subtree(root, styles, Color{0x11, 0x11, 0x11, 0xFF}, 16.0f, false, false, sink);
  return std::move(sink.items);
}

DisplayList build_device_display_list(const layout::LayoutBox& root, const css::StyleTable& styles) {
  DisplayList list = build_display_list(root, styles);
  snap_to_device_pixels(list);
  return list;
}

}  // namespace paint
