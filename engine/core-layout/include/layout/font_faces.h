#pragma once
// The per-thread registry of font faces that the engine front end installs,
// and face resolution: a CSS font-family list, weight and style to the
// FontFamily that text is measured and drawn in.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "layout/font_family.h"

namespace layout {

struct UnicodeRange {
  std::uint32_t start = 0;  // inclusive
  std::uint32_t end = 0;    // inclusive
};

struct FaceRecord {
  std::string family;                // lower-cased on install
  std::vector<UnicodeRange> ranges;  // empty covers every character
  std::uint16_t face_id = 0;         // the id FontFamily::custom carries
  std::uint16_t weight = 400;
  std::uint8_t italic = 0;
};

struct SizeCurve {
  std::vector<std::pair<float, float>> points;  // (size, value), sizes increasing
  std::uint16_t face_id = 0;
  float divisor = 1;
};

struct SlotSizes {
  std::uint16_t slot = 0;
  std::vector<std::pair<float, std::uint16_t>> sizes;  // (key, face)
};

struct ResolvedFace {
  FontFamily family;
  bool synth_bold = false;    // embolden when drawing
  bool synth_italic = false;  // slant when drawing
  friend bool operator==(const ResolvedFace&, const ResolvedFace&) = default;
};

// "ResolvedFace { family: ..., synth_bold: ..., synth_italic: ... }".
std::string debug_text(const ResolvedFace& face);

// The records with their family names ASCII-lower-cased in place (other bytes kept).
std::vector<FaceRecord> lower_family_keys(std::vector<FaceRecord> records);

void install_font_registry(std::vector<FaceRecord> records);
void install_size_curves(std::vector<SizeCurve> curves);
void install_slot_sizes(std::vector<SlotSizes> slots);

ResolvedFace resolve_face(std::string_view family_list, std::uint16_t weight, bool italic);
ResolvedFace resolve_face_regular(std::string_view family_list);

// The generic bucket a family name falls in, if any.
std::optional<FontKind> classify_family(std::string_view name);

std::uint16_t family_slot(FontFamily family, std::uint16_t slot_count);
std::uint16_t face_for_size(std::uint16_t slot, float size);
// Another face of the same family, weight and style that covers `ch` when `face` does not.
std::optional<std::uint16_t> find_face(std::uint16_t face, char32_t ch);
float face_size_curve(std::uint16_t face, float size);

}  // namespace layout
