// Group 11 of the box painter: a text run as one Text item over its content
// box, after one item per text shadow (CSS Text Decoration 3 §4.3: the
// first shadow is drawn on top, so it comes last before the text).
#include <vector>

#include "color/css_text.h"
#include "css/computed_style.h"
#include "layout/font_faces.h"
#include "layout/inline_items.h"
#include "paint/color_parse.h"
#include "paint/keyword_readers.h"
#include "paint/paint_values.h"
#include "paint/text_run_readers.h"
#include "painter/box_groups.h"

namespace paint {

float read_letter_spacing(std::optional<std::string_view> value, float em) {
  if (!value) return 0;
  const std::string_view t = trim_css(*value);
  if (t.empty() || t == "normal") return 0;
  if (t.size() >= 2 && t.ends_with("px")) return read_number_before_unit(t, 2).value_or(0.0f);
  if (t.size() >= 2 && t.ends_with("em")) return read_number_before_unit(t, 2).value_or(0.0f) * em;
  return read_css_number(t).value_or(0.0f);
}

std::vector<TextShadow> read_text_shadows(std::optional<std::string_view> value, float em, Color text_color) {
  std::vector<TextShadow> shadows;
  if (!value) return shadows;
  const std::string_view t = trim_css(*value);
  if (t.empty() || t == "none") return shadows;
  const std::vector<std::string> parts = split_css_list(t);
  for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
    float lengths[3] = {0, 0, 0};
    int count = 0;
    std::optional<Color> color;
    for_each_token_at_depth_zero(trim_css(*part), [&](std::string_view token) {
      if (auto length = parse_length(token, em)) {
        if (count < 3) lengths[count] = *length;
        ++count;
      } else if (auto c = parse_css_color(token)) {
        color = c;
      }
    });
    if (count < 2) continue;
    shadows.push_back({lengths[0], lengths[1], lengths[2], color.value_or(text_color)});
  }
  return shadows;
}

void take_box_face(const BoxContext& ctx, Text& text) {
  std::uint16_t weight = 400;
  bool italic = false;
  if (auto value = ctx.get(css::PropertyId::kFontWeight)) weight = layout::font_weight(*value);
  if (auto value = ctx.get(css::PropertyId::kFontStyle)) italic = layout::font_style_italic(*value);
  const layout::ResolvedFace face = layout::resolve_face(ctx.get(css::PropertyId::kFontFamily).value_or("sans-serif"), weight, italic);
  text.family = face.family;
  text.bold = face.synth_bold;
  text.italic = face.synth_italic;
}

void paint_text_run_group(const BoxContext& ctx) {
  if (!ctx.box.text || trim_css(*ctx.box.text).empty()) return;
  Text text;
  text.rect = ctx.content_box();
  text.text = *ctx.box.text;
  text.color = ctx.current_color;
  text.size = ctx.em;
  text.underline = ctx.underline_here;
  text.strike = ctx.decoration.strike;
  text.overline = ctx.decoration.overline;
  text.deco_color = ctx.decoration.color;
  text.deco_thickness = ctx.decoration.thickness;
  text.deco_offset = ctx.decoration.offset;
  text.deco_style = ctx.decoration.style;

  take_box_face(ctx, text);
  if (ctx.style) {
    text.letter_spacing = read_letter_spacing(ctx.get(css::PropertyId::kLetterSpacing), ctx.em);
    text.kerning = layout::kerning_enabled(ctx.get(css::PropertyId::kFontKerning),
                                           ctx.get(css::PropertyId::kFontFeatureSettings));
    text.ligatures = layout::ligatures_enabled(ctx.get(css::PropertyId::kFontVariantLigatures),
                                               ctx.get(css::PropertyId::kFontFeatureSettings), text.letter_spacing);
    for (const TextShadow& s : read_text_shadows(ctx.get(css::PropertyId::kTextShadow), ctx.em, text.color)) {
      Text shadow = text;
      shadow.rect.x += s.dx;
      shadow.rect.y += s.dy;
      shadow.color = s.color;
      if (s.blur > 0) {
        ctx.out.push(Filtered{{std::move(shadow)}, {FilterOp::make(FilterKind::Blur, s.blur)}});
      } else {
        ctx.out.push(std::move(shadow));
      }
    }
  }
  text.fill = current_text_fill();
  ctx.out.push(std::move(text));
}

}  // namespace paint
