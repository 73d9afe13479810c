/*
 * Hashes a display list into a 64-bit fingerprint and keeps rasterized page tiles for as long as
 * that fingerprint stays the same. compose_band turns a band into a range of tile indices,
 * rasterizes those not yet held and blits them onto a white canvas; evict_outside uses the same
 * range to drop tiles far from a band. Layer::from_canvas wraps a finished canvas with its offset
 * and notes whether it is opaque.
 */
#include "paint/layers.h"

#include <cmath>

#include "base/siphash.h"
#include "paint/display_list_text.h"

namespace paint {

namespace {

// Pixel buffers enter the hash as their size and stored digest, so fingerprinting a list again
// does not reread the image bytes.
class FingerprintSink final : public ByteSink {
 public:
  void write(std::string_view bytes) override { hasher_.write(bytes); }
  void write_pixels(const PixelBuffer& pixels) override {
    const auto [low, high] = pixels.digest();
    const uint64_t words[3] = {pixels.size(), low, high};
    hasher_.write("#", 1);
    hasher_.write(words, sizeof words);
  }
  base::SipHasher13& hasher() { return hasher_; }

 private:
  base::SipHasher13 hasher_{0, 0};
};

// Rounds half away from zero to an unsigned row, saturating; NaN and
// negative values give 0.
uint32_t band_top_row(float top) {
  // Negated because NaN fails every ordered comparison and so leaves here too.
  if (!(top > 0)) return 0;
  const float r = std::round(top);
  // As a float this constant is 2^32, so whatever reaches the cast fits in 32 bits.
  if (r >= 4294967295.0f) return 4294967295u;
  return static_cast<uint32_t>(r);
}

}  // namespace

uint64_t display_list_fingerprint(std::span<const DisplayItem> items) {
  FingerprintSink sink;
  const uint64_t count = items.size();
  uint8_t le[8];
  for (int i = 0; i < 8; ++i) le[i] = static_cast<uint8_t>(count >> (8 * i));
  sink.hasher().write(le, 8);
  const uint8_t end = 0xFF;
  for (const DisplayItem& item : items) {
    write_item(item, sink);
    sink.hasher().write(&end, 1);
  }
  return sink.hasher().finish();
}

// A tile height of 0 becomes 1 because tile_range divides by it.
LayerCache::LayerCache(uint32_t width, uint32_t page_height, uint32_t tile_height)
    : tile_height_(tile_height == 0 ? 1 : tile_height), width_(width), page_height_(page_height) {}

// Both ends are inclusive. With 256-row tiles on a 1000-row page, top 300 and height 600 cover
// rows 300 to 899, which gives tiles 1 to 3.
LayerCache::TileRange LayerCache::tile_range(float top, uint32_t band_height) const {
  const uint32_t top_row = band_top_row(top);
  const uint32_t height = band_height == 0 ? 1 : band_height;
  // Unsigned 32-bit arithmetic, as the rows themselves are; saturate instead of wrapping.
  const uint64_t last_row = std::min<uint64_t>(uint64_t{top_row} + height - 1, 4294967295u);
  TileRange r;
  r.first = top_row / tile_height_;
  const uint32_t last_page_tile = page_height_ == 0 ? 0 : (page_height_ - 1) / tile_height_;
  r.last = std::min(static_cast<uint32_t>(last_row / tile_height_), last_page_tile);
  // A band starting below the page's last tile gets the single tile `first`, so the range is never
  // empty.
  if (r.last < r.first) r.last = r.first;
  return r;
}

Canvas LayerCache::compose_band(std::span<const DisplayItem> items, uint64_t fingerprint, float top,
                                uint32_t band_height, const BandRasterizer& rasterize_band) {
  // Tiles are keyed by index alone, so a changed list has to empty the map before any lookup.
  if (fingerprint != fingerprint_) {
    tiles_.clear();
    fingerprint_ = fingerprint;
  }
  const TileRange range = tile_range(top, band_height);
  const uint32_t top_row = band_top_row(top);
  // The 64-bit counter can pass a `last` of 4294967295, where a 32-bit one would wrap and loop
  // forever.
  for (uint64_t k = range.first; k <= range.last; ++k) {
    const auto index = static_cast<uint32_t>(k);
    if (tiles_.contains(index)) continue;
    const uint64_t tile_top = k * tile_height_;
    const uint64_t below = page_height_ > tile_top ? page_height_ - tile_top : 0;
    // The last tile is cut at the page's end: tile 3 of the 1000-row page starts at 768 and has
    // 232 rows. A tile wholly below the page still gets one row.
    const auto h = static_cast<uint32_t>(std::max<uint64_t>(std::min<uint64_t>(tile_height_, below), 1));
    tiles_.emplace(index, rasterize_band(items, width_, static_cast<float>(tile_top), h));
  }
  Canvas band = Canvas::new_white(width_, band_height == 0 ? 1 : band_height);
  for (uint64_t k = range.first; k <= range.last; ++k) {
    auto it = tiles_.find(static_cast<uint32_t>(k));
    if (it == tiles_.end()) continue;
    // Negative for a tile that begins above the band: tile 1 at row 256 goes to -44 when the band
    // starts at row 300.
    band.blit(it->second, 0, static_cast<int64_t>(k * tile_height_) - top_row, 1.0f, true);
  }
  return band;
}

void LayerCache::evict_outside(float top, uint32_t band_height, uint32_t margin) {
  const TileRange range = tile_range(top, band_height);
  // 64-bit sums, so neither side wraps near the ends of the index range.
  std::erase_if(tiles_, [&](const auto& entry) {
    const uint64_t k = entry.first;
    // The margin counts tiles, not rows: a range of 4 to 6 with margin 2 keeps tiles 2 to 8.
    return k + margin < range.first || k > uint64_t{range.last} + margin;
  });
}

Layer Layer::from_canvas(Canvas canvas, int64_t offset_x, int64_t offset_y) {
  Layer layer;
  layer.width = canvas.width;
  layer.height = canvas.height;
  layer.offset_x = offset_x;
  layer.offset_y = offset_y;
  // An empty canvas counts as not opaque; otherwise the scan below stops at the first alpha byte
  // that is not 255.
  bool opaque = !canvas.pixels.empty();
  for (size_t i = 3; opaque && i < canvas.pixels.size(); i += 4) opaque = canvas.pixels[i] == 0xFF;
  layer.opaque = opaque;
  // Moved last, since the size and the alpha scan read from `canvas`.
  layer.canvas = std::move(canvas);
  return layer;
}

}  // namespace paint
