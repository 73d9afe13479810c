#pragma once
// Style from presentational HTML attributes (HTML §15.3), written into an
// element's property map before any declaration is applied.
#include <string>
#include <string_view>

#include "css/computed_style.h"
#include "dom/document.h"

namespace css {

void presentational_hints(const dom::Document& doc, dom::NodeId node, std::string_view tag, PropertyMap& props);

// Quirks-mode documents only: zero top and bottom margins on the first and
// last default-margin blocks of body, td and th (HTML §15.3.10), at the same
// level as the hints (after the user-agent sheet, before author rules).
void margin_collapsing_quirks(const dom::Document& doc, dom::NodeId node, std::string_view tag, PropertyMap& props);

// «ff0000» becomes «#ff0000»; other values are only trimmed.
std::string legacy_color(std::string_view value);
// Twelve border longhands: `width`px solid #808080 on every side.
void table_border_hint(PropertyMap& props, float width);

}  // namespace css
