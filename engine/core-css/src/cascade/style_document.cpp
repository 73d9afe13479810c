// The document cascade entry with its per-thread compiled-sheet cache.
#include "css/style_document.h"

#include <bit>
#include <cstring>

#include "base/ascii.h"
#include "base/env.h"
#include "base/thread_cell.h"
#include "cascade/cascade_fixups.h"
#include "css/animations.h"
#include "css/apply_declaration.h"
#include "css/cascade_stores.h"
#include "css/length.h"
#include "css/counter_styles.h"
#include "css/document_scans.h"
#include "css/style_settings.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// The inputs of one compilation, kept whole so that a cache hit is exact.
struct SheetInputs {
  std::string sheet;
  float width = 0;
  bool quirks = false;
  bool dark = false;
  std::string hiding;
  std::vector<ShadowSheet> shadows;

  bool operator==(const SheetInputs& o) const {
    if (sheet != o.sheet || std::bit_cast<uint32_t>(width) != std::bit_cast<uint32_t>(o.width) || quirks != o.quirks ||
        dark != o.dark || hiding != o.hiding || shadows.size() != o.shadows.size())
      return false;
    for (size_t i = 0; i < shadows.size(); ++i)
      if (shadows[i].root != o.shadows[i].root || shadows[i].text != o.shadows[i].text) return false;
    return true;
  }
};

uint64_t feed_text(uint64_t h, std::string_view text) {
  return base::fx_hash_bytes(text, base::fx_add(h, text.size()));
}

uint64_t cache_key(const SheetInputs& in) {
  uint64_t h = feed_text(0, in.sheet);
  h = base::fx_add(h, std::bit_cast<uint32_t>(in.width));
  h = base::fx_add(h, in.quirks);
  h = base::fx_add(h, in.dark);
  h = feed_text(h, in.hiding);
  h = base::fx_add(h, in.shadows.size());
  for (const ShadowSheet& s : in.shadows) h = feed_text(base::fx_add(h, s.root), s.text);
  return h;
}

struct SheetCache {
  uint64_t key = 0;
  std::optional<SheetInputs> inputs;
  CompiledSheets sheets;
};

thread_local base::ThreadCell<SheetCache> sheet_cache;

bool dark_scheme_applies(const dom::Document& doc, std::string_view sheet) {
  if (!preferred_color_scheme()) return false;
  if (sheet.find("color-scheme") != std::string_view::npos && base::to_ascii_lower(sheet).find("dark") != std::string::npos)
    return true;
  return meta_color_scheme_dark(doc, doc.root());
}

CompiledSheets compile(const SheetInputs& in) {
  return compile_sheets(in.sheet, in.width, in.quirks, in.dark, in.hiding, in.shadows);
}

// CSS animations sampled at OMBRIX_TIME_MS (read on every run), applied over
// each animated entry's own style after the whole tree is styled.
void apply_animations(std::string_view sheet, StyleTable& table) {
  if (sheet.find("@keyframes") == std::string_view::npos && sheet.find("@-webkit-keyframes") == std::string_view::npos &&
      sheet.find("@-moz-keyframes") == std::string_view::npos)
    return;
  KeyframesMap keyframes = parse_keyframes(sheet);
  if (keyframes.empty()) return;
  float now = 0;
  if (auto t = base::env_value_now("OMBRIX_TIME_MS"))
    if (auto v = parse_number(*t)) now = *v;
  for (auto& [key, style] : table) {
    // Only the shorthand or animation-name names an animation.
    if (!style.props.value(PropertyId::kAnimation) && !style.props.value(PropertyId::kAnimationName)) continue;
    StylePropertyReader reader = style_property_reader(style);
    auto animation = parse_animation(reader);
    if (!animation) continue;
    auto frames = keyframes.find(animation->name);
    if (frames == keyframes.end()) continue;
    for (const auto& [name, value] : sample_animation(*animation, frames->second, now)) apply_declaration(style.props, name, value);
  }
}

}  // namespace

bool authored_as_xhtml(const dom::Document& doc) {
  if (!doc.contains(doc.root())) return false;
  for (dom::NodeId child : doc.node(doc.root()).children)
    if (doc.node(child).is_element())
      return doc.get_attribute_exact(child, "xmlns") == std::optional<std::string_view>("http://www.w3.org/1999/xhtml");
  return false;
}

std::string_view cdata_content(std::string_view text) {
  const std::string_view t = trim(text);
  if (t.size() < 12 || !t.starts_with("<![CDATA[") || !t.ends_with("]]>")) return text;
  return t.substr(9, t.size() - 12);
}

void style_text_under(const dom::Document& doc, dom::NodeId node, std::string& out) {
  if (!doc.contains(node)) return;
  const bool xhtml = authored_as_xhtml(doc);
  std::vector<dom::NodeId> stack = {node};
  while (!stack.empty()) {
    dom::NodeId id = stack.back();
    stack.pop_back();
    const dom::Node& n = doc.node(id);
    if (n.is_element() && n.element()->tag == "style") {
      for (dom::NodeId child : n.children)
        if (doc.node(child).is_text()) {
          const std::string& text = *doc.node(child).text();
          out += xhtml ? cdata_content(text) : std::string_view(text);
          out += '\n';
        }
    }
    stack.insert(stack.end(), n.children.rbegin(), n.children.rend());
  }
}

std::vector<ShadowSheet> collect_shadow_sheets(const dom::Document& doc,
                                               std::span<const std::pair<dom::NodeId, dom::NodeId>> shadow_roots) {
  std::vector<ShadowSheet> out;
  for (const auto& [host, root] : shadow_roots) {
    std::string text;
    style_text_under(doc, root, text);
    if (!trim(text).empty()) out.push_back({root, std::move(text)});
  }
  return out;
}

StyleTable style_document(const dom::Document& doc, std::string_view sheet, float viewport_width) {
  if (scan_registries(sheet)) reset_substitution_memo();
  SheetInputs inputs;
  inputs.sheet = std::string(sheet);
  inputs.width = viewport_width;
  inputs.quirks = doc.quirks_mode();
  inputs.dark = dark_scheme_applies(doc, sheet);
  inputs.hiding = element_hiding_sheet();
  std::vector<std::pair<dom::NodeId, dom::NodeId>> roots = doc.shadow_roots();
  inputs.shadows = collect_shadow_sheets(doc, roots);

  CompiledSheets sheets;
  if (base::env_value_now("OMBRIX_NO_SHEET_CACHE")) {
    sheets = compile(inputs);
  } else {
    uint64_t key = cache_key(inputs);
    bool hit = false;
    {
      auto cache = sheet_cache.borrow();
      if (cache->inputs && cache->key == key && *cache->inputs == inputs) {
        sheets = cache->sheets;
        hit = true;
      }
    }
    if (!hit) {
      sheets = compile(inputs);
      auto cache = sheet_cache.borrow_mut();
      cache->key = key;
      cache->sheets = sheets;
      cache->inputs = std::move(inputs);
    }
  }

  reset_cascade_memos();
  set_font_size_viewport(viewport_width);
  stamp_query_document(doc);
  StyleTable table;
  // Room for an entry per node up front: growing the table on the way
  // rehashes every entry made so far, each a scattered node.
  table.reserve(doc.size());
  ComputedStyle initial;
  style_element(doc, doc.root(), *sheets.rules, *sheets.index, initial, AncestorFilter{}, 16, nullptr, table);
  if (cascade_profile_enabled()) print_cascade_profile();
  apply_animations(sheet, table);
  return table;
}

StyleTable style_document_unbounded(const dom::Document& doc, std::string_view sheet) {
  return style_document(doc, sheet, kUnboundedViewportWidth);
}

}  // namespace css
