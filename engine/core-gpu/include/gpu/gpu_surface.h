#pragma once
// Frames shown in a window through its window surface: the page's layers
// composited into the frame, a display list rendered offscreen and drawn
// into it as one image, or a list's boxes drawn straight into it. Each
// present acquires the surface's next frame, draws, presents it and says
// whether something was drawn: false for a frame the surface could not give
// now (the caller simply presents again later), an error text when even a
// reconfigured surface gave none. One thread uses a surface at a time.
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "base/result.h"
#include "gpu/texture_format.h"
#include "paint/display_item.h"
#include "paint/font_face.h"

namespace gpu {

class Device;
class FrameSource;
class GpuCompositor;
struct DeviceOptions;
struct LayerStack;
struct SurfaceConfig;

// An X11 window: its Xlib Display* and its Window.
struct NativeWindow {
  void* display = nullptr;
  unsigned long window = 0;
};

// Frames and offscreen targets are at most this many pixels a side: a
// surface resized beyond it is left unconfigured, and presents draw nothing,
// until a size within it arrives.
inline constexpr uint32_t kMaxSurfaceSide = 2048;

class GpuSurface {
 public:
  // A presenter for the window on a device of its own ("ombrix-surface"),
  // configured at the window's size; none when the window has no size or
  // the device cannot present to it, offers neither rgba8unorm nor
  // bgra8unorm frames, or cannot make the pipelines.
  static std::unique_ptr<GpuSurface> create(const NativeWindow& window);
  // The same on a device opened with these options (tests: the validation layer).
  static std::unique_ptr<GpuSurface> create(const NativeWindow& window, const DeviceOptions& options);
  // Over a device and a frame source made elsewhere.
  static std::unique_ptr<GpuSurface> create_on(std::shared_ptr<Device> device, std::unique_ptr<FrameSource> source);
  ~GpuSurface();
  GpuSurface(const GpuSurface&) = delete;
  GpuSurface& operator=(const GpuSurface&) = delete;

  // Composites the stack into the frame: true when something of it was drawn.
  base::Result<bool> present_layers(const LayerStack& stack);
  // Renders the list on the GPU offscreen (before acquiring, so a skipped
  // frame still costs the render), reads it back and draws it over opaque
  // white as one image: true when drawn. False without acquiring when the
  // size is 0 or above kMaxSurfaceSide or the render failed.
  base::Result<bool> present_display_list(std::span<const paint::DisplayItem> items,
                                          std::span<const paint::FontFace> faces, uint32_t width, uint32_t height);
  // Clears the frame to opaque white and draws the list's box items: true
  // when one was drawn.
  base::Result<bool> present_boxes(std::span<const paint::DisplayItem> items, uint32_t width, uint32_t height);
  // Configures the surface for a new window size. A zero side changes
  // nothing; a side above kMaxSurfaceSide unconfigures the surface and
  // keeps the last configuration.
  void resize(uint32_t width, uint32_t height);

  // The frames' format, rgba8unorm or bgra8unorm.
  TextureFormat format() const;
  // The configuration last applied.
  const SurfaceConfig& config() const;
  // False while the last resize was beyond kMaxSurfaceSide.
  bool configured() const;
  GpuCompositor& compositor();

 private:
  struct State;
  explicit GpuSurface(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace gpu
