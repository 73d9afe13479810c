#pragma once
// Small operations every render path shares on a page: the colour-scheme
// switch, the author style text of its <style> elements, the text the
// system-font resolution scans, the content bottom a page height comes from,
// and the link record of a rendered page.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "dom/shared_document.h"
#include "layout/layout_box.h"
#include "url/url.h"

namespace shot {

struct PageLink {
  std::string href;
  float rect[4] = {0, 0, 0, 0};  // x, y, width, height in page px
};

// The width at which media queries of <style> elements are evaluated.
inline constexpr float kStyleMediaWidth = 1'000'000'000.0f;
// Page heights: one-shot renders, and a live session's refresh.
inline constexpr uint32_t kMinPageHeight = 64;
inline constexpr uint32_t kMaxShotPageHeight = 20000;
inline constexpr uint32_t kMaxSessionPageHeight = 500000;

// Sets the preferred colour scheme from OMBRIX_COLOR_SCHEME: dark exactly for
// "dark" in any ASCII case, light otherwise.
void color_scheme();
// True when the switch value selects dark.
bool color_scheme_is_dark(const std::optional<std::string>& value);

// Appends the text of the <style> elements under `node` whose media matches,
// each text child followed by a line feed.
void collect_style_text(const dom::Document& doc, dom::NodeId node, std::string& text);
// The style elements' text, a line feed, then the sheet text.
std::string page_css_text(const dom::SharedDocument& doc, std::string_view sheet_text);
// The style elements' text, the font-mentioning style attributes, a line
// feed, then the sheet text.
std::string font_scan_text(const dom::SharedDocument& doc, std::string_view sheet_text);

// The bottom edge of the lowest margin box in the tree; NaN values are passed over.
float content_bottom(const layout::LayoutBox& box);
// The links of a laid-out page: with a base URL each href parsed against it
// and serialised, an href that does not parse dropped; without one the
// hrefs as written.
std::vector<PageLink> page_links(const layout::LayoutBox& root, const dom::Document& doc, const url::Url* base);

// ceil(bottom) + 16, clamped to [kMinPageHeight, max_height]; a negative or NaN bottom counts as 0.
uint32_t page_height(float bottom, uint32_t max_height);

}  // namespace shot
