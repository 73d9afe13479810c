// A parsed document's declared encoding (HTML §13.2.3.1 and §2.6.x "the
// algorithm for extracting a character encoding from a meta element"),
// named as the Encoding Standard names it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/ascii.h"
#include "base/encoding_labels.h"
#include "dom/document.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

// "Extracting a character encoding from a meta element" (also the charset
// parameter of a Content-Type): the label after "charset=", quoted or up
// to a space or semicolon.
std::optional<std::string> charset_label_in(std::string_view s) {
  const std::string lower = base::to_ascii_lower(s);
  size_t at = 0;
  for (;;) {
    const size_t found = lower.find("charset", at);
    if (found == std::string::npos) return std::nullopt;
    at = found + 7;
    while (at < s.size() && is_space(s[at])) ++at;
    if (at >= s.size()) return std::nullopt;
    if (s[at] != '=') continue;
    ++at;
    while (at < s.size() && is_space(s[at])) ++at;
    if (at >= s.size()) return std::nullopt;
    if (s[at] == '"' || s[at] == '\'') {
      const size_t close = s.find(s[at], at + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return std::string(s.substr(at + 1, close - at - 1));
    }
    size_t end = at;
    while (end < s.size() && !is_space(s[end]) && s[end] != ';') ++end;
    return std::string(s.substr(at, end - at));
  }
}

// The first meta element's declared label, in tree order.
std::optional<std::string> meta_declared_label(const dom::Document& doc) {
  std::vector<size_t> nodes;
  doc.descendants(doc.root(), nodes);
  for (size_t n : nodes) {
    const dom::ElementData* e = doc.node(n).element();
    if (!e || e->ns != dom::kHtmlNamespace || e->tag != "meta") continue;
    if (std::optional<std::string_view> charset = doc.get_attribute(n, "charset")) {
      if (base::encoding_name_for_label(*charset)) return std::string(*charset);
      continue;
    }
    std::optional<std::string_view> equiv = doc.get_attribute(n, "http-equiv");
    std::optional<std::string_view> content = doc.get_attribute(n, "content");
    if (!equiv || !content || base::to_ascii_lower(base::trim_ascii_space(*equiv)) != "content-type") continue;
    if (std::optional<std::string> label = charset_label_in(*content); label && base::encoding_name_for_label(*label))
      return label;
  }
  return std::nullopt;
}

}  // namespace

void settle_document_encoding(dom::Document& doc, std::string_view content_type) {
  if (std::optional<std::string> label = charset_label_in(content_type))
    if (std::optional<std::string_view> name = base::encoding_name_for_label(*label)) {
      doc.set_character_set(std::string(*name));
      return;
    }
  std::optional<std::string> label = meta_declared_label(doc);
  std::optional<std::string_view> name = label ? base::encoding_name_for_label(*label) : std::nullopt;
  if (!name) return;
  // HTML §13.2.3.2 prescan: a declared UTF-16 means UTF-8, x-user-defined
  // windows-1252.
  if (*name == "UTF-16BE" || *name == "UTF-16LE") name = "UTF-8";
  else if (*name == "x-user-defined") name = "windows-1252";
  doc.set_character_set(std::string(*name));
}

}  // namespace js
