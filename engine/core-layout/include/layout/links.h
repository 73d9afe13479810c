#pragma once
// The links of a laid-out page: the raw href under a point or on every link
// box, and the resolved form that navigation and link lists use.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dom/document.h"
#include "layout/layout_box.h"
#include "url/url.h"

namespace layout {

struct LinkRecord {
  Rect rect;  // border box
  std::string href;
};

// The nearest "a" element with an "href" from the node (or the element a
// pseudo-element key stands for) up.
std::optional<NodeId> link_anchor_of(const dom::Document& doc, NodeId node);

// The href attribute text, as written, of the link under the point.
std::optional<std::string> element_href_at(const LayoutBox& root, const dom::Document& doc, float x, float y);
// One record per box larger than 0.5 × 0.5 px inside a link, in pre-order;
// hrefs as written (relative, any scheme).
std::vector<LinkRecord> collect_links(const LayoutBox& root, const dom::Document& doc);

// What navigation may follow. The document's base URL: the first "base"
// element's href parsed against the document URL, else the document URL
// (HTML §2.4.1).
url::Url document_base_url(const dom::Document& doc, const url::Url& document_url);
// The href parsed against the base; none when it does not parse or its
// scheme is neither http nor https.
std::optional<url::Url> resolve_link_url(std::string_view href, const url::Url& base);

struct ResolvedLink {
  Rect rect;
  std::string href;                // as written
  std::optional<std::string> url;  // serialised; none when refused
};

// The link under the point, resolved; none without a link or when refused.
std::optional<url::Url> resolved_link_at(const LayoutBox& root, const dom::Document& doc, const url::Url& document_url,
                                         float x, float y);
// collect_links with each href resolved against the document's base URL.
std::vector<ResolvedLink> collect_resolved_links(const LayoutBox& root, const dom::Document& doc,
                                                 const url::Url& document_url);

}  // namespace layout
