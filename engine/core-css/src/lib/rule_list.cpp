// The rule list of a style sheet (CSS Syntax §5.4.1, reduced to a delimiter
// scan): statements, conditional blocks decided at parse time, and style rules.
#include <unordered_map>

#include "css/container_query.h"
#include "css/media_query.h"
#include "css/supports.h"
#include "lib/rule_parser.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// Walks the sheet's text from brace to brace and appends flat style rules to an output list.
// parse_stylesheet sets up the context, parse_rule_list finds each statement or block, and
// parse_block decides by the prelude whether to recurse, to hand over to parse_style_rule or to
// drop the block. @container and @scope first collect their rules in a list of their own, which is
// then rewritten into the output. Layer numbers and the expansion budget live in the shared
// context, so one block can use up what a later one needs.
constexpr size_t kExpansionFloor = size_t{1} << 20;
constexpr size_t kExpansionPerInputByte = 32;

void register_layer_statement(ParseContext& ctx, std::string_view names, std::string_view prefix) {
  size_t start = 0;
  // A start equal to the size still gets a pass, which sees an empty name and skips it. The last
  // comma is set to the size, so start then moves past it and the loop ends.
  while (start <= names.size()) {
    size_t comma = names.find(',', start);
    if (comma == std::string_view::npos) comma = names.size();
    std::string_view name = trim(names.substr(start, comma - start));
    // This tests for nullopt, not for index 0: only a spent budget ends the statement early.
    if (!name.empty() && !register_layer(ctx, prefix, name)) return;
    start = comma + 1;
  }
}

// @container: the condition goes in front of each inner rule's list. Rules
// that shared a list before share the new one too.
void wrap_in_container(ParseContext& ctx, std::string_view prelude, Stylesheet& inner, Stylesheet& out) {
  ContainerCondition condition = parse_container_prelude(prelude);
  // The extra 1 makes a condition cost something even when its query and name are empty.
  size_t condition_bytes = condition.query.size() + (condition.name ? condition.name->size() : 0) + 1;
  // Keyed by the address of the old list, so the budget pays once for each distinct list and not
  // for each rule. Rules without a list meet under the null key.
  std::unordered_map<const void*, ContainerList> made;
  for (StyleRule& rule : inner) {
    auto found = made.find(rule.containers.get());
    if (found == made.end()) {
      size_t bytes = condition_bytes;
      if (rule.containers)
        for (const ContainerCondition& c : *rule.containers) bytes += c.query.size() + (c.name ? c.name->size() : 0) + 1;
      // Rules moved before this point stay in out; this one and those after it are dropped.
      if (!ctx.spend(bytes)) return;
      auto list = std::make_shared<std::vector<ContainerCondition>>();
      // Inner blocks are wrapped before the blocks around them, so adding in front keeps the
      // conditions ordered from the outermost to the innermost.
      list->push_back(condition);
      if (rule.containers) list->insert(list->end(), rule.containers->begin(), rule.containers->end());
      found = made.emplace(rule.containers.get(), std::move(list)).first;
    }
    rule.containers = found->second;
    out.push_back(std::move(rule));
  }
}

// @scope (start) to (end): each inner selector rewritten for each scope root.
void wrap_in_scope(ParseContext& ctx, std::string_view prelude, Stylesheet& inner, Stylesheet& out) {
  auto [start, rest] = take_parenthesized(trim(prelude));
  rest = trim(rest);
  std::string end;
  // Without "to" the end stays empty, and scope_parts then makes no exclusions.
  if (rest.size() >= 2 && rest.starts_with("to")) end = take_parenthesized(rest.substr(2)).first;
  ScopeParts parts = scope_parts(start, end);
  for (StyleRule& rule : inner) {
    std::vector<std::string> selectors;
    // The new selectors replace the old ones only after this loop, so a budget that runs out
    // midway drops the whole rule and never leaves a partly scoped one.
    for (const std::string& selector : rule.selectors)
      if (!scope_selector_into(selector, parts, ctx.expansion_budget, selectors)) return;
    if (selectors.empty()) continue;
    rule.selectors = std::move(selectors);
    out.push_back(std::move(rule));
  }
}

void parse_block(ParseContext& ctx, std::string_view prelude, std::string_view body,
                 std::string_view prefix, uint16_t layer, Stylesheet& out, int nesting) {
  if (prelude.empty() || prelude[0] != '@') return parse_style_rule(ctx, prelude, body, nullptr, layer, out, 0);
  bool conditional = prelude.starts_with("@media") || prelude.starts_with("@supports") ||
                     prelude.starts_with("@layer") || prelude.starts_with("@container") ||
                     prelude.starts_with("@scope");
  // Each of these blocks leads back into parse_rule_list, so the limit bounds the recursion. A
  // block at the limit is dropped with its content.
  if (conditional && nesting >= kMaxNesting) return;
  if (prelude.starts_with("@media")) {
    // A query that fails drops the body unread, so layer names inside it are not registered
    // either.
    if (eval_media_query(prelude.substr(6), ctx.viewport_width))
      parse_rule_list(ctx, body, prefix, layer, out, nesting + 1);
  } else if (prelude.starts_with("@supports")) {
    if (eval_supports(prelude.substr(9))) parse_rule_list(ctx, body, prefix, layer, out, nesting + 1);
  } else if (prelude.starts_with("@layer")) {
    std::string_view name = trim(prelude.substr(6));
    if (name.empty()) {
      LayerList& layers = ctx.layers;
      // Once the table is full, further anonymous layers all share the last index.
      uint16_t index = kMaxLayerIndex;
      if (layers.names.size() < kMaxLayerIndex) {
        std::string anonymous(1, '\0');
        anonymous += std::to_string(layers.names.size());
        // The name goes into names but not into index, so no lookup can find it and each anonymous
        // block gets a layer of its own. With 3 names present, this one takes index 4.
        layers.names.push_back(std::move(anonymous));
        index = static_cast<uint16_t>(layers.names.size());
      }
      parse_rule_list(ctx, body, {}, index, out, nesting + 1);
    } else {
      auto index = register_layer(ctx, prefix, name);
      if (!index) return;
      // Layers inside the body extend this name: "@layer b" within "@layer a" registers "a.b".
      std::string full = prefix.empty() ? std::string(name) : std::string(prefix) + "." + std::string(name);
      parse_rule_list(ctx, body, full, *index, out, nesting + 1);
    }
  } else if (prelude.starts_with("@container")) {
    // A separate list keeps the new condition off the rules that out already holds.
    Stylesheet inner;
    parse_rule_list(ctx, body, prefix, layer, inner, nesting + 1);
    wrap_in_container(ctx, prelude.substr(10), inner, out);
  } else if (prelude.starts_with("@scope")) {
    Stylesheet inner;
    parse_rule_list(ctx, body, prefix, layer, inner, nesting + 1);
    wrap_in_scope(ctx, prelude.substr(6), inner, out);
  } else if (prelude.starts_with("@")) {
    // @font-face, @keyframes, @property, @counter-style, @page ...: read elsewhere.
  } else {
    parse_style_rule(ctx, prelude, body, nullptr, layer, out, 0);
  }
}

}  // namespace

std::optional<uint16_t> register_layer(ParseContext& ctx, std::string_view prefix, std::string_view name) {
  // Index 0 is also what parse_stylesheet passes for rules outside any layer.
  if (name.empty()) return 0;
  std::string full;
  if (!prefix.empty()) {
    // Charged before the lookup, so naming a known nested layer again costs the same. Prefix "a"
    // with name "b" spends 3 bytes; a name without a prefix spends none.
    if (!ctx.spend(prefix.size() + 1 + name.size())) return std::nullopt;
    full.reserve(prefix.size() + 1 + name.size());
    full += prefix;
    full += '.';
  }
  full += name;
  LayerList& layers = ctx.layers;
  // The first registration fixes a layer's place; later uses get the same index.
  if (auto it = layers.index.find(std::string_view(full)); it != layers.index.end()) return it->second;
  if (layers.names.size() >= kMaxLayerIndex) return kMaxLayerIndex;
  layers.names.push_back(full);
  // Taken after the push, which makes it 1-based: index 1 belongs to names[0].
  auto index = static_cast<uint16_t>(layers.names.size());
  layers.index.emplace(std::move(full), index);
  return index;
}

namespace {

// At the top level of a sheet the "<!--" and "-->" tokens that hid a style
// element's text from old browsers are ignored (CSS Syntax 3, section 5.4.1).
// Moves `p` past white space and one such token; true when a token was skipped.
bool skip_markup_comment_tokens(std::string_view text, size_t& p) {
  // The scan uses a copy so that p stays where it was when no token follows.
  size_t q = p;
  while (q < text.size() && is_ascii_white_space_byte(text[q])) ++q;
  std::string_view rest = text.substr(q);
  size_t length = rest.starts_with("<!--") ? 4 : rest.starts_with("-->") ? 3 : 0;
  if (length == 0) return false;
  p = q + length;
  return true;
}

}  // namespace

void parse_rule_list(ParseContext& ctx, std::string_view text, std::string_view prefix, uint16_t layer,
                     Stylesheet& out, int nesting) {
  size_t p = 0;
  size_t brace = std::string_view::npos;
  bool brace_known = false;
  while (p < text.size()) {
    // Starting the loop again lets several such tokens in a row pass and checks the end of the
    // text after each.
    if (nesting == 0 && skip_markup_comment_tokens(text, p)) continue;
    // A brace still ahead of p is used again. Searching anew for each statement would rescan the
    // same text when many of them come before one block.
    if (!brace_known || brace < p) {
      brace = text.find('{', p);
      brace_known = true;
    }
    if (brace == std::string_view::npos) return;
    size_t semicolon = text.substr(p, brace - p).find(';');
    // A semicolon before the brace ends a statement without a block. Only @layer has an effect
    // here; others are stepped over.
    if (semicolon != std::string_view::npos) {
      semicolon += p;
      std::string_view statement = trim(text.substr(p, semicolon - p));
      if (statement.starts_with("@layer")) register_layer_statement(ctx, statement.substr(6), prefix);
      p = semicolon + 1;
      continue;
    }
    std::string_view prelude = trim(text.substr(p, brace - p));
    size_t end = find_block_end(text, brace);
    if (end == std::string_view::npos) return;
    parse_block(ctx, prelude, text.substr(brace + 1, end - brace - 1), prefix, layer, out, nesting);
    p = end + 1;
  }
}

Stylesheet parse_stylesheet(std::string_view css, float viewport_width) {
  // The parse below works on views into this string, so it has to live until parse_rule_list
  // returns.
  std::string text = strip_comments(css);
  ParseContext ctx;
  ctx.viewport_width = viewport_width;
  // Sized after comments are gone, so they earn no budget. A text of 1000 bytes gets 1048576 + 32
  // * 1000 = 1080576 bytes.
  ctx.expansion_budget = kExpansionFloor + kExpansionPerInputByte * text.size();
  Stylesheet out;
  parse_rule_list(ctx, text, {}, 0, out, 0);
  return out;
}

Stylesheet parse_stylesheet_unbounded(std::string_view css) {
  return parse_stylesheet(css, kUnboundedViewportWidth);
}

}  // namespace css
