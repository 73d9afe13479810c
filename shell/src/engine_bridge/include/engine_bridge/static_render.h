#pragma once
// What the engine's parser, cascade and layout make of a page (no fetching,
// fonts, scripts or painting), and one script run in a fresh realm with the
// console lines it wrote.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"

namespace engine_bridge {

struct RenderBox {
  float x = 0, y = 0, width = 0, height = 0;  // the border box
  std::string kind;                           // "block", "inline" or "anonymous"
  std::optional<std::string> tag, text, color, background;
  std::optional<float> font_size;
  std::optional<std::string> font_weight, font_style;
  // {"x","y","width","height","kind","tag","text","color","background","fontSize","fontWeight","fontStyle"}
  void append_json(std::string& out) const;
};

struct RenderReport {
  std::string engine;
  size_t node_count = 0;
  std::vector<RenderBox> boxes;
  // {"engine","nodeCount","boxes":[…]}
  std::string serialize() const;
};

// Parses, styles with `css` and lays out at `width` (at least 1; NaN gives 1)
// with the estimating text measurer, on a layout thread.
RenderReport engine_render(std::string_view html, std::string_view css, float width);
// Appends the records of the box's subtree, pre-order, the "#document" root
// itself left out.
void collect_render_boxes(const layout::LayoutBox& box, const css::StyleTable& styles, std::vector<RenderBox>& out);
// A font-size value in px ("16px", " 16px "), or nothing (other units, keywords, "px").
std::optional<float> font_size_px(std::string_view value);

struct EvalReply {
  bool ok = false;
  std::optional<std::string> value;
  std::vector<std::string> output;
  std::optional<std::string> error;
  // {"ok","value","output":[…],"error"}
  std::string serialize() const;
};

// Runs the source as a classic script in a fresh realm under the script
// engine's step budget and await bound; the thread's console log is left empty.
EvalReply engine_eval_js(std::string_view source);

}  // namespace engine_bridge
