/*
 * Hands frames over through one slot under a mutex: sending never waits for room, receiving sleeps
 * until a frame or the close.
 */
#include "gpu_view/gpu_view.h"

namespace gpu_view {

bool FrameChannel::try_send(GpuViewFrame frame) {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || slot_) return false;
    slot_ = std::move(frame);
  }
  ready_.notify_one();
  return true;
}

std::optional<GpuViewFrame> FrameChannel::receive() {
  std::unique_lock lock(mutex_);
  ready_.wait(lock, [&] { return closed_ || slot_.has_value(); });
  // The slot decides, not closed_, so a frame waiting at the close is still delivered.
  if (!slot_) return std::nullopt;
  std::optional<GpuViewFrame> out = std::move(slot_);
  // A moved-from optional still counts as filled; without the reset every later send would be
  // refused.
  slot_.reset();
  return out;
}

void FrameChannel::close() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  ready_.notify_all();
}

}  // namespace gpu_view
