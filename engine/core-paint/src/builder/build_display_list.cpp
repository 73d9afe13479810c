// The display-list build entry: page background, then the box walk.
#include "paint/build_display_list.h"

#include <vector>

#include "paint/keyword_readers.h"
#include "paint/stacking.h"

namespace paint {

namespace {

constexpr float kPageBackgroundReach = 20000.0f;

}  // namespace

void paint_subtree(const layout::LayoutBox& box, const css::StyleTable& styles, Color inherited_color,
                   float font_size, std::uint8_t flag_a, std::uint8_t flag_b, PaintSink& sink) {
  (void)inherited_color, (void)font_size, (void)flag_a, (void)flag_b, (void)sink;
  // An explicit stack: the depth of the box tree is the page's to choose.
  std::vector<const layout::LayoutBox*> pending{&box};
  while (!pending.empty()) {
    const layout::LayoutBox* current = pending.back();
    pending.pop_back();
    const std::vector<std::size_t> order = stacking_order(styles, *current);
    for (auto it = order.rbegin(); it != order.rend(); ++it) pending.push_back(&current->children[*it]);
  }
}

DisplayList build_display_list(const layout::LayoutBox& root, const css::StyleTable& styles) {
  PaintSink sink;
  if (auto color = root_background_color(root, styles); color && root.width > 0 && root.height > 0) {
    sink.push(SolidRect{{root.x, root.y, root.width, root.height + kPageBackgroundReach}, *color});
  }
  paint_subtree(root, styles, Color{0x11, 0x11, 0x11, 0xFF}, 16.0f, 0, 0, sink);
  return std::move(sink.items);
}

}  // namespace paint
