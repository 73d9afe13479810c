/*
 * Copies the stored icon rows once into the public row type and answers each look-up from that
 * table. Row order matters: the last row is both the fallback for unknown accents and the source
 * of the tray icon.
 */
#include "ui_assets/accent_icons.h"

#include <array>

#include "accent_icon_files.h"

namespace ui_assets {

namespace {

constexpr size_t kRows = std::size(detail::kAccentIconFiles);

// Built on the first call and kept until the program ends, so spans handed out stay valid.
const std::array<AccentIcon, kRows>& table() {
  static const std::array<AccentIcon, kRows> rows = [] {
    std::array<AccentIcon, kRows> out{};
    for (size_t i = 0; i < kRows; ++i) {
      const auto& f = detail::kAccentIconFiles[i];
      out[i] = AccentIcon{f.accent, f.light, f.dark};
    }
    return out;
  }();
  return rows;
}

}  // namespace

std::span<const AccentIcon> accent_icons() { return table(); }

std::span<const uint8_t> accent_icon_png(std::string_view accent, bool dark) {
  const auto& rows = table();
  // Start from the default row; the loop leaves it out and replaces it on an exact match.
  const AccentIcon* row = &rows.back();
  for (size_t i = 0; i + 1 < rows.size(); ++i)
    if (rows[i].accent == accent) row = &rows[i];
  return dark ? row->dark : row->light;
}

std::span<const uint8_t> tray_icon_png() { return table().back().dark; }

}  // namespace ui_assets
