// Style rules with nested rules (CSS Nesting §3), flattened into plain rules:
// a rule's own declarations first, then each nested rule in source order.
#include "css/media_query.h"
#include "css/supports.h"
#include "lib/rule_parser.h"
#include "lib/text_scan.h"

namespace css {

namespace {

struct NestedBlock {
  std::string_view prelude;
  std::string_view body;
};

// The selector list of a rule nested under `parents`; "&" stands for the
// parent selector, otherwise the parent becomes an ancestor.
std::vector<std::string> nest_selectors(ParseContext& ctx, std::string_view prelude,
                                        const std::vector<std::string>& parents) {
  std::vector<std::string> selectors;
  for (std::string_view raw : split_top_level_commas(prelude)) {
    std::string_view piece = trim(raw);
    if (piece.empty()) continue;
    size_t amps = count_occurrences(piece, "&");
    for (const std::string& parent : parents) {
      if (selectors.size() >= kMaxNestedSelectors) return selectors;
      size_t length = amps > 0 ? piece.size() - amps + amps * parent.size() : parent.size() + 1 + piece.size();
      if (!ctx.spend(length + kSelectorOverhead)) return selectors;
      if (amps > 0) {
        selectors.push_back(replace_all(piece, "&", parent));
      } else {
        std::string made;
        made.reserve(length);
        made += parent;
        made += ' ';
        made += piece;
        selectors.push_back(std::move(made));
      }
    }
  }
  return selectors;
}

}  // namespace

void parse_style_rule(ParseContext& ctx, std::string_view prelude, std::string_view body,
                      const std::vector<std::string>* parents, uint16_t layer, Stylesheet& out,
                      int depth) {
  if (prelude.empty() || depth > kMaxStyleRuleDepth) return;
  std::vector<std::string> selectors;
  if (parents == nullptr) {
    for (std::string_view raw : split_top_level_commas(prelude)) {
      std::string_view piece = trim(raw);
      if (!piece.empty()) selectors.emplace_back(piece);
    }
  } else if (prelude.starts_with("@media")) {
    if (eval_media_query(prelude.substr(6), ctx.viewport_width))
      parse_style_rule(ctx, "&", body, parents, layer, out, depth + 1);
    return;
  } else if (prelude.starts_with("@supports")) {
    if (eval_supports(prelude.substr(9))) parse_style_rule(ctx, "&", body, parents, layer, out, depth + 1);
    return;
  } else if (prelude.starts_with("@")) {
    return;
  } else {
    selectors = nest_selectors(ctx, prelude, *parents);
  }
  if (selectors.empty()) return;

  // Declarations and nested blocks, split at bracket depth 0. A body without
  // any "{" holds no nested block, and its declaration text is the body.
  std::string_view declaration_text = body;
  std::string cut_text;
  std::vector<NestedBlock> nested;
  if (body.find('{') != std::string_view::npos) {
    int brackets = 0;
    size_t segment = 0;
    size_t i = 0;
    while (i < body.size()) {
      char c = body[i];
      if (c == '"' || c == '\'') {
        i = skip_quoted(body, i);
        if (i == std::string_view::npos) i = body.size();
        continue;
      }
      if (c == '(' || c == '[') {
        ++brackets;
      } else if (c == ')' || c == ']') {
        --brackets;
      } else if (c == ';' && brackets == 0) {
        cut_text.append(body.substr(segment, i - segment));
        cut_text += ';';
        segment = i + 1;
      } else if (c == '{' && brackets == 0) {
        size_t end = find_block_end(body, i + 1, 1);
        if (end == std::string_view::npos) end = body.size();
        nested.push_back({trim(body.substr(segment, i - segment)), body.substr(i + 1, end - i - 1)});
        i = end + 1;
        segment = i;
        continue;
      }
      ++i;
    }
    if (segment < body.size()) cut_text.append(body.substr(segment));
    declaration_text = cut_text;
  }

  std::vector<Declaration> declarations = parse_declarations(parse_declaration_block(declaration_text));
  if (!declarations.empty()) {
    StyleRule rule;
    // The nested rules below read the list; without them it moves.
    if (nested.empty()) {
      rule.selectors = std::move(selectors);
    } else {
      rule.selectors = selectors;
    }
    rule.declarations = std::move(declarations);
    rule.layer = layer;
    out.push_back(std::move(rule));
  }
  for (const NestedBlock& block : nested)
    parse_style_rule(ctx, block.prelude, block.body, &selectors, layer, out, depth + 1);
}

}  // namespace css
