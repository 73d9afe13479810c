// The family a run of text is measured and drawn in: one of three generic
// kinds, or a face registered with the per-thread face registry.
#pragma once

#include <cstdint>

namespace layout {

enum class FontKind : std::uint16_t { SansSerif = 0, Serif = 1, Mono = 2, Custom = 3 };

struct FontFamily {
  FontKind kind = FontKind::SansSerif;
  // Names a registered face; only meaningful for FontKind::Custom.
  std::uint16_t custom_id = 0;

  static constexpr FontFamily sans_serif() { return {FontKind::SansSerif, 0}; }
  static constexpr FontFamily serif() { return {FontKind::Serif, 0}; }
  static constexpr FontFamily mono() { return {FontKind::Mono, 0}; }
  static constexpr FontFamily custom(std::uint16_t id) { return {FontKind::Custom, id}; }

  friend constexpr bool operator==(FontFamily, FontFamily) = default;
};

// "SansSerif", "Serif", "Mono" or "Custom".
const char* font_kind_name(FontKind kind);

}  // namespace layout
