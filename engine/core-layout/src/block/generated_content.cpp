// Generated content: ::before and ::after boxes with the text of their
// "content" (CSS Generated Content 3 §2: strings, quotes, counter(),
// counters(), attr()), list-style texts, and the children box generation
// walks through shadow roots and slots.
#include <string>
#include <vector>

#include "block/element_content.h"
#include "block/style_lookup.h"
#include "base/ascii.h"
#include "base/unicode.h"
#include "base/utf8.h"
#include "css/computed_style.h"
#include "css/rule_index.h"
#include "layout/box_tree.h"
#include "layout/counters.h"

namespace layout {

namespace {

const css::ComputedStyle* style_at(const css::StyleTable& styles, std::uint64_t key) {
  return node_style(styles, key);
}

// An absent property and a blank one both come back as an empty view, so callers need a single
// comparison.
std::string_view trimmed_get(const css::ComputedStyle& s, std::string_view name) {
  auto v = s.get(name);
  return v ? base::trim_white_space(*v) : std::string_view{};
}

// Removes runs of either quote from both ends without checking that they pair up.
std::string_view strip_quotes(std::string_view t) {
  while (!t.empty() && (t.front() == '"' || t.front() == '\'')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == '"' || t.back() == '\'')) t.remove_suffix(1);
  return t;
}

std::string decimal(std::int32_t v) { return std::to_string(v); }

// Counts in base 26 without a zero digit, last letter first, hence the n - 1 in both steps and the
// final reversal. For 28, 27 % 26 gives "b" and leaves 1, which gives "a": the result is "ab". A
// value below 1 would yield an empty string, so list_marker_text filters those out.
std::string alphabetic(std::int32_t value, char first) {
  std::string digits;
  std::int64_t n = value;
  while (n > 0) {
    digits += static_cast<char>(first + (n - 1) % 26);
    n = (n - 1) / 26;
  }
  return std::string(digits.rbegin(), digits.rend());
}

std::string roman(std::int32_t value, bool upper) {
  // The table must stay in descending order with the subtractive pairs in place, since the greedy
  // loop takes the largest numeral that fits: 1994 becomes m, cm, xc, iv.
  static constexpr std::pair<int, const char*> kNumerals[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"},
                                                             {100, "c"},  {90, "xc"},  {50, "l"},  {40, "xl"},
                                                             {10, "x"},   {9, "ix"},   {5, "v"},   {4, "iv"},
                                                             {1, "i"}};
  std::string out;
  int n = value;
  for (const auto& [v, text] : kNumerals)
    while (n >= v) {
      out += text;
      n -= v;
    }
  return upper ? base::to_ascii_upper(out) : out;
}

// The arguments of a function body split at ",", each trimmed.
std::vector<std::string_view> function_arguments(std::string_view body) {
  std::vector<std::string_view> args;
  size_t start = 0;
  // The index runs one past the last character so that the final argument is pushed too. An empty
  // body therefore gives one empty argument, and args[0] can be read without a size check.
  for (size_t i = 0; i <= body.size(); ++i)
    if (i == body.size() || body[i] == ',') {
      args.push_back(base::trim_white_space(body.substr(start, i - start)));
      start = i + 1;
    }
  return args;
}

void append_function(std::string& out, std::string_view name, std::string_view body, const dom::Document& doc,
                     dom::NodeId element) {
  std::vector<std::string_view> args = function_arguments(body);
  if (name == "counter") {
    std::string_view type = args.size() > 1 ? args[1] : std::string_view("decimal");
    out += list_marker_text(counter_value(args[0]), type);
  } else if (name == "counters") {
    // Trimming came before the quotes are stripped, so spaces inside the quotes survive: " - "
    // joins 1 and 2 as "1 - 2".
    std::string_view separator = args.size() > 1 ? strip_quotes(args[1]) : std::string_view(".");
    std::string_view type = args.size() > 2 ? args[2] : std::string_view("decimal");
    bool first = true;
    for (std::int32_t v : counter_values(args[0])) {
      if (!first) out += separator;
      first = false;
      out += list_marker_text(v, type);
    }
  } else if (name == "attr") {
    // An attribute the element lacks adds nothing.
    if (auto v = doc.get_attribute(element, strip_quotes(args[0]))) out += *v;
  }
}

// The text a "content" value generates.
std::string content_text(std::string_view value, const dom::Document& doc, dom::NodeId element) {
  std::string out;
  size_t pos = 0;
  while (pos < value.size()) {
    // utf8_next moves pos, so the start of the token is kept for slicing it out later.
    size_t at = pos;
    char32_t c = base::utf8_next(value, pos);
    if (base::is_white_space(c)) continue;
    // What follows a slash is alternative text for the content and is not displayed.
    if (c == '/') break;
    if (c == '"' || c == '\'') {
      while (pos < value.size()) {
        size_t char_at = pos;
        char32_t d = base::utf8_next(value, pos);
        // Only the quote that opened the string closes it, so the other kind is ordinary text
        // inside. A string left open runs to the end of the value.
        if (d == c) break;
        if (d != '\\') {
          out.append(value.substr(char_at, pos - char_at));
          continue;
        }
        if (pos >= value.size()) break;
        // An escape takes at most six hex digits: "\201C" gives U+201C.
        size_t hex_end = pos;
        while (hex_end < value.size() && hex_end - pos < 6 && base::is_ascii_hex(value[hex_end])) ++hex_end;
        if (hex_end > pos) {
          std::uint32_t cp = 0;
          for (size_t k = pos; k < hex_end; ++k) {
            char h = base::ascii_lower(value[k]);
            cp = cp * 16 + static_cast<std::uint32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
          }
          pos = hex_end;
          // One space after the digits ends the escape and is swallowed, so "\41 B" reads as "AB".
          // A second space would be kept as text.
          if (pos < value.size() && value[pos] == ' ') ++pos;
          // Surrogates and numbers above U+10FFFF have no UTF-8 form, so they add nothing.
          if (cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) base::utf8_append(out, cp);
        } else {
          // Any other escaped character is copied as it stands, which lets an escaped quote appear
          // without closing the string.
          size_t escaped_at = pos;
          base::utf8_next(value, pos);
          out.append(value.substr(escaped_at, pos - escaped_at));
        }
      }
      continue;
    }
    // An identifier runs to white space; one directly followed by "(" is a
    // function call whose body runs to the matching ")" or the end.
    size_t end = at;
    while (end < value.size() && value[end] != '(') {
      size_t next = end;
      if (base::is_white_space(base::utf8_next(value, next))) break;
      end = next;
    }
    if (end < value.size() && value[end] == '(') {
      std::string_view name = value.substr(at, end - at);
      // Depth starts at 1 for the parenthesis already found, so nested pairs stay within the body.
      size_t depth = 1, close = end + 1;
      while (close < value.size() && depth > 0) {
        if (value[close] == '(') ++depth;
        if (value[close] == ')') --depth;
        ++close;
      }
      // When the call was closed, close is one past the ")" and must step back; when it was not,
      // close is the end of the value. In "counter(a)" end is 7 and close 10, so the body has 10 -
      // 1 - 7 - 1 = 1 character.
      std::string_view body = value.substr(end + 1, (depth == 0 ? close - 1 : close) - end - 1);
      append_function(out, name, body, doc, element);
      pos = close;
      continue;
    }
    std::string_view ident = value.substr(at, end - at);
    if (ident == "open-quote") base::utf8_append(out, 0x201C);
    if (ident == "close-quote") base::utf8_append(out, 0x201D);
    // The character at the token's start is neither white space nor "(" here, so end lies beyond
    // it and the scan moves on. Identifiers other than the two quotes add no text.
    pos = end;
  }
  return out;
}

}  // namespace

// Returns the bare number without a suffix; inside_marker_width adds the ". " itself. Values a
// style cannot write, such as 0 in letters or 4000 in roman numerals, fall back to decimal, as do
// unknown types.
std::string list_marker_text(std::int32_t value, std::string_view list_style_type) {
  std::string_view type = base::trim_white_space(list_style_type);
  if (type == "decimal-leading-zero") return value >= 0 && value <= 9 ? "0" + decimal(value) : decimal(value);
  if (type == "lower-alpha" || type == "lower-latin") return value >= 1 ? alphabetic(value, 'a') : decimal(value);
  if (type == "upper-alpha" || type == "upper-latin") return value >= 1 ? alphabetic(value, 'A') : decimal(value);
  if (type == "lower-roman") return value >= 1 && value <= 3999 ? roman(value, false) : decimal(value);
  if (type == "upper-roman") return value >= 1 && value <= 3999 ? roman(value, true) : decimal(value);
  return decimal(value);
}

// A which of 0 selects the first pseudo-element key and any other value the second. Nothing is
// returned without a style or a content property, or when display is none.
std::optional<LayoutBox> pseudo_element_box(const dom::Document& doc, dom::NodeId node, const css::StyleTable& styles,
                                            int which) {
  const std::uint64_t key = node + css::kPseudoKeyOffset[which == 0 ? 0 : 1];
  const css::ComputedStyle* style = style_at(styles, key);
  if (!style) return std::nullopt;
  auto content = style->get(css::PropertyId::kContent);
  std::string_view display = style->display();
  if (!content || display == "none") return std::nullopt;
  auto position = style->get(css::PropertyId::kPosition);
  LayoutBox box;
  // The same displays and blockification as an element's box: a clearfix
  // ::after { display: table; clear: both } is a block that clears.
  box.kind = element_kind(style, display, {});
  // The box carries the pseudo-element's key rather than the element's, so style lookups find the
  // pseudo-element's own rules and pseudo_element_origin can lead back to the element.
  box.node = key;
  // The search includes the element itself, because it is the parent of its pseudo-element and may
  // be the positioned inline.
  if (position && *position == "absolute") box.inline_containing_block = inline_containing_block(doc, node, styles, true);
  std::string_view value = base::trim_white_space(*content);
  std::string text = value == "normal" || value == "none" ? std::string() : content_text(value, doc, node);
  if (text.empty()) {
    // A clearfix with content "" still needs its box, so the text is set but empty and no run is
    // added.
    box.text = std::string();
  } else {
    LayoutBox run;
    run.kind = BoxKind::Inline;
    run.node = key;
    run.text = std::move(text);
    box.children.push_back(std::move(run));
  }
  return box;
}

// The span points either into the document or into assigned, so it is valid only while both stay
// alive and unchanged.
std::span<const dom::NodeId> layout_children_view(const dom::Document& doc, dom::NodeId node,
                                                  std::vector<dom::NodeId>& assigned) {
  // The shadow tree replaces a host's own children, which are then reached only through slots.
  if (auto root = doc.shadow_root_of(node)) return doc.node(*root).children;
  if (doc.tag(node) == "slot") {
    if (auto root = doc.containing_shadow_root(node)) {
      std::string_view name = doc.get_attribute(node, "name").value_or("");
      // The caller may reuse the vector, so nodes left from an earlier slot have to go first.
      assigned.clear();
      if (auto host = doc.parent(*root)) {
        for (dom::NodeId child : doc.node(*host).children) {
          const dom::Node& n = doc.node(child);
          // An element without a slot attribute matches the unnamed slot. Text has no attributes
          // and can go only there; other nodes, such as comments, are left out.
          if (n.is_element() ? doc.get_attribute(child, "slot").value_or("") == name : n.is_text() && name.empty())
            assigned.push_back(child);
        }
      }
      // With nothing assigned, control falls through and the slot's own children serve as fallback
      // content.
      if (!assigned.empty()) return assigned;
    }
  }
  return doc.node(node).children;
}

std::vector<dom::NodeId> layout_children(const dom::Document& doc, dom::NodeId node) {
  std::vector<dom::NodeId> assigned;
  const std::span<const dom::NodeId> children = layout_children_view(doc, node, assigned);
  // When the span views the local vector, that vector is handed back whole instead of being
  // copied.
  if (!assigned.empty() && children.data() == assigned.data()) return assigned;
  return {children.begin(), children.end()};
}

// The nearest positioned ancestor decides the answer: a relative span is returned, while a
// relative div ends the search with nothing, even if a positioned span lies further out. Nodes
// without a style are passed over.
std::optional<dom::NodeId> inline_containing_block(const dom::Document& doc, dom::NodeId node,
                                                   const css::StyleTable& styles, bool include_self) {
  std::optional<dom::NodeId> at = include_self ? std::optional<dom::NodeId>(node) : doc.parent(node);
  while (at) {
    if (const css::ComputedStyle* s = style_at(styles, *at)) {
      std::string_view p = trimmed_get(*s, "position");
      if (p == "fixed" || p == "sticky" || p == "relative" || p == "absolute") {
        if (s->display().starts_with("inline")) return at;
        return std::nullopt;
      }
    }
    at = doc.parent(*at);
  }
  return std::nullopt;
}

}  // namespace layout
