// The `sheet` of a style element. The sheet keeps no parsed rules: its rule
// list is the element's text split at top-level statement and block ends,
// and every change writes the list back as the element's text, so the
// change takes effect as any script change of a style element's text does.
// The list a change wrote is kept with the text it wrote ("__sheet_rules",
// "__sheet_text"): while the element's text is that text the kept list is
// the list (so rule texts that would split differently survive), and once
// the text was changed by other means the list is split from it again.
#include "dom/cssom.h"

#include <cmath>
#include <limits>

#include "base/unicode.h"
#include "dom/query_natives.h"
#include "dom/tree_natives.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/object.h"

namespace js {

namespace {

constexpr std::string_view kRulesSlot = "__sheet_rules";
constexpr std::string_view kTextSlot = "__sheet_text";

// The text of the element's direct Text children, in child order.
std::string css_direct_text(const dom::SharedDocument& doc, size_t node) {
  auto d = doc->borrow();
  if (!d->contains(node)) return {};
  std::string out;
  for (size_t child : d->node(node).children)
    if (d->node(child).is_text())
      if (const std::string* text = d->node(child).text()) out += *text;
  return out;
}

Completion css_not_a_sheet() { return throw_error("TypeError: not a CSSStyleSheet"); }

// CSSOM §6.1 insertRule's index, clamped rather than thrown on: NaN and
// anything not above 0 give 0, the rest truncate and stop at the end.
size_t css_clamp_index(const Value& v, size_t count) {
  const double n = v.to_number();
  if (std::isnan(n) || n <= 0) return 0;
  if (n >= static_cast<double>(count)) return count;
  return static_cast<size_t>(n);
}

Completion css_insert_at(const Value& self, std::string rule, const Value* position) {
  Value element = get_member(self, "__node");
  if (!is_node_wrapper(element)) return css_not_a_sheet();
  const dom::SharedDocument& doc = element.dom_document();
  std::vector<std::string> rules = css_sheet_rules(doc, element.dom_node());
  const size_t at = position ? css_clamp_index(*position, rules.size()) : rules.size();
  rules.insert(rules.begin() + static_cast<std::ptrdiff_t>(at), std::move(rule));
  css_sheet_write_rules(doc, element.dom_node(), rules);
  return Completion::normal(Value::number(static_cast<double>(at)));
}

Completion sheet_insert_rule(const Value& self, const Value* args, size_t argc) {
  const bool positioned = argc >= 2 && !args[1].is_undefined();
  return css_insert_at(self, arg_at(args, argc, 0).to_string(), positioned ? &args[1] : nullptr);
}

Completion sheet_add_rule(const Value& self, const Value* args, size_t argc) {
  std::string rule = arg_at(args, argc, 0).to_string() + " { " + arg_at(args, argc, 1).to_string() + " }";
  const bool positioned = argc >= 3 && !args[2].is_undefined();
  Completion c = css_insert_at(self, std::move(rule), positioned ? &args[2] : nullptr);
  if (c.thrown) return c;
  return Completion::normal(Value::number(-1));
}

Completion sheet_delete_rule(const Value& self, const Value* args, size_t argc) {
  Value element = get_member(self, "__node");
  if (!is_node_wrapper(element)) return css_not_a_sheet();
  const dom::SharedDocument& doc = element.dom_document();
  const double n = arg_at(args, argc, 0).to_number();
  std::vector<std::string> rules = css_sheet_rules(doc, element.dom_node());
  if (std::isfinite(n) && n >= 0 && std::trunc(n) < static_cast<double>(rules.size())) {
    rules.erase(rules.begin() + static_cast<std::ptrdiff_t>(n));
    css_sheet_write_rules(doc, element.dom_node(), rules);
  }
  return Completion::normal(Value());
}

Completion sheet_css_rules(const Value& self, const Value*, size_t) {
  Value element = get_member(self, "__node");
  std::vector<Value> out;
  if (is_node_wrapper(element))
    for (std::string& rule : css_sheet_rules(element.dom_document(), element.dom_node()))
      out.push_back(Value::object_from_pairs({{"cssText", Value::from_string(std::move(rule))}}));
  return Completion::normal(Value::new_array(std::move(out)));
}

}  // namespace

std::vector<std::string> split_css_rules(std::string_view text) {
  std::vector<std::string> rules;
  std::string buffer;
  size_t depth = 0;
  char quote = 0;
  auto end_rule = [&] {
    std::string_view trimmed = base::trim_white_space(buffer);
    if (!trimmed.empty()) rules.emplace_back(trimmed);
    buffer.clear();
    depth = 0;
    quote = 0;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quote) {
      buffer += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      const size_t close = text.find("*/", i + 2);
      if (close == std::string_view::npos) break;
      i = close + 1;
      continue;
    }
    buffer += c;
    if (c == '"' || c == '\'') {
      quote = c;
    } else if (c == ';' && depth == 0) {
      end_rule();
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth <= 1) end_rule();
      else --depth;
    }
  }
  end_rule();
  return rules;
}

std::vector<std::string> css_sheet_rules(const dom::SharedDocument& doc, size_t node) {
  std::string text = css_direct_text(doc, node);
  std::optional<Value> stored = node_expando(doc, node, kRulesSlot);
  std::optional<Value> stored_text = node_expando(doc, node, kTextSlot);
  if (stored && stored->is_array() && stored_text && stored_text->is_str() && stored_text->str() == text) {
    std::vector<std::string> rules;
    std::vector<Value> items = stored->array_data()->items;
    rules.reserve(items.size());
    for (const Value& v : items) rules.push_back(v.to_string());
    return rules;
  }
  return split_css_rules(text);
}

void css_sheet_write_rules(const dom::SharedDocument& doc, size_t node, const std::vector<std::string>& rules) {
  std::string joined;
  std::vector<Value> items;
  items.reserve(rules.size());
  for (size_t i = 0; i < rules.size(); ++i) {
    if (i) joined += '\n';
    joined += rules[i];
    items.push_back(Value::from_string(rules[i]));
  }
  set_node_expando(doc, node, kRulesSlot, Value::new_array(std::move(items)));
  (void)write_text_content(doc, node, joined, true);
  // What the element holds now (the write keeps the text as given).
  set_node_expando(doc, node, kTextSlot, Value::from_string(css_direct_text(doc, node)));
}

Value css_style_sheet_member(const dom::SharedDocument& doc, size_t node) {
  return Value::object_from_pairs({{"__node", Value::new_dom_node(doc, node)},
                                   {"insertRule", shared_native(sheet_insert_rule)},
                                   {"deleteRule", shared_native(sheet_delete_rule)},
                                   {"addRule", shared_native(sheet_add_rule)},
                                   {"__get_cssRules", shared_native(sheet_css_rules)},
                                   {"disabled", Value::boolean(false)}});
}

}  // namespace js
