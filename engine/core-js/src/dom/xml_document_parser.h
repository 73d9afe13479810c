#pragma once
// An XML 1.0 parser with namespaces (XML §2-4, Namespaces in XML §3-6) for
// the documents script makes from text (DOMParser's XML types). It reads
// without recursion: open elements sit on an explicit stack.
#include <string>
#include <string_view>

#include "dom/document.h"

namespace js {

inline constexpr std::string_view kParserErrorNamespace = "http://www.mozilla.org/newlayout/xml/parsererror.xml";

// A new document of `content_type` holding the text's tree. A text that is
// not well-formed gives a document whose only element is a "parsererror"
// in kParserErrorNamespace, its text saying what was wrong and where.
dom::Document parse_xml_document(std::string_view text, std::string content_type, size_t max_nodes);

}  // namespace js
