#pragma once
// XML names and DOM's "validate and extract" of a namespace and qualified
// name (DOM §1.4 and §4.9), for createElementNS and the attribute natives.
#include <optional>
#include <string>
#include <string_view>

#include "dom/document.h"
#include "js/value.h"

namespace js {

// Whether the text matches XML 1.0's Name production (fifth edition).
bool is_xml_name(std::string_view text);

struct ExtractedName {
  dom::Namespace ns = dom::kNoNamespace;
  std::optional<std::string> prefix;
  std::string local;
};

// The namespace argument as DOM takes it: null, undefined and the empty
// text are the null namespace.
std::optional<std::string> namespace_argument(const Value& v);

// DOM "validate and extract": InvalidCharacterError for a name that is not
// a QName, NamespaceError for a prefix without a namespace or the xml and
// xmlns prefixes out of their namespaces; RangeError when the document
// holds no more namespaces. The namespace is interned in `doc`.
Completion validate_and_extract(dom::Document& doc, const std::optional<std::string>& ns, std::string_view qualified,
                                ExtractedName& out);

}  // namespace js
