#pragma once
// XPath on the document: the prelude that defines XPathEvaluator,
// XPathExpression and XPathResult in script, and document.evaluate,
// createExpression and createNSResolver, which call into it.
#include <string_view>

#include "js/value.h"

namespace js {

struct Vm;

// The prelude's text (embedded at build time) and the globals it makes.
std::string_view xpath_prelude_text();
inline constexpr std::string_view kXPathPreludeGlobals = "XPathResult XPathExpression XPathEvaluator";
// document's XPath member of that name as a native, or undefined.
Value read_xpath_document_member(std::string_view name);

}  // namespace js
