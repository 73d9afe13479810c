// The margin collapsing quirks of quirks-mode documents (HTML §15.3.10):
// the default block margins of the first and last content in body and table
// cells are dropped, as legacy pages laid out for them expect.
#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "cascade_fixups.h"
#include "css/presentational_hints.h"

namespace css {

namespace {

// "Elements with default margins".
constexpr std::string_view kDefaultMarginTags[] = {"blockquote", "dir", "dl", "h1",  "h2",        "h3",  "h4", "h5",
                                                   "h6",         "listing", "menu", "ol", "p", "plaintext", "pre", "ul",
                                                   "xmp"};

bool is_inter_element_white_space(std::string_view text) {
  return text.find_first_not_of(" \t\n\f\r") == std::string_view::npos;
}

// A text node that is not inter-element white space, or an element.
bool is_substantial(const dom::Document& doc, dom::NodeId id) {
  const dom::Node& n = doc.node(id);
  if (n.is_element()) return true;
  const std::string* text = n.is_text() ? n.text() : nullptr;
  return text && !is_inter_element_white_space(*text);
}

// An element with no substantial child.
bool is_blank(const dom::Document& doc, dom::NodeId id) {
  const std::vector<dom::NodeId>& kids = doc.node(id).children;
  return std::none_of(kids.begin(), kids.end(), [&](dom::NodeId k) { return is_substantial(doc, k); });
}

bool is_zero_length(std::optional<std::string_view> value) {
  if (!value) return true;
  const std::string_view v = base::trim_white_space(*value);
  return v == "0" || px_value(v) == 0.0f;
}

bool is_one_of(std::optional<std::string_view> value, std::initializer_list<std::string_view> keywords) {
  const std::string_view v = value ? base::trim_white_space(*value) : std::string_view{};
  return std::find(keywords.begin(), keywords.end(), v) != keywords.end();
}

// Elements that draw something of their own even when empty.
constexpr std::string_view kReplacedTags[] = {"audio",  "br",     "button", "canvas", "embed",    "hr",
                                              "iframe", "img",    "input",  "meter",  "object",   "progress",
                                              "select", "svg",    "textarea", "video"};

bool draws_when_empty(std::string_view tag) {
  return std::any_of(std::begin(kReplacedTags), std::end(kReplacedTags),
                     [&](std::string_view t) { return base::equals_ignore_ascii_case(tag, t); });
}

bool has_edge(const ComputedStyle& s, PropertyId padding, PropertyId border_width, PropertyId border_style) {
  return !is_zero_length(s.get(padding)) ||
         (!is_zero_length(s.get(border_width)) && !is_one_of(s.get(border_style), {"", "none", "hidden"}));
}

// How the box of an earlier sibling meets the element's top margin.
enum class Between {
  kNothing,   // no box in the flow, or one that makes no line box
  kCollapse,  // a block its margins collapse through, if its children allow
  kContent,
};

Between what_lies_between(const dom::Document& doc, const StyleTable& styled, dom::NodeId id) {
  if (!is_substantial(doc, id)) return Between::kNothing;
  if (!doc.node(id).is_element()) return Between::kContent;
  const auto it = styled.find(id);
  if (it == styled.end()) return Between::kContent;
  const ComputedStyle& s = it->second;
  using P = PropertyId;
  if (is_one_of(s.get(P::kDisplay), {"none"})) return Between::kNothing;
  if (is_one_of(s.get(P::kPosition), {"absolute", "fixed"})) return Between::kNothing;
  if (is_one_of(s.get(P::kFloat), {"left", "right", "inline-start", "inline-end"})) return Between::kNothing;
  if (draws_when_empty(doc.tag(id))) return Between::kContent;
  if (is_one_of(s.get(P::kDisplay), {"block", "list-item"})) {
    // CSS 2.2 §8.3.1: a block with no height, no vertical padding or
    // border and no content has its top and bottom margins adjoin.
    const bool sized = !is_one_of(s.get(P::kHeight), {"", "auto"}) && !is_zero_length(s.get(P::kHeight));
    if (sized || !is_zero_length(s.get(P::kMinHeight)) ||
        !is_one_of(s.get(P::kOverflow), {"", "visible"}) || !is_one_of(s.get(P::kOverflowY), {"", "visible"}) ||
        has_edge(s, P::kPaddingTop, P::kBorderTopWidth, P::kBorderTopStyle) ||
        has_edge(s, P::kPaddingBottom, P::kBorderBottomWidth, P::kBorderBottomStyle))
      return Between::kContent;
    return Between::kCollapse;
  }
  if (!is_one_of(s.get(P::kDisplay), {"", "inline"}) || !is_blank(doc, id)) return Between::kContent;
  for (P side : {P::kMarginLeft, P::kMarginRight})
    if (!is_zero_length(s.get(side))) return Between::kContent;
  if (has_edge(s, P::kPaddingLeft, P::kBorderLeftWidth, P::kBorderLeftStyle) ||
      has_edge(s, P::kPaddingRight, P::kBorderRightWidth, P::kBorderRightStyle))
    return Between::kContent;
  return Between::kNothing;
}

// An earlier sibling that puts nothing between the top of its parent and
// the element's margin, so the margin still collapses into that top (CSS 2.2
// §8.3.1): a box out of the flow (a float, an absolutely positioned or fixed
// box: §9.5, §9.6), an element with no box, an empty inline element without
// edges, which makes no line box (§9.4.2), or an empty block that margins
// collapse through, whose own children are all of these. Browsers drop the
// quirky margin across them as across white space. Siblings and their
// descendants are styled before the element, so their styles are in
// `styled`. A deep or wide sibling is taken as content past a few boxes, so
// the walk stays small however the page nests.
bool is_content_before(const dom::Document& doc, const StyleTable& styled, dom::NodeId id) {
  constexpr int kMostBoxes = 32;
  std::vector<dom::NodeId> pending = {id};
  for (int seen = 0; !pending.empty(); ++seen) {
    if (seen == kMostBoxes) return true;
    const dom::NodeId at = pending.back();
    pending.pop_back();
    const Between between = what_lies_between(doc, styled, at);
    if (between == Between::kContent) return true;
    if (between != Between::kCollapse) continue;
    const std::vector<dom::NodeId>& children = doc.node(at).children;
    if (children.size() > kMostBoxes) return true;
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return false;
}

// Whether a later sibling may put content between the element and the end
// of its parent, judged from the tree alone (later siblings are not styled
// yet): text, a replaced element, or an element holding either. Past a few
// elements the sibling is taken as content, so the walk stays small.
bool may_be_content_after(const dom::Document& doc, dom::NodeId id, int& budget) {
  std::vector<dom::NodeId> pending = {id};
  while (!pending.empty()) {
    const dom::NodeId at = pending.back();
    pending.pop_back();
    if (!is_substantial(doc, at)) continue;
    if (!doc.node(at).is_element() || --budget < 0) return true;
    if (draws_when_empty(doc.tag(at))) return true;
    const std::vector<dom::NodeId>& children = doc.node(at).children;
    if (static_cast<int>(children.size()) > budget) return true;
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return false;
}

// Whether nothing but white space and empty elements follows the element
// among its siblings; looked for from the end, as a search for the
// element's place in a parent of many children, for each of them, would
// cost the square of their number.
bool is_last_content(const dom::Document& doc, const std::vector<dom::NodeId>& siblings, dom::NodeId node) {
  constexpr int kMostElements = 32;
  int budget = kMostElements;
  for (auto at = siblings.rbegin(); at != siblings.rend(); ++at) {
    if (*at == node) return true;
    if (may_be_content_after(doc, *at, budget)) return false;
  }
  return false;
}

// Whether no content comes before the element among its siblings. The scan
// moves on from where it stopped for the sibling styled before, so the
// siblings of one parent cost one walk together.
bool is_first_content(const dom::Document& doc, const StyleTable& styled, QuirkSiblingScan& scan, dom::NodeId node) {
  const std::optional<dom::NodeId> parent = doc.parent(node);
  if (!parent) return false;
  if (scan.parent != parent) scan = QuirkSiblingScan{parent, 0, false};
  const std::vector<dom::NodeId>& siblings = doc.node(*parent).children;
  while (scan.next < siblings.size() && siblings[scan.next] != node) {
    if (!scan.content_seen && is_content_before(doc, styled, siblings[scan.next])) scan.content_seen = true;
    ++scan.next;
  }
  return scan.next < siblings.size() && !scan.content_seen;
}

// An inline element that holds a block is split around it (CSS 2.2
// §9.2.1.1): the block's margins meet its parent's top or bottom across the
// line boxes of the split's first or last part, which hold nothing and have
// no height (§9.4.2) while the inline has no margin, padding or border on
// that side. So a block at the top of body inside an `<a name>` drops its
// default margin as it would without the anchor.
QuirkyEdges quirky_edges_through_inline(const dom::Document& doc, const StyleTable& styled, QuirkSiblingScan& scan,
                                        dom::NodeId node, QuirkyEdges parent, const ComputedStyle& style) {
  using P = PropertyId;
  if (!is_one_of(style.get(P::kFloat), {"", "none"}) || !is_one_of(style.get(P::kPosition), {"", "static", "relative"}))
    return {};
  QuirkyEdges out;
  out.top = parent.top && is_zero_length(style.get(P::kMarginLeft)) &&
            !has_edge(style, P::kPaddingLeft, P::kBorderLeftWidth, P::kBorderLeftStyle) &&
            is_first_content(doc, styled, scan, node);
  const std::vector<dom::NodeId>& siblings = doc.node(*doc.parent(node)).children;
  out.bottom = parent.bottom && is_zero_length(style.get(P::kMarginRight)) &&
               !has_edge(style, P::kPaddingRight, P::kBorderRightWidth, P::kBorderRightStyle) &&
               is_last_content(doc, siblings, node);
  return out;
}

}  // namespace

QuirkyEdges quirky_edges(const dom::Document& doc, const StyleTable& styled, QuirkSiblingScan& scan, dom::NodeId node,
                         std::string_view tag, QuirkyEdges parent, const ComputedStyle& style) {
  if (!doc.quirks_mode()) return {};
  if (tag == "body") return {true, false};
  if (tag == "td" || tag == "th") return {true, true};
  if (!parent.top && !parent.bottom) return {};
  using P = PropertyId;
  if (is_one_of(style.get(P::kDisplay), {"", "inline"}))
    return quirky_edges_through_inline(doc, styled, scan, node, parent, style);
  // Only an in-flow block that makes no new formatting context collapses
  // its margins with its children's (CSS 2.2 §8.3.1).
  if (!is_one_of(style.get(P::kDisplay), {"block", "list-item"}) || !is_one_of(style.get(P::kFloat), {"", "none"}) ||
      !is_one_of(style.get(P::kPosition), {"", "static", "relative"}) ||
      !is_one_of(style.get(P::kOverflowY), {"", "visible"}) || !is_one_of(style.get(P::kOverflow), {"", "visible"}))
    return {};
  QuirkyEdges out;
  out.top = parent.top && is_first_content(doc, styled, scan, node) &&
            !has_edge(style, P::kPaddingTop, P::kBorderTopWidth, P::kBorderTopStyle);
  // The bottom margin of a last child collapses with its parent's only
  // under an auto height.
  const std::vector<dom::NodeId>& siblings = doc.node(*doc.parent(node)).children;
  out.bottom = parent.bottom && is_one_of(style.get(P::kHeight), {"", "auto"}) &&
               is_zero_length(style.get(P::kMinHeight)) &&
               !has_edge(style, P::kPaddingBottom, P::kBorderBottomWidth, P::kBorderBottomStyle) &&
               is_last_content(doc, siblings, node);
  return out;
}

void margin_collapsing_quirks(const dom::Document& doc, const StyleTable& styled, QuirkSiblingScan& scan,
                              dom::NodeId node, std::string_view tag, QuirkyEdges parent_edges, PropertyMap& props) {
  if (!doc.quirks_mode() || std::find(std::begin(kDefaultMarginTags), std::end(kDefaultMarginTags), tag) ==
                                std::end(kDefaultMarginTags))
    return;
  const std::optional<dom::NodeId> parent = doc.parent(node);
  if (!parent) return;
  const std::string_view parent_tag = doc.tag(*parent);
  const bool in_cell = parent_tag == "td" || parent_tag == "th";
  const bool at_top = in_cell || parent_tag == "body" || parent_edges.top;
  const bool at_bottom = in_cell || parent_edges.bottom;
  if (!at_top && !at_bottom) return;
  const std::vector<dom::NodeId>& siblings = doc.node(*parent).children;
  const bool first = at_top && is_first_content(doc, styled, scan, node);
  const bool last = at_bottom && is_last_content(doc, siblings, node);
  const bool blank = (first || last) && is_blank(doc, node);
  if (first) {
    set_property(props, "margin-top", "0");
    if (blank) set_property(props, "margin-bottom", "0");
  }
  if (last) {
    if (blank) set_property(props, "margin-top", "0");
    // Browsers drop the bottom margin of these at the end of a cell; other
    // blocks keep theirs.
    if (tag == "p" || tag == "pre" || tag == "listing" || tag == "xmp" || tag == "plaintext")
      set_property(props, "margin-bottom", "0");
  }
}

}  // namespace css
