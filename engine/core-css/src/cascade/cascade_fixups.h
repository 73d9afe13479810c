#pragma once
// Steps of the per-element cascade that do not come from matching rules.
#include <cstdint>
#include <optional>
#include <string_view>

#include "css/cascade.h"

namespace css {

void apply_inheritance(const ComputedStyle& parent, PropertyMap& props);
// Borders of cells in collapsing tables: where the cell lies (a td or th
// under a table whose border-collapse is "collapse": whether it ends its
// row and reaches the last row), read from the document and the table's
// style, then the sides it gives up written to its map.
enum CellEdges : uint8_t {
  kCellNotCollapsed = 0,
  kCellCollapsed = 1,
  kCellEndsRow = 2,
  kCellEndsColumn = 4,
  kCellStartsRow = 8,
  kCellStartsColumn = 16,
};
uint8_t collapsed_cell_edges(const dom::Document& doc, dom::NodeId node, std::string_view tag, const StyleTable& table);
// CSS 2.2 §17.6.2.1: on the table's outer grid lines the table's own border
// takes part in the conflict: hidden there hides the cells' sides, and a
// wider one is drawn by the edge cells in the table's width, style and colour.
void win_table_edges(const dom::Document& doc, dom::NodeId node, uint8_t edges, const StyleTable& table,
                     PropertyMap& props);
void collapse_cell_borders(uint8_t edges, PropertyMap& props);
// Font sizes resolve to px; calc(), min(), max() and clamp() with viewport
// units take the width of the viewport the document is styled for.
void set_font_size_viewport(float width);
void resolve_font_size(PropertyMap& props, const ComputedStyle& parent, float root_font_size);
// CSS 2.2 §10.8.1: a line-height given as a percentage or in em or rem
// computes to a length at the element that declares it, and its children
// inherit that length (a plain number is inherited as the number). Runs after
// resolve_font_size.
void resolve_line_height(PropertyMap& props, const ComputedStyle& parent, float root_font_size);
// Where an element's font size comes from, for the generic monospace size.
struct FontSizeOrigin {
  bool absolute = false;   // a length in the chain from the root, not only keywords, em and %
  bool monospace = false;  // the family is the generic monospace alone
  int8_t keyword = -1;     // the absolute-size keyword (xx-small 0 to xxx-large 7) the size is, unscaled
};
// Browsers size the generic monospace family at 13px where the others have
// 16px (CSS Fonts 4 §2.5.1 leaves the keyword table to the user agent): an
// absolute-size keyword takes its size from the 13px column of the legacy
// table when the element is monospace (and from the 16px one again when it
// leaves it), and a size that comes from keywords, em and % alone is scaled
// by 13/16 when the element turns to monospace (and back when it leaves it).
// `declared` is the element's own font-size before resolution, when it has
// one; `quirks` picks the quirks-mode column, whose small sizes differ.
FontSizeOrigin apply_monospace_font_size(PropertyMap& props, std::optional<std::string_view> declared,
                                         FontSizeOrigin parent, bool quirks);
// The select padding, inherited keywords, textarea, input, select and flex/grid item rules.
void apply_element_fixups(const dom::Document& doc, dom::NodeId node, std::string_view tag,
                          const PropertyMap& hint_snapshot, const ComputedStyle& parent, PropertyMap& props);
// A px value's number: "12.5px" gives 12.5.
std::optional<float> px_value(std::string_view value);

}  // namespace css
