#pragma once
// The families of the font files installed under a font root, found by the
// family names their own `name` tables give (OpenType `name`, IDs 16 and 1),
// for the names a page's CSS asks for that the system font table lacks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shot/system_font_table.h"

namespace shot {

// The family's name as its files write it, if a file under the root carries
// it (ASCII case-insensitive). The text lives as long as the process.
std::optional<std::string_view> installed_family_name(std::string_view css_name, std::string_view root);

// Its regular file and the names of its bold, italic and bold italic files
// in that file's folder (each only where another file holds that style).
std::optional<FamilyFiles> installed_family_files(std::string_view family, std::string_view root);

// The typographic family of a font file's first face: name ID 16, else ID 1,
// from a Windows Unicode or a Macintosh Roman record; `head` is the file's
// start (its table directory), `read` gives `length` bytes at an offset.
struct FontFileReader {
  virtual ~FontFileReader() = default;
  virtual std::optional<std::vector<uint8_t>> read(uint64_t offset, uint32_t length) = 0;
};
std::optional<std::string> font_family_name(FontFileReader& reader);

}  // namespace shot
