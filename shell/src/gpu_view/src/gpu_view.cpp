#include "gpu_view/gpu_view.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/env.h"
#include "gpu/gpu_surface.h"
#include "host/ui_thread.h"
#include "host/window_host.h"
#include "x11_child_window.h"

namespace gpu_view {

namespace {

// The sending end, set at most once and never cleared: the channel and the
// presenter are left to the end of the process, as their thread is.
std::atomic<FrameChannel*> g_frame_sender{nullptr};

void log_line(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

// The window's GPU surface on the X11 child window, sized with the frames.
class WindowSurface final : public ViewSurface {
 public:
  WindowSurface(std::unique_ptr<X11ChildWindow> window, std::unique_ptr<gpu::GpuSurface> surface)
      : window_(std::move(window)), surface_(std::move(surface)) {}
  void resize(uint32_t width, uint32_t height) override {
    window_->resize(width, height);
    surface_->resize(width, height);
  }
  base::Result<bool> present_layers(const gpu::LayerStack& stack) override { return surface_->present_layers(stack); }
  base::Result<bool> present_display_list(std::span<const paint::DisplayItem> items,
                                          std::span<const paint::FontFace> faces, uint32_t width,
                                          uint32_t height) override {
    return surface_->present_display_list(items, faces, width, height);
  }
  base::Result<bool> present_boxes(std::span<const paint::DisplayItem> items, uint32_t width,
                                   uint32_t height) override {
    return surface_->present_boxes(items, width, height);
  }

 private:
  // The surface goes before the window it presents to.
  std::unique_ptr<X11ChildWindow> window_;
  std::unique_ptr<gpu::GpuSurface> surface_;
};

std::unique_ptr<ViewSurface> set_up_window_surface(host::WindowHost& windows, uint32_t width, uint32_t height) {
  base::Result<unsigned long> parent = windows.native_window_id(kWindowLabel);
  if (!parent) return nullptr;
  std::unique_ptr<X11ChildWindow> child = X11ChildWindow::open(*parent, width, height);
  if (!child) return nullptr;
  std::unique_ptr<gpu::GpuSurface> surface = gpu::GpuSurface::create(child->native());
  if (!surface) return nullptr;
  return std::make_unique<WindowSurface>(std::move(child), std::move(surface));
}

}  // namespace

void forward_jobs_to_ui_thread(FrameChannel& channel, host::UiThread& ui, std::function<void(GpuViewFrame)> present) {
  for (;;) {
    std::optional<GpuViewFrame> frame = channel.receive();
    if (!frame) return;
    auto job = std::make_shared<GpuViewFrame>(std::move(*frame));
    auto done = std::make_shared<std::atomic<bool>>(false);
    ui.post([job, done, present] {
      present(std::move(*job));
      done->store(true);
    });
    // One job at a time: a job lost with the event loop leaves this thread
    // looking until the process ends.
    while (!done->load()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

void start(host::WindowHost& windows, host::UiThread& ui) {
  if (!base::env_flag("OMBRIX_GPU_VIEW")) return;
  host::WindowOptions options;
  options.title = kWindowTitle;
  options.width = kWindowWidth;
  options.height = kWindowHeight;
  if (auto made = windows.create_window(kWindowLabel, options); !made) {
    log_line("gpu-view: window creation failed: " + made.error());
    return;
  }
  auto* channel = new FrameChannel();
  FrameChannel* none = nullptr;
  if (!g_frame_sender.compare_exchange_strong(none, channel)) {
    delete channel;
    channel = none;
  }
  // Touched only on the UI thread, by one job at a time.
  auto* presenter = new Presenter(
      [&windows](uint32_t w, uint32_t h) { return set_up_window_surface(windows, w, h); }, log_line,
      [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); });
  // Once the user has closed the window, its frames are skipped.
  std::thread([channel, &ui, &windows, presenter] {
    forward_jobs_to_ui_thread(*channel, ui, [&windows, presenter](GpuViewFrame f) {
      if (windows.has_window(kWindowLabel)) presenter->present_frame(std::move(f));
    });
  }).detach();
  log_line("gpu-view: enabled (window open, waiting for engine frames)");
}

void submit_frame(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
  FrameChannel* channel = g_frame_sender.load(std::memory_order_acquire);
  if (channel == nullptr) return;
  GpuViewFrame frame{std::vector<uint8_t>(rgba.begin(), rgba.end()), width, height};
  (void)channel->try_send(std::move(frame));
}

}  // namespace gpu_view
