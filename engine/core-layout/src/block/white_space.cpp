// White-space processing of text runs (CSS Text 3 §4.1, reduced to the four
// modes this engine keeps) and the collapsible-space flag between siblings.
#include <algorithm>
#include <array>
#include <vector>

#include "base/unicode.h"
#include "base/utf8.h"
#include "block/style_lookup.h"
#include "css/computed_style.h"
#include "layout/box_tree.h"
#include "block/white_space.h"
#include "lib/same_text.h"

namespace layout {

namespace {

bool is_kept_space(char32_t c) { return c == 0xA0 || c == 0x2007 || c == 0x202F; }

bool is_replaced_tag(std::string_view tag) {
  return same_text(tag, "br") || same_text(tag, "img") || same_text(tag, "svg") || same_text(tag, "video") ||
         same_text(tag, "input") || same_text(tag, "canvas") || same_text(tag, "iframe");
}

// Whether an element is inline-level for the trailing-space test (or has no style).
bool inline_for_spaces(const dom::Document& doc, dom::NodeId node, const css::StyleTable& styles) {
  if (is_replaced_tag(doc.tag(node))) return false;
  const css::ComputedStyle* style = node_style(styles, node);
  if (!style) return true;
  std::string_view d = style->display();
  return d.size() >= 6 && d.starts_with("inline");
}

// False on any character that is not collapsible white space; a text of
// such characters only (which collapses to one space) sets `saw_space`.
bool text_is_white_space(std::string_view text, bool& saw_space) {
  for (size_t pos = 0; pos < text.size();)
    if (!is_collapsible_white_space(base::utf8_next(text, pos))) return false;
  if (!text.empty()) saw_space = true;
  return true;
}

// An element of display inline (or without style) that is not replaced:
// its content shares the white-space collapsing of the line around it.
bool plain_inline(const dom::Document& doc, dom::NodeId node, const css::StyleTable& styles) {
  if (is_replaced_tag(doc.tag(node))) return false;
  const css::ComputedStyle* style = node_style(styles, node);
  return !style || style->display() == "inline";
}

// Whether the content ends, through its last plain inline elements, in a
// text node of collapsible white space only. No run of the element holds
// that space, so it collapses with what follows the element rather than
// vanishing (CSS Text 3 §4.1.1). Walks at most kMaxLevels last children.
bool ends_in_blank_text(const dom::Document& doc, dom::NodeId node, const css::StyleTable& styles) {
  constexpr int kMaxLevels = 64;
  dom::NodeId at = node;
  for (int level = 0; level < kMaxLevels; ++level) {
    if (!plain_inline(doc, at, styles)) return false;
    const std::vector<dom::NodeId>& kids = doc.node(at).children;
    auto last = std::find_if(kids.rbegin(), kids.rend(), [&](dom::NodeId k) {
      return doc.node(k).kind() != dom::NodeKind::Comment && doc.node(k).kind() != dom::NodeKind::ProcessingInstruction;
    });
    if (last == kids.rend()) return false;
    const dom::Node& c = doc.node(*last);
    if (c.is_text()) {
      bool saw_space = false;
      return c.text() && text_is_white_space(*c.text(), saw_space) && saw_space;
    }
    if (!c.is_element()) return false;
    at = *last;
  }
  return false;
}

}  // namespace

bool is_collapsible_white_space(char32_t c) { return base::is_white_space(c) && !is_kept_space(c); }

std::optional<std::uint8_t> parse_white_space(std::string_view value) {
  std::string_view v = base::trim_white_space(value);
  if (v == "normal" || v == "nowrap") return 0;
  if (v == "pre") return 1;
  if (v == "pre-wrap" || v == "break-spaces") return 2;
  if (v == "pre-line") return 3;
  return std::nullopt;
}

std::string collapse_white_space(std::string_view text) {
  // ASCII, most of any page's text, answered from a table of the same test.
  static const std::array<bool, 0x80> ascii_collapsible = [] {
    std::array<bool, 0x80> table{};
    for (char32_t c = 0; c < 0x80; ++c) table[c] = is_collapsible_white_space(c);
    return table;
  }();
  // A text of ASCII words with single spaces between them, most of a page's
  // runs, is already in its collapsed form.
  bool collapsed = true;
  for (size_t i = 0; i < text.size() && collapsed; ++i) {
    const auto b = static_cast<unsigned char>(text[i]);
    collapsed = b < 0x80 && (b == ' ' ? i == 0 || text[i - 1] != ' ' : !ascii_collapsible[b]);
  }
  if (collapsed) return std::string(text);
  std::string out;
  out.reserve(text.size());
  bool in_run = false;
  for (size_t pos = 0; pos < text.size();) {
    if (const auto b = static_cast<unsigned char>(text[pos]); b < 0x80) {
      ++pos;
      if (ascii_collapsible[b]) {
        if (!in_run) out += ' ';
        in_run = true;
      } else {
        in_run = false;
        out += static_cast<char>(b);
      }
      continue;
    }
    size_t at = pos;
    char32_t c = base::utf8_next(text, pos);
    if (is_collapsible_white_space(c)) {
      if (!in_run) out += ' ';
      in_run = true;
      continue;
    }
    in_run = false;
    if (c == base::kReplacementChar)
      base::utf8_append(out, c);
    else
      out.append(text.substr(at, pos - at));
  }
  return out;
}

std::string preformatted_text(std::string_view text, std::uint8_t mode) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  if (mode != 3) return lines;
  std::string out;
  out.reserve(lines.size());
  bool in_run = false;
  for (size_t pos = 0; pos < lines.size();) {
    size_t at = pos;
    char32_t c = base::utf8_next(lines, pos);
    if (c != '\n' && is_collapsible_white_space(c)) {
      if (!in_run) out += ' ';
      in_run = true;
      continue;
    }
    in_run = false;
    out.append(lines.substr(at, pos - at));
  }
  return out;
}

bool trailing_space_pending(const dom::Document& doc, dom::NodeId node, const css::StyleTable& styles) {
  if (!doc.node(node).is_element() || !inline_for_spaces(doc, node, styles)) return false;
  if (ends_in_blank_text(doc, node, styles)) return true;
  // The content must be collapsible white space throughout, through every
  // element and fragment below (an inline child that leaves a space pending
  // and one that is entered come to the same); any such text is a space seen.
  bool saw_space = false;
  // Any text that is not white space answers no: most inline elements hold a
  // word directly, found without walking.
  for (dom::NodeId child : doc.node(node).children) {
    const dom::Node& c = doc.node(child);
    bool ignored = false;
    if (c.is_text() && !text_is_white_space(*c.text(), ignored)) return false;
  }
  std::vector<dom::NodeId> stack(doc.node(node).children.rbegin(), doc.node(node).children.rend());
  while (!stack.empty()) {
    const dom::Node& n = doc.node(stack.back());
    stack.pop_back();
    if (n.is_element() || n.kind() == dom::NodeKind::Fragment) {
      stack.insert(stack.end(), n.children.rbegin(), n.children.rend());
    } else if (n.is_text() && !text_is_white_space(*n.text(), saw_space)) {
      return false;
    }
  }
  return saw_space;
}

}  // namespace layout
