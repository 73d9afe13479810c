#pragma once
// The cascade entry: a document and its author sheets become the style table.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/cascade.h"

namespace css {

StyleTable style_document(const dom::Document& doc, std::string_view sheet, float viewport_width);
StyleTable style_document_unbounded(const dom::Document& doc, std::string_view sheet);

// Appends the text children of every <style> element at or below `node`, each followed by "\n".
void style_text_under(const dom::Document& doc, dom::NodeId node, std::string& out);

// Whether the document's root element declares the XHTML namespace: it was
// written as XML, and a browser loads such a file with its XML parser, which
// gives a style element the text inside a CDATA section. This engine parses
// it as HTML, where the section's markers stay in the raw text.
bool authored_as_xhtml(const dom::Document& doc);
// The content of a CDATA section that is the whole of `text` (blanks around
// it allowed), else `text`.
std::string_view cdata_content(std::string_view text);
std::vector<ShadowSheet> collect_shadow_sheets(const dom::Document& doc,
                                               std::span<const std::pair<dom::NodeId, dom::NodeId>> shadow_roots);

}  // namespace css
