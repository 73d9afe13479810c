#pragma once
// Where a window surface's frames come from: the narrow interface of
// acquisition, configuration and presentation that the surface presenter
// draws through. The swap chain of a window surface implements it; tests
// put a fake in its place to give every outcome.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "device/device.h"

namespace gpu {

// What asking for the next frame gave.
enum class FrameStatus : uint8_t {
  Frame,            // a frame to draw into
  Suboptimal,       // a frame, though the surface no longer matches it exactly
  Timeout,          // no frame in time (VK_TIMEOUT, VK_NOT_READY)
  Occluded,         // nothing can be shown (a zero extent)
  Outdated,         // the surface changed (VK_ERROR_OUT_OF_DATE_KHR)
  Lost,             // the surface is gone (VK_ERROR_SURFACE_LOST_KHR)
  ValidationError,  // the request itself was wrong, or any other failure
};

// A surface configuration: the usage and format of its frames, their size,
// the present and alpha modes (Vulkan's VkPresentModeKHR and
// VkCompositeAlphaFlagBitsKHR values) and how many frames may be queued
// ahead of the one shown. Frames are never viewed in other formats.
struct SurfaceConfig {
  uint32_t usage = texture_usage::RenderAttachment;
  TextureFormat format = TextureFormat::Bgra8Unorm;
  uint32_t width = 0, height = 0;
  uint32_t present_mode = VK_PRESENT_MODE_FIFO_KHR;
  uint32_t alpha_mode = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  uint32_t max_frame_latency = 2;
  bool operator==(const SurfaceConfig&) const = default;
};

struct AcquiredFrame {
  FrameStatus status = FrameStatus::ValidationError;
  std::shared_ptr<Texture> texture;  // for Frame and Suboptimal
  uint32_t index = 0;                // the source's own handle of the frame
};

class FrameSource {
 public:
  virtual ~FrameSource() = default;
  // The window's size as the surface reports it now.
  virtual std::pair<uint32_t, uint32_t> window_size() = 0;
  // The formats the surface supports with the device's adapter.
  virtual std::vector<TextureFormat> formats() = 0;
  // The surface's default configuration for a size: its present and alpha
  // modes, at most 2 frames queued ahead; none when the surface reports no
  // supported format or present mode.
  virtual std::optional<SurfaceConfig> default_config(uint32_t width, uint32_t height) = 0;
  virtual void configure(const SurfaceConfig& config) = 0;
  // Drops the configuration: acquiring is a validation error until the next configure.
  virtual void unconfigure() = 0;
  virtual AcquiredFrame acquire() = 0;
  // Presents an acquired frame (everything submitted before is drawn first).
  virtual void present(AcquiredFrame& frame) = 0;
};

// The swap chain of a window surface on the device; none when the device
// has no swap chains or cannot present to the surface.
std::unique_ptr<FrameSource> swapchain_source(std::shared_ptr<Device> device, std::shared_ptr<Surface> surface);

}  // namespace gpu
