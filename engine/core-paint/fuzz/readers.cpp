// Every text the painter reads must give a value or none without a fault:
// colours (both schemes), filter lists, lengths, positions, stops, keywords,
// counter texts, gradient texts, hints, stop lists, radii, comma lists, text
// decorations, text shadows, letter spacing, marker contents, box shadows,
// clip-path shapes, clip rectangles, overflow words, gradient masks, and the
// background, border and transform values of one painted box (layers, sizes,
// positions, repeats, blend modes, border images and styles, the transform
// text and origin). The first eight bytes also give a list-item number, the
// first 52 the geometry of a dashed or dotted border.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "css/computed_style.h"
#include "css/cascade.h"
#include "css/style_settings.h"
#include "layout/layout_box.h"
#include "paint/box_transform.h"
#include "paint/color_hints.h"
#include "paint/dash_border.h"
#include "paint/gradient_geometry.h"
#include "paint/gradient_item.h"
#include "paint/paint_values.h"
#include "paint/color_parse.h"
#include "paint/color_spaces.h"
#include "paint/filter_list.h"
#include "paint/keyword_readers.h"
#include "paint/length_readers.h"
#include "paint/box_context.h"
#include "paint/box_shadow.h"
#include "paint/clip_readers.h"
#include "paint/mask_gradient.h"
#include "paint/text_run_readers.h"
#include "paint/painter_chain.h"

namespace {

void require(bool ok) {
  if (!ok) std::abort();
}

bool unit_channel(float v) { return v >= 0.0f && v <= 1.0f; }

void read_colours(std::string_view text) {
  std::optional<paint::Color> bytes = paint::parse_css_color(text);
  std::optional<paint::ColorF> floats = paint::parse_color_floats(text);
  require(bytes.has_value() == floats.has_value());
  std::optional<paint::ColorF> unrounded = paint::parse_css_color_unrounded(text);
  require(bytes.has_value() == unrounded.has_value());
  if (auto relative = paint::parse_color_function(text, paint::parse_color_floats)) {
    require(unit_channel(relative->r) && unit_channel(relative->g) && unit_channel(relative->b) &&
            unit_channel(relative->a));
  }
  if (auto function = paint::parse_color(text, paint::parse_color_floats)) {
    require(unit_channel(function->r) && unit_channel(function->g) && unit_channel(function->b));
  }
  paint::is_stop_position(text);
  paint::stop_color(text);
}

// Rect, width and eight radii from the bytes, any float included: at most
// the capped number of items, and bent dashes of at most 130 points.
void dash_fuzzed_border(const uint8_t* data, size_t size) {
  float f[13] = {};
  std::memcpy(f, data, size < sizeof f ? size : sizeof f);
  paint::Radii radii;
  for (int k = 0; k < 4; ++k) radii.c[k] = {f[5 + 2 * k], f[6 + 2 * k]};
  const bool dotted = size > sizeof f && (data[sizeof f] & 1);
  const paint::DisplayList items = paint::dash_border({f[0], f[1], f[2], f[3]}, f[4], radii, {1, 2, 3, 255}, dotted);
  require(items.size() <= static_cast<size_t>(paint::kMaxBorderDashes));
  for (const paint::DisplayItem& item : items) {
    if (const auto* poly = std::get_if<paint::Polygon>(&item.variant())) require(poly->points.size() <= 130);
  }
}

// The text as every background and border value of one box with a
// background bitmap (and, the second time, a mask bitmap instead).
void paint_fuzzed_box(std::string_view text) {
  static const auto pixels = std::make_shared<const std::vector<uint8_t>>(4 * 4 * 4, 200);
  for (bool masked : {false, true}) {
    css::StyleTable styles;
    auto& props = styles[1].props;
    for (const char* name : {masked ? "background" : "background-image", "background-size", "background-position",
                             "background-repeat", "background-blend-mode", "background-clip", "background-color",
                             "border-image", "border-radius", "border-top-style", "border-left-style", "translate",
                             "rotate", "scale", masked ? "transform" : "perspective", "transform-origin"}) {
      props[name] = std::string(text);
    }
    layout::LayoutBox box;
    box.node = 1;
    box.tag = masked ? "fieldset" : "tr";
    box.width = 120;
    box.height = 80;
    for (float& b : box.border) b = 3;
    (masked ? box.mask_image : box.background_image) = layout::BoxBitmap{pixels, 4, 4};
    box.children.resize(1);
    box.children[0].tag = "legend";
    box.children[0].height = 200;
    paint::PaintSink sink;
    paint::paint_subtree(box, styles, {1, 2, 3, 255}, 16, false, false, sink);
    paint::box_transform_text(styles[1]);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::uint64_t number = 0;
  std::memcpy(&number, data, size < sizeof number ? size : sizeof number);
  std::string_view text(reinterpret_cast<const char*>(data), size);

  css::set_preferred_color_scheme(false);
  read_colours(text);
  css::set_preferred_color_scheme(true);
  read_colours(text);
  css::set_preferred_color_scheme(false);

  paint::parse_filter_list(text);
  paint::resolve_length(text, 16, 200);
  paint::resolve_length_trimmed(text, 16, 200);
  paint::resolve_length_or_zero(text, 16, 200);
  paint::resolve_position_offset(16, text, 300);
  paint::resolve_position_keyword(text, 300, "left", "right");
  paint::parse_length(text, 16);
  paint::parse_blend_mode(text);
  paint::counter_marker_text(number, text);

  // Gradient arguments: hints expand to at most fifteen texts each.
  const std::vector<std::string> pieces = paint::split_arguments(text);
  const std::vector<std::string> expanded = paint::expand_color_hints(pieces);
  require(expanded.size() <= pieces.size() * 15);
  paint::parse_color_stop_list(expanded, false);
  paint::parse_color_stop_list(pieces, true);
  paint::radial_gradient_geometry(paint::first_function_argument(text), 200, 100);

  // Gradient images, radii and the list splitter: the pre-pass writes at
  // most sixteen stops per stop of its input.
  const std::string spaced = paint::expand_interpolation_space(text);
  require(spaced.size() <= 300 * (size + 64));
  paint::gradient_item(text, {0, 0, 120, 80}, {});
  paint::extract_gradient(text);
  paint::parse_border_radius(text, 200, 100, 16);
  paint::split_css_list(text);
  paint::parse_length_opt(text, 100);
  paint::parse_length_em(text, 100, 16);
  paint::resolve_background_position(text, 300, 100, true);

  // Text runs: one shadow at most per comma-separated part.
  css::ComputedStyle decorated;
  for (const char* name : {"text-decoration", "text-decoration-line", "text-decoration-color",
                           "text-decoration-style", "text-decoration-thickness", "text-underline-offset"}) {
    decorated.props[name] = std::string(text);
  }
  paint::read_text_decoration(decorated, 16);
  require(paint::read_text_shadows(text, 16, {}).size() <= paint::split_css_list(text).size());
  paint::read_letter_spacing(text, 16);
  paint::marker_content_text(text, number);

  // Effects: a region that paints nothing has no contour, and a clip
  // rectangle never has one.
  paint::parse_box_shadows(text, 16);
  for (const paint::Rect box : {paint::Rect{10, 20, 200, 100}, paint::Rect{0, 0, 0, 0}}) {
    const paint::ClipRegion path = paint::read_clip_path(text, box, 16);
    require(path.outcome != paint::ClipOutcome::Nothing || !path.contour);
    const paint::ClipRegion rect = paint::read_clip_rect(text, box, 16);
    require(!rect.contour);
  }
  paint::overflow_words_clip(text, std::nullopt, text);
  paint::read_mask_gradient(text);
  dash_fuzzed_border(data, size);
  paint::bg_size_component(text, 100);
  paint_fuzzed_box(text);
  return 0;
}
