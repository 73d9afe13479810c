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
std::vector<ShadowSheet> collect_shadow_sheets(const dom::Document& doc,
                                               std::span<const std::pair<dom::NodeId, dom::NodeId>> shadow_roots);

}  // namespace css
