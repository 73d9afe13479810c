#pragma once
// The default font set: the bytes of a sans-serif, a monospace, a serif and
// an optional CJK font file (positions 0 to 3), from the system's font files
// with two built-in faces as fallback; and its parse into the start of a
// faces list (a face's position there is its face id).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "paint/font_face.h"
#include "shot/system_font_table.h"

namespace shot {

// 2 to 4 font files by position: sans-serif, monospace, serif, CJK.
using FontSet = std::vector<std::vector<uint8_t>>;

// One position of a loaded set: where its bytes came from (the file's path,
// or "builtin-text" / "builtin-mono") and the bytes.
struct FontSetEntry {
  std::string origin;
  std::vector<uint8_t> bytes;
};

// The first readable candidate of each position (read once per process
// through the font-file cache), else the position's built-in face; 3 entries,
// or 4 with a CJK file. Never fails.
std::vector<FontSetEntry> load_font_set_entries(std::string_view root = kSystemFontRoot);
FontSet load_font_set(std::string_view root = kSystemFontRoot);
// The set of a render with system fonts: the first three positions only. The
// render adds the CJK face (position 3) when the page's text first needs it,
// so a page without such text never reads the CJK collection.
FontSet load_render_font_set(std::string_view root = kSystemFontRoot);
// The CJK position's file, read once per process and shared, or null when
// none reads.
paint::FontFace::SharedBytes system_cjk_font_bytes(std::string_view root = kSystemFontRoot);

// Fresh copies of the embedded faces: Playfair Display Regular and IBM Plex
// Mono Regular (Latin subsets, TrueType).
std::vector<uint8_t> builtin_text_font();
std::vector<uint8_t> builtin_mono_font();

// Face 0 of each buffer in order, dropping buffers that do not parse.
std::vector<paint::FontFace> parse_font_buffers(std::vector<std::vector<uint8_t>> buffers);
// The same, or "no parsable fonts" when no buffer parses.
base::Result<std::vector<paint::FontFace>> parse_font_set(FontSet set);

}  // namespace shot
