/*
 * Renders HTML and CSS once, without a session, into a flat report of layout boxes, and evaluates
 * a script on its own with its console lines. The render parses, styles and lays out on the layout
 * thread, then walks the box tree into rows that copy what they need, so the report outlives the
 * document. The serializers write fixed keys in a fixed order, with null for absent values.
 */
#include "engine_bridge/static_render.h"

#include <charconv>
#include <cmath>

#include "base/json.h"
#include "dom/document.h"
#include "engine_bridge/engine_frame.h"
#include "engine_bridge/engine_paint.h"
#include "html/parser.h"
#include "js/vm.h"
#include "layout/driver.h"
#include "layout/text_measure.h"
#include "shell/json_record.h"

namespace engine_bridge {

namespace {

std::string_view trim(std::string_view s) {
  const size_t a = s.find_first_not_of(" \t\n\r\f");
  if (a == std::string_view::npos) return {};
  // For " 12 " the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
  return s.substr(a, s.find_last_not_of(" \t\n\r\f") - a + 1);
}

// A 32-bit real as the report writes it: a whole number keeps ".0".
void append_report_f32(std::string& out, float v) {
  // Only the number appended below is searched, not the text before it: 12 becomes "12.0", while a
  // number written with a point or an exponent stays as it is.
  const size_t start = out.size();
  shell::append_json_f32(out, v);
  if (out.find_first_not_of("-0123456789", start) == std::string::npos) out += ".0";
}

void append_optional_f32(std::string& out, const std::optional<float>& v) {
  if (v) {
    append_report_f32(out, *v);
  } else {
    out += "null";
  }
}

void append_optional_string(std::string& out, const std::optional<std::string>& v) {
  if (v) {
    base::append_json_string(out, *v);
  } else {
    out += "null";
  }
}

std::optional<std::string> style_value(const css::ComputedStyle& style, std::string_view name) {
  std::optional<std::string_view> v = style.get(name);
  return v ? std::optional<std::string>(std::string(*v)) : std::nullopt;
}

}  // namespace

// Reads a pixel length: "16px" and "16 px" give 16, while "1.5em", a bare "px" and "12abcpx" give
// nothing, since the number has to fill all the text before the unit.
std::optional<float> font_size_px(std::string_view value) {
  std::string_view t = trim(value);
  if (t.size() < 2 || !t.ends_with("px")) return std::nullopt;
  t = trim(t.substr(0, t.size() - 2));
  float v = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (t.empty() || ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return v;
}

// Appends rows parent first, then children in tree order. The "#document" box gets no row, but its
// children are still visited. A box with no node, or whose node has no entry in the table, keeps
// its style fields empty.
void collect_render_boxes(const layout::LayoutBox& box, const css::StyleTable& styles, std::vector<RenderBox>& out) {
  const css::ComputedStyle* style = nullptr;
  if (box.node && !styles.empty()) {
    auto it = styles.find(*box.node);
    if (it != styles.end()) style = &it->second;
  }
  if (!(box.tag && *box.tag == "#document")) {
    RenderBox r;
    // The border box, added up in this order in 32-bit reals.
    r.x = (box.x - box.padding[layout::kLeft]) - box.border[layout::kLeft];
    r.y = (box.y - box.padding[layout::kTop]) - box.border[layout::kTop];
    // Content 100 wide with padding 10 and border 1 on both sides gives 122; with a content x of
    // 50, the row's x is 50 - 10 - 1 = 39.
    r.width = (((box.width + box.padding[layout::kLeft]) + box.padding[layout::kRight]) + box.border[layout::kLeft]) +
              box.border[layout::kRight];
    r.height = (((box.height + box.padding[layout::kTop]) + box.padding[layout::kBottom]) + box.border[layout::kTop]) +
               box.border[layout::kBottom];
    r.kind = layout::box_kind_lower_name(box.kind);
    if (box.tag) r.tag = *box.tag;
    r.text = box.text;
    if (style) {
      r.color = style_value(*style, "color");
      r.background = style_value(*style, "background");
      // The longhand is read only when the style has no "background" value.
      if (!r.background) r.background = style_value(*style, "background-color");
      if (std::optional<std::string_view> fs = style->get("font-size")) r.font_size = font_size_px(*fs);
      r.font_weight = style_value(*style, "font-weight");
      r.font_style = style_value(*style, "font-style");
    }
    out.push_back(std::move(r));
  }
  for (const layout::LayoutBox& child : box.children) collect_render_boxes(child, styles, out);
}

RenderReport engine_render(std::string_view html, std::string_view css, float width) {
  RenderReport report;
  report.engine = std::string(engine_kind_text(EngineKind::Ombrix));
  // Widths up to 1, and NaN, which fails the comparison, lay out at 1; larger ones are capped at
  // kMaxPaintWidth.
  const float layout_width = width > 1.0f ? std::min(width, static_cast<float>(kMaxPaintWidth)) : 1.0f;
  // The body fills `report` by reference, so this relies on the call returning only after the body
  // has run.
  layout::run_on_layout_thread([&] {
    const dom::Document doc = html::parse_document(html);
    // Set before layout, so a failed layout still reports the node count, with no boxes.
    report.node_count = doc.size();
    const layout::ApproxTextMeasure measure;
    auto laid = layout::style_and_layout(doc, css, layout_width, measure);
    if (laid) collect_render_boxes(laid->root, laid->styles, report.boxes);
  });
  return report;
}

void RenderBox::append_json(std::string& out) const {
  // Each key piece carries its own brace or comma, so the order of this table is the order of the
  // output.
  const std::pair<const char*, float> geometry[] = {
      {"{\"x\":", x}, {",\"y\":", y}, {",\"width\":", width}, {",\"height\":", height}};
  for (const auto& [key, value] : geometry) {
    out += key;
    append_report_f32(out, value);
  }
  out += ",\"kind\":";
  base::append_json_string(out, kind);
  // Pointers spare a copy of each optional string.
  const std::pair<const char*, const std::optional<std::string>*> texts[] = {
      {",\"tag\":", &tag}, {",\"text\":", &text}, {",\"color\":", &color}, {",\"background\":", &background}};
  for (const auto& [key, value] : texts) {
    out += key;
    append_optional_string(out, *value);
  }
  out += ",\"fontSize\":";
  append_optional_f32(out, font_size);
  out += ",\"fontWeight\":";
  append_optional_string(out, font_weight);
  out += ",\"fontStyle\":";
  append_optional_string(out, font_style);
  out += '}';
}

std::string RenderReport::serialize() const {
  std::string out = "{\"engine\":";
  base::append_json_string(out, engine);
  out += ",\"nodeCount\":" + std::to_string(node_count) + ",\"boxes\":[";
  for (size_t i = 0; i < boxes.size(); ++i) {
    if (i) out += ',';
    boxes[i].append_json(out);
  }
  out += "]}";
  return out;
}

// Fills either the value or the error, by the outcome; console lines written before a failure are
// kept.
EvalReply engine_eval_js(std::string_view source) {
  js::ConsoleEvalResult run = js::eval_with_console(source);
  EvalReply r;
  r.ok = run.result.ok;
  if (r.ok) {
    r.value = run.result.value.to_string();
  } else {
    r.error = std::move(run.result.error);
  }
  r.output = std::move(run.lines);
  return r;
}

// A run that yields 3 and prints nothing gives {"ok":true,"value":"3","output":[],"error":null}:
// the value is always a string or null.
std::string EvalReply::serialize() const {
  std::string out = std::string("{\"ok\":") + (ok ? "true" : "false") + ",\"value\":";
  append_optional_string(out, value);
  out += ",\"output\":[";
  for (size_t i = 0; i < output.size(); ++i) {
    if (i) out += ',';
    base::append_json_string(out, output[i]);
  }
  out += "],\"error\":";
  append_optional_string(out, error);
  out += '}';
  return out;
}

}  // namespace engine_bridge
