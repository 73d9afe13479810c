#pragma once
// Variable-font instancing: a TrueType variable font becomes a static font
// file at chosen axis values (outlines moved by 'gvar', advances by the font's
// metric variations, variation and layout tables dropped), through one
// process-wide cache; and the readers the font set-up needs: an axis's range
// and the 'trak' tracking curve.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shot {

struct TableRecord {
  uint32_t tag = 0;  // four bytes, big-endian
  uint32_t offset = 0;
  uint32_t length = 0;
};

// A requested user-space value; a tag text other than exactly 4 bytes does nothing.
struct AxisRequest {
  std::string tag;
  float value = 0;
};

struct AxisRange {
  float minimum = 0, default_value = 0, maximum = 0;
};

struct TrackingCurve {
  std::vector<std::pair<float, int16_t>> points;  // (point size, tracking in font units), by size
  uint16_t units_per_em = 0;
};

constexpr uint32_t font_tag(std::string_view four) {
  return uint32_t{static_cast<uint8_t>(four[0])} << 24 | uint32_t{static_cast<uint8_t>(four[1])} << 16 |
         uint32_t{static_cast<uint8_t>(four[2])} << 8 | uint32_t{static_cast<uint8_t>(four[3])};
}

// The table directory; none when a record or its table leaves the file.
std::optional<std::vector<TableRecord>> read_table_directory(std::span<const uint8_t> file);
// The first record with the tag, or null.
const TableRecord* find_table_record(const std::vector<TableRecord>& directory, uint32_t tag);
// The first 'fvar' axis with the tag (face 0, read through FreeType).
std::optional<AxisRange> find_variation_axis(std::span<const uint8_t> font, uint32_t tag);
// The horizontal normal-track (0.0) curve of the AAT 'trak' table.
std::optional<TrackingCurve> read_tracking(std::span<const uint8_t> file);
// An sfnt file of the tables, sorted by tag, each 4-aligned with its checksum.
std::vector<uint8_t> write_sfnt(std::vector<std::pair<uint32_t, std::vector<uint8_t>>> tables);

// A static instance, or none (a static or malformed font, or an instance
// whose 'glyf' would pass kMaxInstanceGlyfBytes).
std::optional<std::vector<uint8_t>> instance_variable_font(std::span<const uint8_t> font,
                                                           std::span<const AxisRequest> requests);
inline constexpr size_t kMaxInstanceGlyfBytes = size_t{128} << 20;

// The same through the process-wide instance cache. Entries are keyed by the
// caller's key together with a digest of the font bytes, so two fonts under
// one key never share instances; the cache keeps at most kInstanceCacheBytes
// of instance bytes, dropping the least recently used.
std::optional<std::vector<uint8_t>> instance_variable_font_cached(std::string_view key, std::span<const uint8_t> font,
                                                                  std::span<const AxisRequest> requests);
inline constexpr size_t kInstanceCacheBytes = size_t{256} << 20;

// The 'opsz' instance for size s clamped to [minimum, maximum], keyed
// "FAMILY:opsz:SIZE"; yields s itself with the instance.
std::pair<float, std::optional<std::vector<uint8_t>>> instance_optical_size(
    std::string_view family_key, const std::shared_ptr<const std::vector<uint8_t>>& font, float s, float minimum,
    float maximum);
// The cache key text of an optical-size instance.
std::string optical_size_key(std::string_view family_key, float s, float minimum, float maximum);

}  // namespace shot
