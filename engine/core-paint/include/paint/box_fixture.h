#pragma once
// A laid-out box tree with its styles written as JSON, for trying the
// painter without a page: one object per box with the LayoutBox fields by
// name (node, tag, text, paint_hint, x, y, width, height, padding, border,
// margin as [t, r, b, l], font_size, list_ordinal, replaced, inline_alt,
// no_decor, image, background, mask, children), and at the root a "styles"
// object from node id ("12", or "12::marker" for a pseudo-element) to
// {property: value}. A bitmap is {"png": PATH} or {"width", "height",
// "rgba"} with one colour or every pixel's bytes.
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "css/cascade.h"
#include "layout/layout_box.h"

namespace paint {

struct BoxFixture {
  css::StyleTable styles;
  layout::LayoutBox root;
};

// Loads the bitmap of a {"png": PATH} (the caller decides what a path may
// name); errors are reported as they come.
using FixtureImageLoader = std::function<base::Result<layout::BoxBitmap>(const std::string& path)>;

// Errors are "boxes: ..." texts. Boxes nest at most as deep as box
// generation makes them; call it on the layout thread.
base::Result<BoxFixture> read_box_fixture(std::string_view json, const FixtureImageLoader& load_image);

// Bitmaps from solid colours or raw bytes hold at most this many pixels.
inline constexpr std::uint64_t kMaxFixtureBitmapPixels = std::uint64_t{1} << 24;

}  // namespace paint
