#pragma once
// The layer and tile cache of a live page: the page is cut into horizontal
// tiles, each rasterised once, and a band of the page is put together from
// the tiles it overlaps. Also the record that hands a canvas to the GPU
// compositor, and the fingerprint that tells display lists apart.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>

#include "paint/canvas.h"
#include "paint/display_item.h"

namespace paint {

// SipHash-1-3 with zero keys over the item count (64-bit little-endian) and
// each item's text form followed by 0xFF; image pixels enter as the digest
// kept with their shared buffer, so an unchanged list is hashed again without
// touching its pixels.
uint64_t display_list_fingerprint(std::span<const DisplayItem> items);

// Draws the items that meet page rows [top, top + height) into a new white
// canvas of width × height, moved up by top (the rasteriser's band entry with
// its image and font resources bound).
using BandRasterizer =
    std::function<Canvas(std::span<const DisplayItem> items, uint32_t width, float top, uint32_t height)>;

class LayerCache {
 public:
  // A tile height of 0 is taken as 1.
  LayerCache(uint32_t width, uint32_t page_height, uint32_t tile_height);

  // Brings the tiles up to date for the list (all are dropped when the
  // fingerprint changed), rasterises the missing tiles of the band, and
  // returns a width × max(band_height, 1) canvas of page rows from `top` down.
  Canvas compose_band(std::span<const DisplayItem> items, uint64_t fingerprint, float top, uint32_t band_height,
                      const BandRasterizer& rasterize_band);
  // Drops every tile more than `margin` tile indices away from the band's tiles.
  void evict_outside(float top, uint32_t band_height, uint32_t margin);

  uint32_t width() const { return width_; }
  uint32_t page_height() const { return page_height_; }
  uint32_t tile_height() const { return tile_height_; }
  uint64_t fingerprint() const { return fingerprint_; }
  bool has_tile(uint32_t index) const { return tiles_.contains(index); }
  size_t tile_count() const { return tiles_.size(); }

 private:
  struct TileRange {
    uint32_t first, last;
  };
  TileRange tile_range(float top, uint32_t band_height) const;

  std::unordered_map<uint32_t, Canvas> tiles_;
  uint64_t fingerprint_ = 0;
  uint32_t tile_height_;
  uint32_t width_;
  uint32_t page_height_;
};

// A canvas prepared for the GPU compositor.
struct Layer {
  DisplayList items;  // always empty for a layer made from a canvas
  std::optional<Canvas> canvas;
  float x = 0, y = 0;
  uint32_t width = 0, height = 0;
  uint64_t reserved = 0;
  int64_t offset_x = 0, offset_y = 0;
  float opacity = 1;
  // At least one pixel, and every alpha byte 0xFF.
  bool opaque = false;

  static Layer from_canvas(Canvas canvas, int64_t offset_x, int64_t offset_y);
};

}  // namespace paint
