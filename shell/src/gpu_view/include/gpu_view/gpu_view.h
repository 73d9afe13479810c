#pragma once
// The GPU view: an optional second window ("gpu-view", on while
// OMBRIX_GPU_VIEW is present at start-up) that shows again, through the GPU
// compositor on a Vulkan window surface, every frame the engine thread paints
// on the CPU. A diagnostic of the GPU path: the chrome's frames never wait
// for it, and a missing, failing or slow GPU loses only the view's frames.
//
// Three threads take part: the engine thread hands frames over
// (submit_frame, never blocking), the view's presenter thread forwards them
// one at a time, and the UI thread owns the surface and presents them.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "paint/display_item.h"
#include "paint/font_face.h"

namespace host {
class UiThread;
class WindowHost;
}  // namespace host

namespace gpu {
struct LayerStack;
}

namespace gpu_view {

inline constexpr const char* kWindowLabel = "gpu-view";
inline constexpr const char* kWindowTitle = "Ombrix GPU view";
inline constexpr double kWindowWidth = 1024;
inline constexpr double kWindowHeight = 768;
// A presentation the surface declines is tried again this many times, this
// many milliseconds apart, before the frame is given up.
inline constexpr int kPresentRetries = 40;
inline constexpr int kRetrySleepMs = 50;

// One frame: RGBA8, four bytes a pixel, rows top down, width × height × 4 bytes.
struct GpuViewFrame {
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
};

// The hand-over between the engine thread and the presenter: room for one
// frame. A frame offered while one waits is dropped, so the view never falls
// more than one frame behind and never holds more than two.
class FrameChannel {
 public:
  // False (the frame dropped) when a frame already waits or the channel is closed.
  bool try_send(GpuViewFrame frame);
  // The waiting frame, waiting for one; none once the channel is closed.
  std::optional<GpuViewFrame> receive();
  void close();

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::optional<GpuViewFrame> slot_;
  bool closed_ = false;
};

// What a frame is presented on: the window's GPU surface, or a test's stand-in.
// Each present answers true (drawn), false (declined: no texture in time,
// the window occluded) or an error text.
class ViewSurface {
 public:
  virtual ~ViewSurface() = default;
  virtual void resize(uint32_t width, uint32_t height) = 0;
  virtual base::Result<bool> present_layers(const gpu::LayerStack& stack) = 0;
  virtual base::Result<bool> present_display_list(std::span<const paint::DisplayItem> items,
                                                  std::span<const paint::FontFace> faces, uint32_t width,
                                                  uint32_t height) = 0;
  virtual base::Result<bool> present_boxes(std::span<const paint::DisplayItem> items, uint32_t width,
                                           uint32_t height) = 0;
};

// The UI thread's side: the surface, made on the first frame that can set
// one up, and the size it is configured for.
class Presenter {
 public:
  // `set_up(width, height)` makes the surface for a first frame of that size,
  // or none; `log` writes one line; `sleep_ms` waits between retries.
  using SetUp = std::function<std::unique_ptr<ViewSurface>(uint32_t width, uint32_t height)>;
  Presenter(SetUp set_up, std::function<void(const std::string&)> log, std::function<void(int)> sleep_ms);

  // Presents the frame (or, while OMBRIX_GPU_LIST_DEMO or OMBRIX_GPU_RASTER_DEMO
  // is present, read anew for each frame, a demo scene of its size), retrying
  // declined presentations, and logs the outcome.
  void present_frame(GpuViewFrame frame);
  bool ready() const { return surface_ != nullptr; }

 private:
  SetUp set_up_;
  std::function<void(const std::string&)> log_;
  std::function<void(int)> sleep_ms_;
  std::unique_ptr<ViewSurface> surface_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
};

// The six items of the display-list demo and the five of the box demo, for a
// frame of width × height.
std::vector<paint::DisplayItem> demo_display_list(uint32_t width, uint32_t height);
std::vector<paint::DisplayItem> demo_boxes(uint32_t width, uint32_t height);

// Starts the view when OMBRIX_GPU_VIEW is present (any value): builds the
// window, the channel and the presenter thread. Called once, on the UI
// thread; failures end in a line on standard error.
void start(host::WindowHost& windows, host::UiThread& ui);

// Called by the engine thread with every frame it paints; copies the pixels
// and offers them to the view without waiting. Inert unless the view started.
void submit_frame(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);

// The body of the presenter thread: each frame of the channel posted to the
// UI thread as a job, the next one taken only once that job is done.
// `present` runs on the UI thread. Returns when the channel closes.
void forward_jobs_to_ui_thread(FrameChannel& channel, host::UiThread& ui,
                               std::function<void(GpuViewFrame)> present);

}  // namespace gpu_view
