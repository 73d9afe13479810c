/*
 * Gathers the CSS text a page is styled with, and reads the page's height and links back out of a
 * finished layout. One explicit-stack walk collects the text of the <style> elements; the two text
 * builders run it under a document borrow and append the given sheet text after it. The lowest
 * margin edge in the box tree then becomes a clamped page height. The colour scheme goes into the
 * css settings rather than the text, so it has to be set before styling.
 */
#include "shot/page_style_text.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "base/env.h"
#include "css/media_query.h"
#include "css/style_document.h"
#include "css/style_settings.h"
#include "layout/links.h"
#include "shot/face_registry.h"

namespace shot {

namespace {

// std::max returns its first argument when that is NaN, which would then stick for the whole walk;
// here NaN comes back only if both are NaN.
float nan_skipping_max(float a, float b) {
  if (std::isnan(a)) return b;
  if (std::isnan(b)) return a;
  return std::max(a, b);
}

float own_margin_bottom(const layout::LayoutBox& b) {
  using layout::kBottom;
  using layout::kTop;
  // `y` is the content box's top: with y 30 and 10 + 2 + 8 around it the margin box starts at 10,
  // and a height of 50 puts its bottom at 100.
  const float top = b.y - b.margin[kTop] - b.border[kTop] - b.padding[kTop];
  return top + (b.margin[kTop] + b.border[kTop] + b.padding[kTop] + b.height + b.padding[kBottom] +
                b.border[kBottom] + b.margin[kBottom]);
}

bool style_media_matches(const dom::Document& doc, dom::NodeId id) {
  const auto media = doc.get_attribute(id, "media");
  // A missing or blank media attribute applies; others are tested against a fixed width, not the
  // viewport's.
  if (!media || base::trim_ascii_space(*media).empty()) return true;
  return css::media_query_matches(*media, kStyleMediaWidth);
}

}  // namespace

bool color_scheme_is_dark(const std::optional<std::string>& value) {
  return value && base::equals_ignore_ascii_case(*value, "dark");
}

void color_scheme() { css::set_preferred_color_scheme(color_scheme_is_dark(base::env_value_now("OMBRIX_COLOR_SCHEME"))); }

void collect_style_text(const dom::Document& doc, dom::NodeId node, std::string& text) {
  // Explicit stack: documents can nest deeper than the call stack allows.
  std::vector<dom::NodeId> stack{node};
  const bool xhtml = css::authored_as_xhtml(doc);
  while (!stack.empty()) {
    const dom::NodeId id = stack.back();
    stack.pop_back();
    if (!doc.contains(id)) continue;
    const dom::Node& n = doc.node(id);
    if (n.is_element() && doc.tag(id) == "style") {
      if (!style_media_matches(doc, id)) continue;
      for (dom::NodeId child : n.children) {
        const dom::Node& c = doc.node(child);
        if (!c.is_text()) continue;
        text += xhtml ? css::cdata_content(*c.text()) : std::string_view(*c.text());
        // Keeps neighbouring sheets apart, and callers that append CSS without a separator rely on
        // it.
        text += '\n';
      }
      continue;
    }
    for (auto it = n.children.rbegin(); it != n.children.rend(); ++it) stack.push_back(*it);
  }
}

std::string page_css_text(const dom::SharedDocument& doc, std::string_view sheet_text) {
  std::string text;
  {
    auto d = doc->borrow();
    collect_style_text(*d, d->root(), text);
  }
  text += '\n';
  text += sheet_text;
  return text;
}

std::string font_scan_text(const dom::SharedDocument& doc, std::string_view sheet_text) {
  std::string text;
  {
    auto d = doc->borrow();
    collect_style_text(*d, d->root(), text);
    collect_inline_font_styles(*d, static_cast<uint32_t>(d->root()), text);
  }
  text += '\n';
  text += sheet_text;
  return text;
}

float content_bottom(const layout::LayoutBox& box) {
  // Descendants can overflow the root, so its own edge is only the starting value.
  float bottom = own_margin_bottom(box);
  std::vector<const layout::LayoutBox*> stack;
  for (const layout::LayoutBox& child : box.children) stack.push_back(&child);
  while (!stack.empty()) {
    const layout::LayoutBox* b = stack.back();
    stack.pop_back();
    bottom = nan_skipping_max(bottom, own_margin_bottom(*b));
    for (const layout::LayoutBox& child : b->children) stack.push_back(&child);
  }
  return bottom;
}

uint32_t page_height(float bottom, uint32_t max_height) {
  const double up = std::ceil(static_cast<double>(bottom));
  uint64_t h = 0;
  // NaN and negatives fail the test and leave 0. The cap comes before the cast, which is undefined
  // out of range. A bottom of 700.2 gives 701, then 717 before clamping.
  if (up > 0) h = up >= 4294967295.0 ? 4294967295u : static_cast<uint64_t>(up);
  h += 16;
  return static_cast<uint32_t>(std::clamp<uint64_t>(h, kMinPageHeight, max_height));
}

std::vector<PageLink> page_links(const layout::LayoutBox& root, const dom::Document& doc, const url::Url* base) {
  std::vector<PageLink> links;
  for (layout::LinkRecord& record : layout::collect_links(root, doc)) {
    std::string href = std::move(record.href);
    if (base) {
      std::optional<url::Url> u = url::parse(href, base);
      // With a base, an unresolvable link is dropped; without one, the href stays as written.
      if (!u) continue;
      href = u->serialize();
    }
    links.push_back(PageLink{std::move(href), {record.rect.x, record.rect.y, record.rect.width, record.rect.height}});
  }
  return links;
}

}  // namespace shot
