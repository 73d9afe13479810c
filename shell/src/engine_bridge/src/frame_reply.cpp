#include "engine_bridge/frame_reply.h"

#include <atomic>
#include <cmath>

#include "shot/session.h"

namespace engine_bridge {

namespace {

std::atomic<FrameTap> g_frame_tap{nullptr};

EngineFrame framed(const paint::Canvas& canvas) {
  if (FrameTap tap = g_frame_tap.load(std::memory_order_acquire)) tap(canvas.pixels, canvas.width, canvas.height);
  auto frame = EngineFrame::make(canvas.pixels, canvas.width, canvas.height, kEngineName);
  // The PNG writer refuses only a size its pixels do not fill; a session
  // always paints at least one pixel, so this stays a guard.
  return frame ? std::move(*frame) : EngineFrame::bare();
}

bool meets_band(const shot::PageLink& l, const BandState& band) {
  const float y = l.rect[1], h = l.rect[3];
  if (std::isnan(l.rect[0]) || std::isnan(y) || std::isnan(l.rect[2]) || std::isnan(h)) return false;
  return y + h >= band.top && y <= band.top + static_cast<float>(band.height);
}

}  // namespace

void set_frame_tap(FrameTap tap) { g_frame_tap.store(tap, std::memory_order_release); }

std::vector<PageLink> frame_links(std::span<const shot::PageLink> links, const std::optional<BandState>& band) {
  std::vector<PageLink> out;
  out.reserve(links.size());
  for (const shot::PageLink& l : links) {
    if (band && !meets_band(l, *band)) continue;
    out.push_back(PageLink{l.rect[0], l.rect[1], l.rect[2], l.rect[3], l.href});
  }
  return out;
}

EngineFrame frame_reply(shot::Session& session, std::optional<BandState>& band) {
  if (!band) {
    paint::Canvas canvas = session.repaint();
    EngineFrame frame = framed(canvas);
    frame.links = frame_links(session.links(), band);
    frame.video_ms = session.video_duration_ms();
    return frame;
  }
  shot::BandImage image = session.render_band(band->top, band->height);
  EngineFrame frame = framed(image.canvas);
  frame.page_height = image.page_height;
  frame.band_y = image.top;
  // Links are kept against the band as painted, from its clamped top.
  band->top = image.top;
  frame.links = frame_links(session.links(), band);
  frame.video_ms = session.video_duration_ms();
  return frame;
}

}  // namespace engine_bridge
