// XML 1.0 (fifth edition) §2.3 names and the QName production of
// Namespaces in XML 1.0 §3, checked code point by code point.
#include "dom/qualified_names.h"

#include <array>

#include "base/utf8.h"
#include "js/builtins.h"

namespace js {

namespace {

constexpr std::string_view kXmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespaceUri = "http://www.w3.org/2000/xmlns/";

// NameStartChar without ':'.
constexpr bool is_name_start(char32_t c) {
  return (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') || (c >= 0xC0 && c <= 0xD6) ||
         (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
         (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
         (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

constexpr bool is_name_char(char32_t c) {
  return is_name_start(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// What each ASCII code point may be: 1 a name's start (and the rest of
// it), 2 the rest only; ':' is neither, asked apart.
constexpr auto kAsciiNameClass = [] {
  std::array<uint8_t, 128> classes{};
  for (char32_t c = 0; c < 128; ++c) classes[c] = c == ':' ? 0 : is_name_start(c) ? 1 : is_name_char(c) ? 2 : 0;
  return classes;
}();

// Name when colons count as name characters, NCName when they do not.
bool matches_name(std::string_view text, bool colons) {
  if (text.empty()) return false;
  size_t pos = 0;
  bool first = true;
  while (pos < text.size()) {
    // Names are nearly always ASCII: a byte below 0x80 is its own code point.
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80 && byte != ':') {
      ++pos;
      if (kAsciiNameClass[byte] == 0 || (first && kAsciiNameClass[byte] != 1)) return false;
      first = false;
      continue;
    }
    const char32_t c = byte < 0x80 ? text[pos++] : base::utf8_next(text, pos);
    const bool ok = c == ':' ? colons : first ? is_name_start(c) : is_name_char(c);
    if (!ok) return false;
    first = false;
  }
  return true;
}

Completion dom_error(std::string_view name, std::string_view message) {
  return Completion::thrown_value(new_dom_exception(name, message));
}

}  // namespace

bool is_xml_name(std::string_view text) { return matches_name(text, true); }

std::optional<std::string> namespace_argument(const Value& v) {
  if (v.is_nullish()) return std::nullopt;
  std::string text = v.to_string();
  if (text.empty()) return std::nullopt;
  return text;
}

Completion validate_and_extract(dom::Document& doc, const std::optional<std::string>& ns, std::string_view qualified,
                                ExtractedName& out) {
  // QName: an NCName, or two joined by one colon.
  const size_t colon = qualified.find(':');
  const bool qname = colon == std::string_view::npos
                         ? matches_name(qualified, false)
                         : matches_name(qualified.substr(0, colon), false) &&
                               matches_name(qualified.substr(colon + 1), false);
  if (!qname) return dom_error("InvalidCharacterError", "the name is not a valid qualified name");
  out.prefix.reset();
  out.local = std::string(qualified);
  if (colon != std::string_view::npos) {
    out.prefix = std::string(qualified.substr(0, colon));
    out.local = std::string(qualified.substr(colon + 1));
  }
  if (out.prefix && !ns) return dom_error("NamespaceError", "a prefix needs a namespace");
  if (out.prefix == "xml" && ns != kXmlNamespaceUri)
    return dom_error("NamespaceError", "the xml prefix is for the XML namespace");
  const bool xmlns_name = qualified == "xmlns" || out.prefix == "xmlns";
  if (xmlns_name != (ns == kXmlnsNamespaceUri))
    return dom_error("NamespaceError", "xmlns names and the XMLNS namespace go together");
  out.ns = dom::kNoNamespace;
  if (ns) {
    std::optional<dom::Namespace> byte = doc.intern_namespace(*ns);
    if (!byte) return throw_error("RangeError: too many namespaces in the document");
    out.ns = *byte;
  }
  return Completion::normal(Value());
}

}  // namespace js
