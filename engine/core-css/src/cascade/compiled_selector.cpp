// Selector compilation and right-to-left matching without backtracking
// (Selectors 4 §16 combinators, §6 attribute selectors).
#include <algorithm>

#include "base/ascii.h"
#include "css/pseudo_class.h"
#include "css/selector.h"
#include "lib/text_scan.h"

namespace css {

namespace {

bool is_combinator(std::string_view token) { return token == "+" || token == ">" || token == "~"; }

const CompoundParts& empty_parts() {
  static const CompoundParts empty = std::make_shared<const std::vector<std::string>>();
  return empty;
}

bool match_compound(const dom::Document& doc, dom::NodeId node, const CompoundParts& parts) {
  return match_selector(doc, node, *parts);
}


bool has_space_token(std::string_view value, std::string_view wanted) {
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && is_html_space(value[i])) ++i;
    size_t start = i;
    while (i < value.size() && !is_html_space(value[i])) ++i;
    if (i > start && value.substr(start, i - start) == wanted) return true;
  }
  return false;
}

bool match_attribute(const dom::Document& doc, dom::NodeId node, std::string_view part) {
  std::string_view inner = trim(part.substr(1, part.size() - 2));
  bool fold_case = false;
  if (inner.size() > 1) {
    std::string_view tail = inner.substr(inner.size() - 2);
    bool flagged = tail == " i" || tail == " I" || tail == " s" || tail == " S";
    if (flagged && inner.substr(0, inner.size() - 2).find('=') != std::string_view::npos) {
      fold_case = tail[1] == 'i' || tail[1] == 'I';
      inner = trim_end(inner.substr(0, inner.size() - 2));
    }
  }
  static constexpr std::string_view kOperators[] = {"~=", "^=", "$=", "*=", "|=", "="};
  std::string_view op;
  size_t at = std::string_view::npos;
  for (std::string_view candidate : kOperators) {
    at = inner.find(candidate);
    if (at != std::string_view::npos) {
      op = candidate;
      break;
    }
  }
  if (op.empty()) return doc.get_attribute(node, inner).has_value();
  std::string_view name = trim(inner.substr(0, at));
  std::string_view wanted = strip_quote_runs(trim(inner.substr(at + op.size())));
  auto actual = doc.get_attribute(node, name);
  if (!actual) return false;
  std::string folded_actual, folded_wanted;
  std::string_view value = *actual;
  if (fold_case) {
    folded_actual = base::to_ascii_lower(value);
    folded_wanted = base::to_ascii_lower(wanted);
    value = folded_actual;
    wanted = folded_wanted;
  }
  if (op == "=") return value == wanted;
  if (op == "|=") return value == wanted || (value.starts_with(wanted) && value.size() > wanted.size() &&
                                             value[wanted.size()] == '-');
  if (wanted.empty()) return false;
  if (op == "~=") return has_space_token(value, wanted);
  if (op == "^=") return value.starts_with(wanted);
  if (op == "$=") return value.ends_with(wanted);
  return value.find(wanted) != std::string_view::npos;
}

bool match_class(const dom::Document& doc, dom::NodeId node, std::string_view name) {
  auto tokens = class_tokens(doc, node);
  if (tokens->empty()) return false;
  uint64_t hash = class_hash(name);
  for (const ClassToken& t : *tokens)
    if (t.hash == hash && t.text == name) return true;
  return false;
}

bool match_part(const dom::Document& doc, dom::NodeId node, const dom::ElementData& element,
                std::string_view part) {
  switch (part[0]) {
    case '#': {
      auto id = doc.get_attribute_exact(node, "id");
      return id && *id == part.substr(1);
    }
    case '.':
      return match_class(doc, node, part.substr(1));
    case ':':
      return match_pseudo_class(doc, node, part);
    case '*':
      if (part.size() == 1) return true;
      break;
    case '[':
      if (part.size() > 1 && part.back() == ']') return match_attribute(doc, node, part);
      break;
  }
  return base::equals_ignore_ascii_case(part, element.tag);
}

// The element children of the node's parent, or the node alone.
std::span<const dom::NodeId> sibling_span(const dom::Document& doc, dom::NodeId node, dom::NodeId& alone) {
  auto parent = doc.parent(node);
  if (!parent) {
    alone = node;
    return {&alone, 1};
  }
  return doc.node(*parent).children;
}

}  // namespace

std::shared_ptr<const CompiledSelector> compile_selector(std::string_view selector) {
  auto compiled = std::make_shared<CompiledSelector>();
  compiled->tokens = cached_selector_tokens(selector);
  compiled->compounds.reserve(compiled->tokens->size());
  for (const std::string& token : *compiled->tokens)
    compiled->compounds.push_back(is_combinator(token) ? empty_parts() : cached_compound_parts(token));
  return compiled;
}

bool match_selector(const dom::Document& doc, dom::NodeId node, std::span<const std::string> parts) {
  const dom::ElementData* element = doc.node(node).element();
  if (element == nullptr) return false;
  for (const std::string& part : parts)
    if (!match_part(doc, node, *element, part)) return false;
  return true;
}

bool match_compiled(const dom::Document& doc, dom::NodeId node, const CompiledSelector& selector) {
  const std::vector<std::string>& tokens = *selector.tokens;
  const auto n = static_cast<ptrdiff_t>(tokens.size());
  if (n == 0 || !match_compound(doc, node, selector.compounds[n - 1])) return false;
  dom::NodeId current = node;
  ptrdiff_t i = n - 2;
  while (i >= 0) {
    const std::string& token = tokens[i];
    if (token == "+" || token == "~") {
      if (i == 0) return false;
      dom::NodeId alone;
      std::span<const dom::NodeId> siblings = sibling_span(doc, current, alone);
      auto pos = std::find(siblings.begin(), siblings.end(), current);
      if (pos == siblings.end()) return false;
      bool found = false;
      for (auto it = pos; it != siblings.begin();) {
        --it;
        if (!doc.node(*it).is_element()) continue;
        if (match_compound(doc, *it, selector.compounds[i - 1])) {
          current = *it;
          found = true;
          break;
        }
        if (token == "+") break;  // only the entry just before counts
      }
      if (!found) return false;
      i -= 2;
    } else if (token == ">") {
      if (i == 0) return false;
      auto parent = doc.parent(current);
      if (!parent || !doc.contains(*parent) || !match_compound(doc, *parent, selector.compounds[i - 1]))
        return false;
      current = *parent;
      i -= 2;
    } else {
      auto ancestor = doc.parent(current);
      if (!ancestor) return false;
      while (true) {
        if (doc.node(*ancestor).is_element() && match_compound(doc, *ancestor, selector.compounds[i])) break;
        ancestor = doc.parent(*ancestor);
        if (!ancestor) return false;
      }
      current = *ancestor;
      i -= 1;
    }
  }
  return true;
}

std::vector<dom::NodeId> keep_elements(std::span<const dom::NodeId> nodes, const dom::Document& doc) {
  std::vector<dom::NodeId> out;
  for (dom::NodeId id : nodes)
    if (doc.contains(id) && doc.node(id).is_element()) out.push_back(id);
  return out;
}

bool matches_selector_text(const dom::Document& doc, dom::NodeId node, std::string_view selector) {
  stamp_query_document(doc);
  return match_compiled(doc, node, *compile_selector(selector));
}

std::vector<dom::NodeId> collect_matching(std::span<const dom::NodeId> nodes, const dom::Document& doc,
                                          std::string_view selector) {
  std::vector<dom::NodeId> out;
  auto compiled = compile_selector(selector);
  for (dom::NodeId id : nodes) {
    stamp_query_document(doc);
    if (match_compiled(doc, id, *compiled)) out.push_back(id);
  }
  return out;
}

}  // namespace css
