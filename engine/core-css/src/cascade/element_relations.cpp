// Tree and attribute facts that pseudo-classes read: siblings, emptiness,
// language, disabled form controls and text-entry controls; and the hovered set.
#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "base/ascii.h"
#include "base/hash.h"
#include "base/thread_cell.h"
#include "css/pseudo_class.h"
#include "lib/text_scan.h"

namespace css {

namespace {

thread_local base::ThreadCell<std::unordered_set<dom::NodeId, base::RandomHash>> hovered;

bool is_form_control_tag(std::string_view t) {
  return t == "button" || t == "input" || t == "select" || t == "textarea" || t == "option" ||
         t == "optgroup" || t == "fieldset";
}

}  // namespace

void set_hovered_nodes(std::span<const dom::NodeId> nodes) {
  auto set = hovered.borrow_mut();
  set->clear();
  set->reserve(nodes.size());
  set->insert(nodes.begin(), nodes.end());
}

bool is_hovered(dom::NodeId node) { return hovered.borrow()->contains(node); }

namespace {

std::atomic<ControlStateReader> checkedness_reader{nullptr};
std::atomic<ControlStateReader> selectedness_reader{nullptr};

}  // namespace

void set_control_state_readers(ControlStateReader checkedness, ControlStateReader selectedness) {
  checkedness_reader.store(checkedness, std::memory_order_relaxed);
  selectedness_reader.store(selectedness, std::memory_order_relaxed);
}

bool control_checkedness(const dom::Document& doc, dom::NodeId node) {
  if (ControlStateReader read = checkedness_reader.load(std::memory_order_relaxed)) return read(doc, node);
  return doc.has_attribute(node, "checked");
}

bool option_selectedness_now(const dom::Document& doc, dom::NodeId node) {
  if (ControlStateReader read = selectedness_reader.load(std::memory_order_relaxed)) return read(doc, node);
  return doc.has_attribute(node, "selected");
}

std::vector<dom::NodeId> element_siblings(const dom::Document& doc, dom::NodeId node) {
  auto parent = doc.parent(node);
  if (!parent) return {node};
  std::vector<dom::NodeId> out;
  for (dom::NodeId child : doc.node(*parent).children)
    if (doc.node(child).is_element()) out.push_back(child);
  return out;
}

namespace {

// Whether `sibling` counts beside `node`: an element, of the node's tag when `same_type`.
bool counts_as_sibling(const dom::Document& doc, dom::NodeId sibling, std::string_view tag, bool same_type) {
  return doc.node(sibling).is_element() && (!same_type || doc.tag(sibling) == tag);
}

}  // namespace

// Walks only from the nearer end that the question needs, without building
// the sibling list, so that styling a long run of siblings stays linear per
// sibling at worst and constant for :first-child and :last-child.
int64_t sibling_position(const dom::Document& doc, dom::NodeId node, bool same_type, bool from_end) {
  auto parent = doc.parent(node);
  if (!parent) return 1;
  std::string_view tag = same_type ? doc.tag(node) : std::string_view();
  const std::vector<dom::NodeId>& children = doc.node(*parent).children;
  int64_t position = 0;
  auto count_until_node = [&](auto begin, auto end) -> int64_t {
    for (auto it = begin; it != end; ++it) {
      if (!counts_as_sibling(doc, *it, tag, same_type)) continue;
      ++position;
      if (*it == node) return position;
    }
    return 0;
  };
  return from_end ? count_until_node(children.rbegin(), children.rend())
                  : count_until_node(children.begin(), children.end());
}

bool is_only_sibling(const dom::Document& doc, dom::NodeId node, bool same_type) {
  auto parent = doc.parent(node);
  if (!parent) return true;
  std::string_view tag = same_type ? doc.tag(node) : std::string_view();
  int count = 0;
  for (dom::NodeId child : doc.node(*parent).children)
    if (counts_as_sibling(doc, child, tag, same_type) && ++count > 1) return false;
  return count == 1;
}

std::vector<dom::NodeId> same_type_siblings(const dom::Document& doc, dom::NodeId node) {
  std::vector<dom::NodeId> out = element_siblings(doc, node);
  std::string_view tag = doc.tag(node);
  std::erase_if(out, [&](dom::NodeId id) { return doc.tag(id) != tag; });
  return out;
}

bool is_empty_element(const dom::Document& doc, dom::NodeId node) {
  for (dom::NodeId child : doc.node(node).children) {
    const dom::Node& n = doc.node(child);
    if (n.is_element() || n.is_text()) return false;
  }
  return true;
}

namespace {

// HTML §4.2.5.3 "Content language state": the last meta
// http-equiv=content-language of the head whose content holds no comma, its
// first run of non-white-space; empty without one.
std::string pragma_set_default_language(const dom::Document& doc) {
  std::optional<dom::NodeId> html, head;
  for (dom::NodeId child : doc.node(doc.root()).children)
    if (doc.node(child).is_element()) {
      html = child;
      break;
    }
  if (!html) return {};
  for (dom::NodeId child : doc.node(*html).children)
    if (doc.node(child).is_element() && doc.tag(child) == "head") {
      head = child;
      break;
    }
  if (!head) return {};
  std::string language;
  for (dom::NodeId child : doc.node(*head).children) {
    if (!doc.node(child).is_element() || doc.tag(child) != "meta") continue;
    const auto equiv = doc.get_attribute(child, "http-equiv");
    if (!equiv || !base::equals_ignore_ascii_case(*equiv, "content-language")) continue;
    const std::string_view content = doc.get_attribute(child, "content").value_or("");
    if (content.find(',') != std::string_view::npos) continue;
    const std::string_view candidate = trim(content).substr(0, trim(content).find_first_of(" \t\n\f\r"));
    if (!candidate.empty()) language = std::string(candidate);
  }
  return language;
}

}  // namespace

// HTML §3.2.6.2: the xml:lang attribute in the XML namespace, else an HTML
// or SVG element's lang attribute, of the node or its nearest ancestor
// with one (the empty value: the language is unknown); else the pragma-set
// default language, else the one the response's Content-Language names.
std::string element_language(const dom::Document& doc, dom::NodeId node) {
  for (std::optional<dom::NodeId> at = node; at; at = doc.parent(*at)) {
    const dom::ElementData* e = doc.node(*at).element();
    if (!e) continue;
    std::optional<std::string_view> lang;
    if (std::optional<std::string> key = doc.find_attribute_ns(*at, dom::kXmlNamespace, "lang"))
      lang = doc.get_attribute_exact(*at, *key);
    if (!lang && (e->ns == dom::kHtmlNamespace || e->ns == dom::kSvgNamespace))
      if (std::optional<std::string> key = doc.find_attribute_ns(*at, dom::kNoNamespace, "lang"))
        lang = doc.get_attribute_exact(*at, *key);
    if (lang) return base::to_ascii_lower(trim(*lang));
  }
  std::string language = pragma_set_default_language(doc);
  // Else the response's Content-Language when it names one language.
  if (language.empty() && doc.http_content_language().find(',') == std::string_view::npos)
    language = std::string(trim(doc.http_content_language()));
  return base::to_ascii_lower(language);
}

bool is_disabled(const dom::Document& doc, dom::NodeId node) {
  if (!is_form_control_tag(base::to_ascii_lower(doc.tag(node)))) return false;
  if (doc.get_attribute_exact(node, "disabled")) return true;
  dom::NodeId from = node;
  for (auto at = doc.parent(node); at; from = *at, at = doc.parent(*at)) {
    if (!doc.node(*at).is_element()) continue;
    if (!base::equals_ignore_ascii_case(doc.tag(*at), "fieldset") || !doc.get_attribute_exact(*at, "disabled"))
      continue;
    const auto& children = doc.node(*at).children;
    if (children.empty()) return true;
    std::optional<dom::NodeId> legend;
    for (dom::NodeId child : children) {
      if (doc.node(child).is_element() && base::equals_ignore_ascii_case(doc.tag(child), "legend")) {
        legend = child;
        break;
      }
    }
    if (!legend || *legend != from) return true;
  }
  return false;
}

bool is_text_entry_control(const dom::Document& doc, dom::NodeId node, std::string_view lower_tag) {
  if (lower_tag == "textarea") return true;
  if (lower_tag != "input") return false;
  auto type = doc.get_attribute_exact(node, "type");
  if (!type) return true;
  return is_text_entry_input_type(base::to_ascii_lower(trim(*type)));
}

bool is_text_entry_input_type(std::string_view lower_type) {
  static constexpr std::string_view kTypes[] = {"text", "search", "url",  "tel",  "email", "password",
                                                "number", "date", "month", "week", "time",  "datetime-local"};
  return std::find(std::begin(kTypes), std::end(kTypes), lower_type) != std::end(kTypes);
}

}  // namespace css
