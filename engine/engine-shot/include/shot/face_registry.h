#pragma once
// The faces of one render and the face registry layout reads: web fonts
// appended and registered, the family names of the page's CSS resolved to
// system font files, generic bold and italic faces, optical-size instances
// and tracking curves.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout/font_faces.h"
#include "paint/font_face.h"
#include "shot/font_faces.h"
#include "shot/system_font_table.h"
#include "shot/web_fonts.h"

namespace dom {
class Document;
}

namespace shot {

// One registry entry: family (lower case), unicode ranges (empty serves every
// character), face id, weight, italic.
using FaceEntry = layout::FaceRecord;
// The faces of one render in face-id order.
using FacesList = std::vector<paint::FontFace>;

// Names longer than this are not looked up.
inline constexpr size_t kMaxFamilyNameBytes = 48;
// The sizes in px of a system face's optical-size instances.
inline constexpr float kOpticalSizes[16] = {17, 18, 19, 20, 21, 22, 24, 26, 28, 30, 32, 36, 40, 48, 64, 96};
// The style text the font warm-up resolves.
inline constexpr std::string_view kDefaultFontSheet =
    "body{font-family:system-ui,-apple-system,Helvetica,Arial,Georgia,\"Times New Roman\",Verdana,sans-serif,serif} "
    "code{font-family:Menlo,Consolas,monospace}";

// Appends each web font's face and its entry; installs the entries as the
// registry, with no optical sizes and no size curves. Returns the entries.
std::vector<FaceEntry> install_web_faces(FacesList& faces, std::vector<WebFontFace> web);

// The family names a style text mentions in font-family and font
// declarations, lower case, in order of first appearance, font-family names first.
std::vector<std::string> scan_font_family_names(std::string_view css);

// The installed family (of the system font table) that a CSS family name
// stands for, or nothing: "arial" → "Liberation Sans".
std::optional<std::string_view> system_family_for(std::string_view css_name);

// Appends the face and the entry {family, no ranges, new id, weight, italic}.
uint16_t register_system_face(FacesList& faces, std::vector<FaceEntry>& entries, std::string_view family,
                              const SystemFace& face);

// Resolves the system families and generic faces the CSS text names,
// extending both lists, and installs the registry with its size data.
void resolve_system_fonts(FacesList& faces, std::string_view css, std::vector<FaceEntry>& entries,
                          std::string_view root = kSystemFontRoot);

// "face slot=3 family=\"georgia\" w=700 i=false" for an entry.
std::string face_entry_line(const FaceEntry& entry);

// Appends the font-mentioning style attributes of the node's subtree as
// "x{...}" pseudo-rules, one a line.
void collect_inline_font_styles(const dom::Document& doc, uint32_t node, std::string& text);

// Fills the process-wide font caches at start-up; its results are dropped.
void warm_up_fonts();

}  // namespace shot
