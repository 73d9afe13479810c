/*
 * Loads the default fonts as raw bytes, slot by slot, and parses byte buffers into faces. A slot
 * takes its first readable candidate file, else its embedded face, and the order of the slots
 * becomes the order of the set, which callers rely on for the generic positions. The CJK slot has
 * its own path, system_cjk_font_bytes, so that a render can leave it out and ask for it later.
 */
#include "shot/font_set.h"

#include <span>

#include "fonts/builtin_font_data.h"
#include "shot/font_file_cache.h"

namespace shot {

std::vector<uint8_t> builtin_text_font() {
  return std::vector<uint8_t>(kBuiltinTextFontBytes, kBuiltinTextFontBytes + kBuiltinTextFontSize);
}

std::vector<uint8_t> builtin_mono_font() {
  return std::vector<uint8_t>(kBuiltinMonoFontBytes, kBuiltinMonoFontBytes + kBuiltinMonoFontSize);
}

namespace {

constexpr std::string_view kCjkSlot = "cjk";

std::vector<FontSetEntry> load_slot_entries(std::span<const DefaultFontSlot> slots) {
  std::vector<FontSetEntry> set;
  for (const DefaultFontSlot& slot : slots) {
    // The first file that reads is taken whether or not it parses later.
    if (auto file = read_font_file_cached(slot.candidates)) {
      set.push_back({std::move(file->first), std::move(file->second)});
      continue;
    }
    switch (slot.fallback) {
      case BuiltinFallback::Text:
        set.push_back({"builtin-text", builtin_text_font()});
        break;
      case BuiltinFallback::Mono:
        set.push_back({"builtin-mono", builtin_mono_font()});
        break;
      case BuiltinFallback::None:
        // A slot without a fallback ends the set here, and slots after it are not tried. In the
        // default table this is the last slot, so the earlier ones are all kept.
        return set;
    }
  }
  return set;
}

FontSet font_set_of(std::vector<FontSetEntry> entries) {
  FontSet set;
  for (FontSetEntry& entry : entries) set.push_back(std::move(entry.bytes));
  return set;
}

}  // namespace

std::vector<FontSetEntry> load_font_set_entries(std::string_view root) {
  return load_slot_entries(default_font_slots(root));
}

FontSet load_font_set(std::string_view root) { return font_set_of(load_font_set_entries(root)); }

FontSet load_render_font_set(std::string_view root) {
  std::vector<DefaultFontSlot> slots = default_font_slots(root);
  // Removed before loading, so that the CJK file is not even read for the set.
  std::erase_if(slots, [](const DefaultFontSlot& slot) { return slot.role == kCjkSlot; });
  return font_set_of(load_slot_entries(slots));
}

paint::FontFace::SharedBytes system_cjk_font_bytes(std::string_view root) {
  for (const DefaultFontSlot& slot : default_font_slots(root)) {
    if (slot.role != kCjkSlot) continue;
    // Takes the cache's shared buffer, where read_font_file_cached would copy the whole file.
    if (auto file = read_font_file_shared(slot.candidates)) return std::move(file->second);
  }
  return nullptr;
}

// A buffer that does not parse leaves no gap: if the second of three fails, the third one's face
// lands at index 1.
std::vector<paint::FontFace> parse_font_buffers(std::vector<std::vector<uint8_t>> buffers) {
  std::vector<paint::FontFace> faces;
  for (std::vector<uint8_t>& bytes : buffers)
    if (auto face = paint::FontFace::from_bytes(std::move(bytes), 0)) faces.push_back(std::move(*face));
  return faces;
}

base::Result<std::vector<paint::FontFace>> parse_font_set(FontSet set) {
  std::vector<paint::FontFace> faces = parse_font_buffers(std::move(set));
  // Single failures are tolerated; the set as a whole fails when no face is left, which includes
  // an empty set.
  if (faces.empty()) return base::fail("no parsable fonts");
  return faces;
}

}  // namespace shot
