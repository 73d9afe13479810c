// innerText without layout (HTML §3.2.7 "the innerText getter steps"): the
// computed styles decide what is rendered and where lines break. An element
// that is not rendered (not connected, or display none on it or an
// ancestor) gives its descendant text. Otherwise the rendered text
// collection runs over its subtree with an explicit stack: text in
// white-space normal collapses its runs of white space to one space and
// drops it at line starts and ends, text-transform applies, br writes a line
// feed, a table cell that is not its row's last writes a tab, a block-level
// box asks for one line break before and after it and p for two; runs of
// asked-for breaks become the largest count of line feeds, and none are
// written at the start or the end.
#include "dom/rendered_text.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/pseudo_class.h"
#include "dom/node_limits.h"
#include "dom/node_members.h"
#include "dom/page_styles.h"
#include "dom/text_walk.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

// The style of an element: its computed display, white-space and
// text-transform, with the tag-based display of the common block elements
// when the table has no entry for it.
struct BoxStyle {
  std::string display = "inline";
  std::string white_space = "normal";
  std::string text_transform = "none";
  bool turkic = false;  // the language is Turkish or Azeri: dotted and dotless i case apart
  bool hidden = false;  // visibility hidden or collapse: its text is left out
  bool out_of_flow = false;  // floated or absolutely positioned: a block boundary
};

bool is_block_tag(std::string_view tag) {
  static constexpr std::string_view kBlocks[] = {
      "address", "article", "aside", "blockquote", "div", "dl", "dd", "dt", "fieldset", "figcaption", "figure",
      "footer", "form", "h1", "h2", "h3", "h4", "h5", "h6", "header", "hr", "li", "main", "nav", "ol", "p",
      "pre", "section", "table", "ul", "body", "html", "center", "details", "summary", "search", "menu"};
  return std::find(std::begin(kBlocks), std::end(kBlocks), tag) != std::end(kBlocks);
}

// Elements not rendered unless a style says otherwise.
bool is_unrendered_tag(std::string_view tag) {
  return tag == "head" || tag == "style" || tag == "title" || tag == "script" || tag == "meta" ||
         tag == "link" || tag == "base" || tag == "rp";
}

// Elements whose content is never rendered text, whatever their style
// (noscript holds unparsed text while scripting is on).
bool is_never_rendered_tag(std::string_view tag) { return tag == "template" || tag == "noscript"; }

// Replaced elements and form controls (HTML §15.4): an atomic piece of the
// line whose content is not the element's text.
bool is_replaced_tag(std::string_view tag) {
  return tag == "img" || tag == "input" || tag == "textarea" || tag == "iframe" || tag == "audio" ||
         tag == "video" || tag == "canvas" || tag == "embed" || tag == "object" || tag == "meter" ||
         tag == "progress";
}

// A keyword of a computed value: trimmed and, keywords being ASCII
// case-insensitive, in lower case.
std::string keyword(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return base::to_ascii_lower(v);
}

bool has_turkic_language(const dom::Document& doc, size_t node) {
  const std::string language = css::element_language(doc, node);
  const std::string_view primary = std::string_view(language).substr(0, language.find('-'));
  return primary == "tr" || primary == "az";
}

BoxStyle style_of(const dom::Document& doc, const css::StyleTable& table, size_t node, const BoxStyle& parent) {
  BoxStyle s;
  s.white_space = parent.white_space;
  s.text_transform = parent.text_transform;
  s.turkic = parent.turkic;
  s.hidden = parent.hidden;
  const dom::ElementData* e = doc.node(node).element();
  if (!e) return s;
  if (doc.get_attribute(node, "lang") || doc.get_attribute(node, "xml:lang")) s.turkic = has_turkic_language(doc, node);
  if (e->ns == dom::kHtmlNamespace) {
    if (is_unrendered_tag(e->tag) || doc.get_attribute(node, "hidden")) s.display = "none";
    else if (is_block_tag(e->tag)) s.display = "block";
    else if (e->tag == "tr") s.display = "table-row";
    else if (e->tag == "td" || e->tag == "th") s.display = "table-cell";
    else if (e->tag == "pre" || e->tag == "textarea" || e->tag == "listing" || e->tag == "xmp") s.white_space = "pre";
  }
  if (auto it = table.find(node); it != table.end()) {
    const css::ComputedStyle& c = it->second;
    if (auto d = c.get("display")) s.display = keyword(*d);
    if (auto w = c.get("white-space")) s.white_space = keyword(*w);
    if (auto t = c.get("text-transform")) s.text_transform = keyword(*t);
    if (auto v = c.get("visibility")) s.hidden = keyword(*v) == "hidden" || keyword(*v) == "collapse";
    const std::string floating = keyword(c.get("float").value_or("none"));
    const std::string position = keyword(c.get("position").value_or("static"));
    s.out_of_flow = (floating != "none" && !floating.empty()) || position == "absolute" || position == "fixed";
  }
  if (e->ns == dom::kHtmlNamespace && is_never_rendered_tag(e->tag)) s.display = "none";
  // The cascade gives table parts a block display; their tags say more.
  if (e->ns == dom::kHtmlNamespace && s.display != "none") {
    if (e->tag == "tr") s.display = "table-row";
    else if (e->tag == "td" || e->tag == "th") s.display = "table-cell";
    else if (s.display == "block" && (e->tag == "tbody" || e->tag == "thead" || e->tag == "tfoot"))
      s.display = "table-row-group";
  }
  return s;
}

bool is_block_level(std::string_view display) {
  return display == "block" || display == "flow-root" || display == "list-item" || display == "table" ||
         display == "flex" || display == "grid" || display == "table-caption" || display.starts_with("block ") ||
         display == "flow";
}

// The Turkic i's swapped for the letters the locale-less mappings give
// them: i for U+0130 before upper-casing, I for U+0131 and U+0130 for i
// before lower-casing.
std::string turkic_case_prepared(std::string_view text, bool upper) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (upper && text[i] == 'i') out += "\xC4\xB0";
    else if (!upper && text[i] == 'I') out += "\xC4\xB1";
    else if (!upper && text.substr(i, 2) == "\xC4\xB0") out += 'i', ++i;
    else out += text[i];
  }
  return out;
}

// CSS Text §2.1: uppercase and lowercase by Unicode's full mappings ("ß"
// upper-cases to "SS"), Turkic ones for a Turkic language; capitalize on
// ASCII letters.
void append_transformed(std::string_view text, std::string_view transform, bool turkic, bool& word_start,
                        std::string& out) {
  if ((transform == "uppercase" || transform == "lowercase") && !text.empty()) {
    const bool upper = transform == "uppercase";
    std::string source(text);
    // Unicode SpecialCasing.txt: in Turkish and Azeri, i upper-cases to
    // U+0130 and I lower-cases to U+0131 (U+0130 to i).
    if (turkic) source = turkic_case_prepared(source, upper);
    out += upper ? base::to_upper_full(source) : base::to_lower_full(source);
    const char last = text.back();
    word_start = last == ' ' || last == '\t' || last == '\n';
    return;
  }
  for (char c : text) {
    const bool letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
    if (transform == "uppercase" || (transform == "capitalize" && word_start && letter))
      out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    else if (transform == "lowercase")
      out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    else
      out += c;
    word_start = c == ' ' || c == '\t' || c == '\n';
  }
}

// The output with its pending line breaks and the collapsible space.
class TextLines {
 public:
  void text(std::string_view t, const BoxStyle& style) {
    const bool keep_spaces = style.white_space == "pre" || style.white_space == "pre-wrap" ||
                             style.white_space == "break-spaces";
    const bool keep_breaks = keep_spaces || style.white_space == "pre-line";
    std::string piece;
    for (char c : t) {
      const bool space = c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
      if (keep_spaces || (keep_breaks && c == '\n')) {
        flush(piece, style);
        piece += c;
        flush(piece, style);
        space_pending_ = false;
        line_has_content_ = c != '\n';
        continue;
      }
      if (space) {
        space_pending_ = space_pending_ || line_has_content_ || !piece.empty();
        continue;
      }
      if (space_pending_ && (line_has_content_ || !piece.empty())) piece += ' ';
      space_pending_ = false;
      piece += c;
    }
    flush(piece, style);
  }
  // A literal line feed or tab (br, table cells).
  void literal(char c) {
    breaks_out();
    space_pending_ = false;
    out_ += c;
    line_has_content_ = c != '\n';
  }
  void required_breaks(int count) {
    space_pending_ = false;
    if (out_.empty()) return;
    pending_ = std::max(pending_, count);
    line_has_content_ = false;
  }
  // A replaced element: content of the line that writes nothing; the
  // spaces on either side stay.
  void atomic_inline() {
    breaks_out();
    if (space_pending_ && line_has_content_) out_ += ' ';
    space_pending_ = false;
    line_has_content_ = true;
  }
  // An inline-block: the space before it stays, and inside it a line starts.
  void enter_atomic_inline() {
    breaks_out();
    if (space_pending_ && line_has_content_) out_ += ' ';
    space_pending_ = false;
    line_has_content_ = false;
  }
  void leave_atomic_inline() {
    space_pending_ = false;
    line_has_content_ = true;
  }
  std::string take() { return std::move(out_); }

 private:
  void breaks_out() {
    if (pending_ == 0) return;
    out_.append(static_cast<size_t>(pending_), '\n');
    pending_ = 0;
    line_has_content_ = false;
  }
  void flush(std::string& piece, const BoxStyle& style) {
    if (piece.empty()) return;
    breaks_out();
    append_transformed(piece, style.text_transform, style.turkic, word_start_, out_);
    line_has_content_ = true;
    piece.clear();
  }
  std::string out_;
  int pending_ = 0;
  bool space_pending_ = false;
  bool line_has_content_ = false;
  bool word_start_ = true;
};

// Whether the element and its ancestors are rendered: connected, no
// display none on the way up, no replaced element above it.
bool is_being_rendered(const dom::Document& doc, const css::StyleTable& table, size_t node) {
  std::optional<size_t> n = node;
  for (size_t steps = 0; n && steps <= kMaxDocumentNodes; ++steps) {
    if (*n == doc.root()) return true;
    if (const dom::ElementData* e = doc.node(*n).element()) {
      if (style_of(doc, table, *n, BoxStyle{}).display == "none") return false;
      if (*n != node && e->ns == dom::kHtmlNamespace && is_replaced_tag(e->tag)) return false;
    }
    n = doc.parent(*n);
  }
  return false;
}

bool is_atomic_inline(std::string_view display) {
  return display == "inline-block" || display == "inline-flex" || display == "inline-grid" ||
         display == "inline-table" || display == "inline flow-root";
}

// White space directly inside a table, a table section or a row is not
// rendered (tables hold no text of their own).
// White space directly inside a table, a row group or a row (by tag, or by
// the display of the box it sits in: CSS 2.1 §17.2.1 drops it there).
bool is_table_white_space(const dom::Document& doc, size_t text, std::string_view parent_display) {
  const std::optional<size_t> parent = doc.parent(text);
  if (!parent) return false;
  const dom::ElementData* e = doc.node(*parent).element();
  if (!e) return false;
  // An optgroup shows its options, not its own text.
  if (e->ns == dom::kHtmlNamespace && e->tag == "optgroup") return true;
  const bool table_tag = e->ns == dom::kHtmlNamespace && (e->tag == "table" || e->tag == "tbody" ||
                                                          e->tag == "thead" || e->tag == "tfoot" || e->tag == "tr");
  const bool table_box = parent_display == "table" || parent_display == "inline-table" ||
                         parent_display == "table-row" || parent_display == "table-row-group" ||
                         parent_display == "table-header-group" || parent_display == "table-footer-group";
  if (!table_tag && !table_box) return false;
  return doc.node(text).text()->find_first_not_of(" \t\n\r\f") == std::string::npos;
}

struct Step {
  size_t node;
  bool leaving;
  BoxStyle style;
};

bool has_next_element_sibling(const dom::Document& doc, size_t node) {
  const std::optional<size_t> parent = doc.parent(node);
  if (!parent) return false;
  const std::vector<size_t>& kids = doc.node(*parent).children;
  auto at = std::find(kids.begin(), kids.end(), node);
  for (++at; at < kids.end(); ++at)
    if (doc.node(*at).is_element()) return true;
  return false;
}

void push_children(const dom::Document& doc, size_t node, const BoxStyle& style, std::vector<Step>& stack) {
  const std::vector<size_t>& kids = doc.node(node).children;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (doc.node(*it).kind() != dom::NodeKind::Fragment) stack.push_back({*it, false, style});
}

// Whether a row has an element after it in its parent, or its row group
// a row after it in the table (a later group's, or one of the table's own).
bool is_followed_by_a_row(const dom::Document& doc, size_t row) {
  if (has_next_element_sibling(doc, row)) return true;
  const std::optional<size_t> parent = doc.parent(row);
  if (!parent) return false;
  const dom::ElementData* e = doc.node(*parent).element();
  auto is_group = [&](size_t n) {
    const dom::ElementData* g = doc.node(n).element();
    return g && g->ns == dom::kHtmlNamespace && (g->tag == "tbody" || g->tag == "thead" || g->tag == "tfoot");
  };
  if (!is_group(*parent)) return false;
  const std::optional<size_t> table = doc.parent(*parent);
  if (!table) return false;
  const std::vector<size_t>& kids = doc.node(*table).children;
  for (auto at = std::find(kids.begin(), kids.end(), *parent) + 1; at < kids.end(); ++at) {
    const dom::ElementData* k = doc.node(*at).element();
    if (k && k->ns == dom::kHtmlNamespace && k->tag == "tr") return true;
    if (k && is_group(*at))
      for (size_t r : doc.node(*at).children)
        if (const dom::ElementData* t = doc.node(r).element(); t && t->ns == dom::kHtmlNamespace && t->tag == "tr")
          return true;
  }
  return false;
}

int breaks_around(const dom::Document& doc, size_t node, const BoxStyle& style) {
  const dom::ElementData* e = doc.node(node).element();
  if (e && e->ns == dom::kHtmlNamespace && e->tag == "p") return 2;
  if (e && e->ns == dom::kHtmlNamespace && (e->tag == "option" || e->tag == "optgroup")) return 1;
  if (is_block_level(style.display) || style.out_of_flow) return 1;
  return 0;
}

}  // namespace

std::string rendered_text_of(const dom::SharedDocument& shared, const dom::Document& doc, size_t node) {
  if (!doc.contains(node)) return {};
  const css::StyleTable& table = page_style_table(shared, doc);
  if (!doc.node(node).is_element() || !is_being_rendered(doc, table, node)) return text_content_of(doc, node);
  // A replaced element's content is not its rendering.
  if (const dom::ElementData* e = doc.node(node).element(); e->ns == dom::kHtmlNamespace && is_replaced_tag(e->tag))
    return {};
  TextLines lines;
  std::vector<Step> stack;
  // The element's language may come from above it.
  BoxStyle outer;
  outer.turkic = has_turkic_language(doc, node);
  push_children(doc, node, style_of(doc, table, node, outer), stack);
  while (!stack.empty()) {
    const Step step = stack.back();
    stack.pop_back();
    const dom::Node& n = doc.node(step.node);
    if (step.leaving) {
      if (is_atomic_inline(step.style.display)) lines.leave_atomic_inline();
      // HTML §3.2.7 "rendered text collection steps": a node that is not
      // visible gives only what its children give.
      if (step.style.hidden) continue;
      if (step.style.display == "table-cell" && has_next_element_sibling(doc, step.node)) lines.literal('\t');
      // A row other than its table's last ends in a line feed.
      if (step.style.display == "table-row" && is_followed_by_a_row(doc, step.node)) lines.literal('\n');
      if (int count = breaks_around(doc, step.node, step.style)) lines.required_breaks(count);
      continue;
    }
    if (n.is_text()) {
      if (!step.style.hidden && !is_table_white_space(doc, step.node, step.style.display))
        lines.text(*n.text(), step.style);
      continue;
    }
    if (!n.is_element()) continue;
    const BoxStyle style = style_of(doc, table, step.node, step.style);
    if (style.display == "none") continue;
    const dom::ElementData& e = *n.element();
    if (e.ns == dom::kHtmlNamespace && e.tag == "br") {
      if (!style.hidden) lines.literal('\n');
      continue;
    }
    if (!style.hidden)
      if (int count = breaks_around(doc, step.node, style)) lines.required_breaks(count);
    if (e.ns == dom::kHtmlNamespace && is_replaced_tag(e.tag)) {
      // A block-level one is only its line breaks.
      if (int count = breaks_around(doc, step.node, style)) lines.required_breaks(count);
      else lines.atomic_inline();
      continue;
    }
    const bool atomic = is_atomic_inline(style.display);
    if (atomic) lines.enter_atomic_inline();
    stack.push_back({step.node, true, style});
    push_children(doc, step.node, style, stack);
  }
  return lines.take();
}

Completion set_inner_text(const dom::SharedDocument& doc, size_t node, std::string_view text) {
  {
    auto d = doc->borrow_mut();
    if (!d->contains(node)) return Completion::normal(Value());
    // At most a Text node and a br for each line break, and the last line.
    const size_t breaks = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; }));
    if (d->size() + 2 * breaks + 1 > kMaxDocumentNodes) return node_limit_error();
    for (size_t child : d->children(node)) d->detach(child);
    size_t at = 0;
    while (at <= text.size()) {
      const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
      if (end > at) (void)d->append_child(node, d->create_text(text.substr(at, end - at)));
      if (end == text.size()) break;
      (void)d->append_child(node, d->create_element_ns("br", dom::kHtmlNamespace));
      at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
  }
  run_node_insertion_steps(doc, node, {}, {});
  return Completion::normal(Value());
}

}  // namespace js
