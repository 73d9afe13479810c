#pragma once
// Pictures for boxes: the URLs of CSS background and mask images, SVG bytes
// rasterised as images, inline SVG with text snapshotted as a whole, and the
// walks that put an image map's images into the boxes of their nodes.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "css/cascade.h"
#include "dom/document.h"
#include "dom/shared_document.h"
#include "layout/layout_box.h"
#include "layout/text_painter.h"
#include "shot/session_image.h"
#include "url/url.h"

namespace shot {

// The text between the first "url(" and the next ")", trimmed of white space,
// then of leading and trailing double quotes, then single quotes.
std::optional<std::string> first_css_url(std::string_view value);

// (element, URL) for every element whose first present background property
// ("background-image", then "background") names a URL, resolved against `base`.
std::vector<std::pair<dom::NodeId, url::Url>> collect_background_urls(const css::StyleTable& styles,
                                                                      const url::Url& base);
// The same over "mask-image", "-webkit-mask-image", "mask", "-webkit-mask".
std::vector<std::pair<dom::NodeId, url::Url>> collect_mask_urls(const css::StyleTable& styles, const url::Url& base);

// At least four bytes with "<svg" starting in the first 512 positions.
bool sniff_svg(std::span<const uint8_t> bytes);

// SVG bytes rendered as a CSS image: the root svg element's width and height
// attributes, else its viewBox, else 64, each clamped to 1..1024.
std::optional<SessionImage> rasterize_svg_image(std::span<const uint8_t> bytes);
// The same for an <img>: its own width and height attributes first, 100 by
// default, and bytes taken unsniffed when the URL's path ends in ".svg".
std::optional<SessionImage> rasterize_img_svg(const dom::Document& page, dom::NodeId img, const url::Url& image_url,
                                              std::span<const uint8_t> bytes);

// What an SVG image says of its size (CSS Images 3 §5.1): its width and
// height attributes when they are lengths, and the ratio of those or of its
// viewBox.
struct SvgIntrinsic {
  std::optional<float> width;
  std::optional<float> height;
  std::optional<float> ratio;
};
SvgIntrinsic svg_intrinsic_sizing(std::string_view text);
// SVG text rendered at a given size (each side clamped to 1..1024).
std::optional<SessionImage> rasterize_svg_at(std::string_view text, float width, float height);
// The size a background image takes in a `bw` × `bh` area (CSS Backgrounds 3
// §3.9 with the default sizing of CSS Images 3 §5.2): background-size
// against the image's own width, height and ratio, each possibly missing.
std::pair<float, float> background_concrete_size(std::optional<std::string_view> size, const SvgIntrinsic& image,
                                                 float bw, float bh);
// Draws each SVG background again at the size its box gives it, so that a
// vector image stays sharp at any size.
void redraw_vector_backgrounds(layout::LayoutBox& root, const css::StyleTable& styles, const SessionImageMap& images);

// The first "svg" element at or below `node`, parents before children.
std::optional<dom::NodeId> find_svg(const dom::Document& doc, dom::NodeId node);
// Whether `node` is, or has below it, a "text" or "tspan" element.
bool svg_has_text(const dom::Document& doc, dom::NodeId node);
// Rasterises every inline svg element at or below `node` that holds text
// (at its attribute size, 1..2048) into `images`; svg subtrees are not entered.
void snapshot_text_svgs(const dom::Document& doc, dom::NodeId node, layout::TextPainter* painter,
                        SessionImageMap& images);
// Redraws an svg box's snapshot at its laid-out size (at most 2048 a side)
// when that is more than 1.25 times the snapshot in either dimension.
void rerender_svg_snapshots(const layout::LayoutBox& root, const dom::Document& doc, layout::TextPainter* painter,
                            SessionImageMap& images);

// The page's pictures of its canvases, by canvas element: each 2D canvas with
// recorded commands replayed at its width and height attributes (300 by 150
// by default, 1..4096) with `painter` for text and `page_images` for the
// elements it draws, then each WebGL canvas of the document with its drawing
// buffer (which wins over a 2D picture of the same canvas).
SessionImageMap snapshot_canvases(const dom::SharedDocument& doc, layout::TextPainter& painter,
                                  const SessionImageMap& page_images);

// Put each box's node's image into its content slot (boxes with an intrinsic
// size only), its background slot or its mask slot, by reference.
void attach_images(layout::LayoutBox& root, const SessionImageMap& images);
void attach_background_images(layout::LayoutBox& root, const SessionImageMap& images);
void attach_mask_images(layout::LayoutBox& root, const SessionImageMap& images);

}  // namespace shot
