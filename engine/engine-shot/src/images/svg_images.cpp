// SVG bytes as images: sniffed, parsed as a document, and the first svg
// element rendered at its attribute, viewBox or default size.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "base/unicode.h"
#include "base/utf8.h"
#include "html/parser.h"
#include "layout/svg_readers.h"
#include "layout/svg_render.h"
#include "shot/box_images.h"
#include "svg_sizes.h"

namespace shot {

namespace {

constexpr size_t kSniffWindow = 512;
constexpr float kImageMaxSide = 1024;

// Page and img matter only when both are given; the img element's own attributes then take
// precedence over those of the svg. Bytes that are not valid UTF-8, a document without an svg
// element and an empty raster all give none.
std::optional<SessionImage> render_svg_bytes(std::span<const uint8_t> bytes, const dom::Document* page,
                                             std::optional<dom::NodeId> img, float default_side) {
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!base::utf8_valid(text)) return std::nullopt;
  dom::Document doc = html::parse_document(text);
  doc.attach_declarative_shadow_roots();
  doc.apply_autofocus();
  const std::optional<dom::NodeId> svg = find_svg(doc, doc.root());
  if (!svg) return std::nullopt;
  const std::optional<std::array<float, 4>> view_box = layout::svg_view_box(doc, *svg);
  // Each side tries the img attribute, the svg attribute, the viewBox and then the default. An img
  // with width="200" showing an svg that has only viewBox "0 0 24 24" is drawn at 200 by 24.
  auto side = [&](std::string_view attribute, int box_index) {
    std::optional<float> v;
    if (page && img) v = svg_length_attribute(*page, *img, attribute);
    if (!v) v = svg_length_attribute(doc, *svg, attribute);
    if (!v && view_box) v = (*view_box)[box_index];
    return clamp_svg_side(v.value_or(default_side), kImageMaxSide);
  };
  const float width = side("width", 2), height = side("height", 3);
  layout::SvgRaster raster = layout::layout_svg_root(doc, *svg, width, height, kSvgCurrentColor);
  if (raster.width == 0 || raster.height == 0 || raster.pixels.empty()) return std::nullopt;
  return SessionImage{raster.width, raster.height,
                      std::make_shared<const std::vector<uint8_t>>(std::move(raster.pixels))};
}

}  // namespace

// " +12.5px " gives 12.5, while "100%" and "10em" give none because characters are left over after
// the number. Negative values, infinity and NaN can come back, so callers have to limit the result
// themselves.
std::optional<float> svg_length_attribute(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  const std::optional<std::string_view> value = doc.get_attribute(node, name);
  if (!value) return std::nullopt;
  std::string_view text = base::trim_white_space(*value);
  while (text.ends_with("px")) text.remove_suffix(2);
  // std::from_chars does not accept a leading plus sign, so it is removed beforehand.
  if (text.starts_with('+')) text.remove_prefix(1);
  float v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return v;
}

// std::clamp would hand NaN back unchanged, because its comparisons are all false, so NaN is
// caught first. Infinity becomes max_side.
float clamp_svg_side(float v, float max_side) { return std::isnan(v) ? 1.0f : std::clamp(v, 1.0f, max_side); }

bool sniff_svg(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Three extra bytes let a tag that starts at the last offset of the window be seen whole: "<svg"
  // at 511 ends at 515, which is 512 + 3.
  const size_t at = text.substr(0, kSniffWindow + 3).find("<svg");
  return at != std::string_view::npos && at < kSniffWindow;
}

// There is no img element to ask here, so a side with neither attribute nor viewBox is 64.
std::optional<SessionImage> rasterize_svg_image(std::span<const uint8_t> bytes) {
  if (!sniff_svg(bytes)) return std::nullopt;
  std::optional<SessionImage> image = render_svg_bytes(bytes, nullptr, std::nullopt, 64);
  // The source text is kept beside the pixels because redraw_vector_backgrounds renders it again
  // at the size of the box, and skips images without it.
  if (image) image->svg_text = std::make_shared<const std::string>(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return image;
}

namespace {

// Reports only what the image states, with no defaults, so that the caller can tell a missing side
// from a given one.
SvgIntrinsic read_intrinsic_sizing(const dom::Document& doc, dom::NodeId svg) {
  SvgIntrinsic out;
  auto side = [&](std::string_view name) -> std::optional<float> {
    std::optional<float> v = svg_length_attribute(doc, svg, name);
    // Written as a negated test so that NaN is dropped along with negative values; zero is kept.
    if (v && !(*v >= 0)) v.reset();
    return v;
  };
  out.width = side("width");
  out.height = side("height");
  // A zero side cannot give a ratio, so the viewBox is tried instead. Width 100 and height 50 give
  // 2; width 100 alone with viewBox "0 0 24 12" also gives 2, taken from 24 / 12.
  if (out.width && out.height && *out.width > 0 && *out.height > 0) {
    out.ratio = *out.width / *out.height;
  } else if (const auto view_box = layout::svg_view_box(doc, svg); view_box && (*view_box)[2] > 0 && (*view_box)[3] > 0) {
    out.ratio = (*view_box)[2] / (*view_box)[3];
  }
  return out;
}

// An SVG image with a width and a height of its own but no viewBox scales to
// the size it is drawn at, as browsers draw such an image: it is given the
// viewBox 0 0 width height. Only a drawn size of the image's own shape (to
// a pixel) takes it: the picture is always scaled evenly, and one stretched
// out of shape keeps drawing at one to one, its percentages against the
// drawn size. A viewBox that turns rendering off stays.
void synthesize_view_box(dom::Document& doc, dom::NodeId svg, float width, float height) {
  if (layout::svg_view_box(doc, svg) || layout::svg_view_box_disables_rendering(doc, svg)) return;
  const SvgIntrinsic own = read_intrinsic_sizing(doc, svg);
  if (!own.width || !own.height || !(*own.width > 0) || !(*own.height > 0)) return;
  const float scale_x = width / *own.width, scale_y = height / *own.height;
  // The difference in scale is turned into pixels along the longer side. An image of 60 by 40
  // drawn at 100 by 67 scales by 1.667 and 1.675, about 0.5 pixels apart, and passes; 100 by 50
  // drawn at 200 by 101 is 2 pixels apart and does not. The negated form also turns away NaN.
  if (!(std::fabs(scale_x - scale_y) * std::fmax(*own.width, *own.height) <= 1.0f)) return;
  doc.set_attribute_exact(svg, "viewBox", "0 0 " + std::to_string(*own.width) + " " + std::to_string(*own.height));
}

}  // namespace

SvgIntrinsic svg_intrinsic_sizing(std::string_view text) {
  if (!base::utf8_valid(text)) return {};
  dom::Document doc = html::parse_document(text);
  const std::optional<dom::NodeId> svg = find_svg(doc, doc.root());
  if (!svg) return {};
  return read_intrinsic_sizing(doc, *svg);
}

std::optional<SessionImage> rasterize_svg_at(std::string_view text, float width, float height) {
  if (!base::utf8_valid(text)) return std::nullopt;
  dom::Document doc = html::parse_document(text);
  const std::optional<dom::NodeId> svg = find_svg(doc, doc.root());
  if (!svg) return std::nullopt;
  // Clamped before the viewBox is worked out, so that the shape test sees the size that is really
  // drawn.
  width = clamp_svg_side(width, kImageMaxSide);
  height = clamp_svg_side(height, kImageMaxSide);
  synthesize_view_box(doc, *svg, width, height);
  layout::SvgRaster raster = layout::layout_svg_root(doc, *svg, width, height, kSvgCurrentColor);
  if (raster.width == 0 || raster.height == 0 || raster.pixels.empty()) return std::nullopt;
  // The source text stays null: this result is already drawn at its final size.
  return SessionImage{raster.width, raster.height,
                      std::make_shared<const std::vector<uint8_t>>(std::move(raster.pixels)), nullptr};
}

std::optional<SessionImage> rasterize_img_svg(const dom::Document& page, dom::NodeId img, const url::Url& image_url,
                                              std::span<const uint8_t> bytes) {
  // Either sign is enough. The path ending admits an svg whose tag starts beyond the sniffed
  // window.
  if (!sniff_svg(bytes) && !image_url.path_str().ends_with(".svg")) return std::nullopt;
  return render_svg_bytes(bytes, &page, img, 100);
}

}  // namespace shot
