#pragma once
// The frame the engine thread answers with after a request: the live session
// painted whole, or only its visible band in band mode.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine_bridge/engine_frame.h"
#include "shot/page_style_text.h"

namespace shot {
class Session;
}

namespace engine_bridge {

// The visible band: its top in page coordinates and its height (CSS px).
struct BandState {
  float top = 0;
  uint32_t height = 0;
};

// Receives the pixels (RGBA8, rows from the top) of every frame the engine
// thread paints for a reply, before the reply is built; it must not block.
using FrameTap = void (*)(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);
// Set once at start-up (the GPU view); none by default.
void set_frame_tap(FrameTap tap);

// Paints the session (band-wise when `band` is present) and frames it; in
// band mode the clamped top is written back into `band`. navHref stays absent.
EngineFrame frame_reply(shot::Session& session, std::optional<BandState>& band);

// The session's links as frame links; with a band only those that meet it
// vertically (y + height ≥ top and y ≤ top + height), NaN coordinates dropped.
std::vector<PageLink> frame_links(std::span<const shot::PageLink> links, const std::optional<BandState>& band);

}  // namespace engine_bridge
