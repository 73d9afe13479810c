// A live session's pixels: bands composed from 512-px tile rows that stay
// cached until the width, the page height or the display list changes; the
// whole page drawn afresh; the links, the frame stamp and the video length.
#include <algorithm>
#include <cmath>

#include "base/invariant.h"
#include "js/dom_bindings.h"
#include "paint/build_display_list.h"
#include "paint/rasterize.h"
#include "session/session_state.h"

namespace shot {

namespace {

// At least one row, and no more than the page or kMaxBandHeight allows: zero becomes 1, and 800
// rows asked of a 500-row page come down to 500 at most.
uint32_t clamp_band_height(uint32_t height, uint32_t page_height) {
  return std::min({std::max(height, 1u), std::max(page_height, 1u), kMaxBandHeight});
}

float clamp_band_top(float top, uint32_t band_height, uint32_t page_height) {
  // Written as a negated comparison so that NaN, which fails every comparison, becomes zero along
  // with the negative values.
  if (!(top > 0)) top = 0;
  // The lowest top that still fills the band: a 600-row band on a 2000-row page starts at 1400 at
  // the latest, so 1900 is pulled back to 1400. A page no taller than the band gives zero.
  const float last = static_cast<float>(page_height > band_height ? page_height - band_height : 0);
  return std::min(top, last);
}

}  // namespace

// refresh comes first because it brings the paint state and page height up to date, and everything
// below reads them. The returned top may differ from the one asked for, so callers should place
// the band by band.top.
BandImage Session::render_band(float top, uint32_t band_height) {
  refresh();
  SessionState& s = *s_;
  base::check(s.paint.has_value(), "ensure_cache builds the cache");
  PaintState& paint = *s.paint;
  // Computed once for each paint state and kept, so further bands of an unchanged page do not go
  // through the display list again.
  if (!paint.fingerprint) paint.fingerprint = paint::display_list_fingerprint(paint.display_list);
  // A new width or page height discards all tiles. A changed display list is told to the cache
  // through the fingerprint instead.
  if (!s.tiles || s.tiles->width() != s.width || s.tiles->page_height() != s.page_height)
    s.tiles.emplace(s.width, s.page_height, kSessionTileHeight);
  base::check(s.tiles.has_value(), "tile cache built above");
  BandImage band;
  band.page_height = s.page_height;
  const uint32_t height = clamp_band_height(band_height, s.page_height);
  band.top = clamp_band_top(top, height, s.page_height);
  const std::span<const paint::FontFace> faces = s.faces;
  uint64_t& rows = s.counters.tile_rows;
  band.canvas = s.tiles->compose_band(
      paint.display_list, *paint.fingerprint, band.top, height,
      [&](std::span<const paint::DisplayItem> items, uint32_t width, float row_top, uint32_t row_height) {
        // Counts the tile rows really drawn; rows served from the cache do not reach this
        // callback.
        ++rows;
        return paint::rasterize_band(items, width, row_top, row_height, faces);
      });
  // Evicts by the clamped position and only after composing, so the rows just used and a margin
  // around them stay.
  s.tiles->evict_outside(band.top, height, kTileMarginRows);
  return band;
}

// Lays out and draws the whole page without touching the tiles or the cached display list. If
// layout fails, the result is white and kMinPageHeight tall.
paint::Canvas Session::repaint() {
  SessionState& s = *s_;
  const std::string style_text = session_style_text(s);
  LentMeasurer measurer(s);
  base::Result<layout::StyledLayout> laid = lay_out_session_page(s, measurer.get(), style_text, true);
  if (!laid) return paint::Canvas::new_white(s.width, kMinPageHeight);
  const uint32_t height = shot::page_height(content_bottom(laid->root), kMaxShotPageHeight);
  const paint::DisplayList list = paint::build_device_display_list(laid->root, laid->styles);
  return paint::rasterize(list, s.width, height, measurer.get().faces());
}

// Like repaint, but for a range of rows. Unlike render_band it does not pull the top back to the
// end of the page, and a failed layout still returns the requested number of rows.
paint::Canvas Session::paint_rows(float top, uint32_t rows) {
  SessionState& s = *s_;
  rows = std::clamp<uint32_t>(rows, 1, kMaxShotPageHeight);
  const std::string style_text = session_style_text(s);
  LentMeasurer measurer(s);
  base::Result<layout::StyledLayout> laid = lay_out_session_page(s, measurer.get(), style_text, true);
  if (!laid) return paint::Canvas::new_white(s.width, rows);
  const paint::DisplayList list = paint::build_device_display_list(laid->root, laid->styles);
  return paint::rasterize_band(list, s.width, std::max(0.0f, top), rows, measurer.get().faces());
}

std::vector<PageLink> Session::links() {
  refresh();
  return s_->paint ? s_->paint->links : std::vector<PageLink>();
}

// Does not refresh, so changes not yet laid out show in the dirty flag.
FrameStamp Session::frame_stamp() const {
  return FrameStamp{js::dom_mutation_count(), s_->author_css.size(), s_->width, s_->dirty};
}

// The latest timestamp among the tracks' last frames, not a sum. Tracks without frames or with a
// NaN timestamp are passed over, and zero means that nothing was found.
double Session::video_duration_ms() const {
  double longest = 0;
  for (const VideoTrack& track : s_->videos) {
    if (track.decoder.frames().empty()) continue;
    const double last = track.decoder.frames().back().timestamp_ms;
    if (!std::isnan(last)) longest = std::max(longest, last);
  }
  return longest;
}

}  // namespace shot
