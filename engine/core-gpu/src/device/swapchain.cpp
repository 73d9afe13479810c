// Window frames through a Vulkan swap chain (VK_KHR_swapchain). Acquisition
// waits on a fence, so a frame is ready to draw when it is handed out; the
// last submission before a presentation signals the image's own semaphore,
// which the presentation waits on. Sizes are clamped to the extents the
// surface allows, as Vulkan demands.
#include <algorithm>

#include "device/device_handles.h"
#include "device/frame_source.h"

namespace gpu {

namespace {

// How long acquisition waits for a frame before reporting a timeout.
constexpr uint64_t kAcquireTimeoutNs = 1'000'000'000;

// Formats without a TextureFormat counterpart among these two give nullopt, and formats() then
// leaves them out.
std::optional<TextureFormat> format_of(VkFormat f) {
  if (f == VK_FORMAT_R8G8B8A8_UNORM) return TextureFormat::Rgba8Unorm;
  if (f == VK_FORMAT_B8G8R8A8_UNORM) return TextureFormat::Bgra8Unorm;
  return std::nullopt;
}

}  // namespace

// images_ and rendered_ run in parallel: the index Vulkan returns on acquisition selects both the
// texture and its semaphore. A null swapchain_ while configured_ is true means that creation
// failed or the surface had no area; acquire reports that state, since configure returns nothing.
class SwapchainSource final : public FrameSource {
 public:
  static std::unique_ptr<FrameSource> make(std::shared_ptr<Device> device, std::shared_ptr<Surface> surface);
  // The swap chain goes before surface_ is released, as Vulkan requires of a surface's swap
  // chains.
  ~SwapchainSource() override {
    release();
    if (acquired_) vkDestroyFence(h_.device, acquired_, nullptr);
  }

  std::pair<uint32_t, uint32_t> window_size() override {
    const std::optional<VkSurfaceCapabilitiesKHR> caps = capabilities();
    // An extent of 0xFFFFFFFF means the surface takes its size from the swap chain, so there is no
    // window size to report.
    if (!caps || caps->currentExtent.width == 0xFFFFFFFFu) return {0, 0};
    return {caps->currentExtent.width, caps->currentExtent.height};
  }

  // Limited to the sRGB non-linear colour space because recreate always asks for that one. The
  // surface's own order is kept, and default_config picks the first entry.
  std::vector<TextureFormat> formats() override {
    std::vector<TextureFormat> out;
    for (const VkSurfaceFormatKHR& f : surface_formats())
      if (f.colorSpace == VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
        if (const std::optional<TextureFormat> t = format_of(f.format)) out.push_back(*t);
    return out;
  }

  // The requested size is stored as given; recreate clamps it later. Returns nullopt when the
  // surface offers no usable format or no present mode.
  std::optional<SurfaceConfig> default_config(uint32_t width, uint32_t height) override {
    const std::optional<VkSurfaceCapabilitiesKHR> caps = capabilities();
    const std::vector<TextureFormat> supported = formats();
    uint32_t count = 0;
    if (!caps || supported.empty() ||
        !h_.check(vkGetPhysicalDeviceSurfacePresentModesKHR(h_.physical, surface_->surface_, &count, nullptr)) ||
        count == 0)
      return std::nullopt;
    SurfaceConfig config;
    config.format = supported.front();
    config.width = width;
    config.height = height;
    // FIFO is the one mode every surface has; opaque when the surface allows it.
    config.present_mode = VK_PRESENT_MODE_FIFO_KHR;
    const VkCompositeAlphaFlagsKHR alpha = caps->supportedCompositeAlpha;
    // With alpha 0x6, ~alpha + 1 ends in 0xA, and 0x6 & 0xA leaves 0x2.
    config.alpha_mode = (alpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) || alpha == 0
                            ? uint32_t{VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR}
                            : uint32_t{alpha & (~alpha + 1)};  // the lowest supported bit
    return config;
  }

  void configure(const SurfaceConfig& config) override {
    config_ = config;
    configured_ = true;
    recreate();
  }

  void unconfigure() override {
    configured_ = false;
    release();
  }

  AcquiredFrame acquire() override {
    if (!configured_) return {FrameStatus::ValidationError};
    if (!swapchain_) {
      // No swap chain for a zero extent: occluded while it lasts, outdated once it is gone.
      const auto [w, hgt] = window_size();
      // Outdated tells the caller that the window has an area again and that a new configure call
      // is needed, since acquire does not rebuild the swap chain itself.
      return {w == 0 || hgt == 0 ? FrameStatus::Occluded : FrameStatus::Outdated};
    }
    uint32_t index = 0;
    const VkResult r =
        vkAcquireNextImageKHR(h_.device, swapchain_, kAcquireTimeoutNs, VK_NULL_HANDLE, acquired_, &index);
    switch (r) {
      case VK_SUCCESS:
      case VK_SUBOPTIMAL_KHR: {
        // Suboptimal also hands out an image, so both results wait. The fence must be unsignalled
        // again before the next acquisition can use it.
        if (!h_.check(vkWaitForFences(h_.device, 1, &acquired_, VK_TRUE, UINT64_MAX)) ||
            !h_.check(vkResetFences(h_.device, 1, &acquired_)) || index >= images_.size())
          return {FrameStatus::ValidationError};
        return {r == VK_SUCCESS ? FrameStatus::Frame : FrameStatus::Suboptimal, images_[index], index};
      }
      // No image was acquired and the fence was not signalled, so a later acquire can simply try
      // again.
      case VK_TIMEOUT:
      case VK_NOT_READY: return {FrameStatus::Timeout};
      case VK_ERROR_OUT_OF_DATE_KHR: return {FrameStatus::Outdated};
      case VK_ERROR_SURFACE_LOST_KHR: return {FrameStatus::Lost};
      default: h_.check(r); return {FrameStatus::ValidationError};
    }
  }

  void present(AcquiredFrame& frame) override {
    // Comparing the texture as well as the index rejects a frame acquired before a reconfigure:
    // index 2 may still exist, but images_[2] is then a different texture.
    if (!frame.texture || frame.index >= images_.size() || images_[frame.index] != frame.texture) return;
    // This last submission exists even if the caller drew nothing, so the semaphore that the
    // presentation waits on has something to signal it.
    std::optional<Encoder> encoder = device_->create_encoder("present-frame");
    if (!encoder || !encoder->ready_for_present(frame.texture) ||
        !device_->submit(std::move(*encoder), rendered_[frame.index]))
      return;
    VkPresentInfoKHR info{VK_STRUCTURE_TYPE_PRESENT_INFO_KHR};
    info.waitSemaphoreCount = 1;
    info.pWaitSemaphores = &rendered_[frame.index];
    info.swapchainCount = 1;
    info.pSwapchains = &swapchain_;
    info.pImageIndices = &frame.index;
    // An outdated or suboptimal answer here shows up again at the next acquisition.
    const VkResult r = vkQueuePresentKHR(h_.queue, &info);
    // These two answers come from window changes, not device failures, so they bypass check.
    if (r != VK_ERROR_OUT_OF_DATE_KHR && r != VK_SUBOPTIMAL_KHR) h_.check(r);
    // Clearing the texture makes a second present of the same frame return at the first test.
    frame.texture.reset();
  }

 private:
  SwapchainSource(std::shared_ptr<Device> device, std::shared_ptr<Surface> surface)
      : device_(std::move(device)), surface_(std::move(surface)), h_(*device_->handles_) {}

  bool ready() {
    VkFenceCreateInfo info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
    return h_.check(vkCreateFence(h_.device, &info, nullptr, &acquired_));
  }

  // Queried afresh on each call, because the extents change as the window is resized.
  std::optional<VkSurfaceCapabilitiesKHR> capabilities() {
    VkSurfaceCapabilitiesKHR caps;
    if (!h_.check(vkGetPhysicalDeviceSurfaceCapabilitiesKHR(h_.physical, surface_->surface_, &caps)))
      return std::nullopt;
    return caps;
  }

  std::vector<VkSurfaceFormatKHR> surface_formats() {
    uint32_t count = 0;
    if (!h_.check(vkGetPhysicalDeviceSurfaceFormatsKHR(h_.physical, surface_->surface_, &count, nullptr)))
      return {};
    std::vector<VkSurfaceFormatKHR> all(count);
    if (!h_.check(vkGetPhysicalDeviceSurfaceFormatsKHR(h_.physical, surface_->surface_, &count, all.data())))
      return {};
    // The second call may deliver fewer formats than the first one announced; the surplus entries
    // are cut off.
    all.resize(count);
    return all;
  }

  // The frames' images and semaphores; the swap chain itself stays for the next one to retire.
  void release_images() {
    // The queue's idle covers the presentations' semaphore waits too.
    device_->wait_idle();
    if (!device_->lost()) h_.check(vkQueueWaitIdle(h_.queue));
    // A semaphore must not be destroyed while submitted work still uses it, hence the waits above.
    // On a lost device the queue wait is skipped and the destruction still happens.
    for (VkSemaphore s : rendered_) vkDestroySemaphore(h_.device, s, nullptr);
    rendered_.clear();
    images_.clear();
  }

  void release() {
    release_images();
    if (swapchain_) vkDestroySwapchainKHR(h_.device, swapchain_, nullptr);
    swapchain_ = VK_NULL_HANDLE;
  }

  void recreate() {
    release_images();
    const std::optional<VkSurfaceCapabilitiesKHR> caps = capabilities();
    const VkSwapchainKHR old = swapchain_;
    // Cleared before anything can fail. The old chain is retired once it is passed as
    // oldSwapchain, even if creation fails, so it must not return to this member.
    swapchain_ = VK_NULL_HANDLE;
    auto retire_old = [&] {
      if (old) vkDestroySwapchainKHR(h_.device, old, nullptr);
    };
    // A maximum extent of zero, as with a minimised window, allows no swap chain. swapchain_ stays
    // null and acquire reports why.
    if (!caps || caps->maxImageExtent.width == 0 || caps->maxImageExtent.height == 0) return retire_old();
    VkSwapchainCreateInfoKHR info{VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR};
    info.surface = surface_->surface_;
    // One image more than the allowed latency, within the surface's bounds. With a minimum of 2, a
    // maximum of 8 and a latency of 2 this gives 3; a latency of 10 gives 8. A maxImageCount of 0
    // means no upper bound.
    uint32_t images = std::max(caps->minImageCount, config_.max_frame_latency + 1);
    if (caps->maxImageCount > 0) images = std::min(images, caps->maxImageCount);
    info.minImageCount = images;
    info.imageFormat = vk_format(config_.format);
    info.imageColorSpace = VK_COLOR_SPACE_SRGB_NONLINEAR_KHR;
    // A width of 5000 against a maximum of 4096 becomes 4096. The textures below record this
    // clamped extent, not the configured one.
    info.imageExtent = {std::clamp(config_.width, caps->minImageExtent.width, caps->maxImageExtent.width),
                        std::clamp(config_.height, caps->minImageExtent.height, caps->maxImageExtent.height)};
    info.imageArrayLayers = 1;
    info.imageUsage = VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
    info.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
    info.preTransform = caps->currentTransform;
    info.compositeAlpha = static_cast<VkCompositeAlphaFlagBitsKHR>(config_.alpha_mode);
    info.presentMode = static_cast<VkPresentModeKHR>(config_.present_mode);
    info.clipped = VK_TRUE;
    info.oldSwapchain = old;
    const VkResult made = vkCreateSwapchainKHR(h_.device, &info, nullptr, &swapchain_);
    // Runs before the result is checked, so the old chain is destroyed on success and failure
    // alike.
    retire_old();
    if (!h_.check(made)) {
      swapchain_ = VK_NULL_HANDLE;
      return;
    }
    h_.label(VK_OBJECT_TYPE_SWAPCHAIN_KHR, reinterpret_cast<uint64_t>(swapchain_), "surface-swapchain");
    uint32_t count = 0;
    std::vector<VkImage> handles;
    if (h_.check(vkGetSwapchainImagesKHR(h_.device, swapchain_, &count, nullptr))) {
      handles.resize(count);
      if (!h_.check(vkGetSwapchainImagesKHR(h_.device, swapchain_, &count, handles.data()))) handles.clear();
    }
    for (VkImage image : handles) {
      auto texture = std::shared_ptr<Texture>(new Texture());
      texture->handles_ = device_->handles_;
      texture->image_ = image;
      // Keeps the Texture destructor from destroying an image that belongs to the swap chain.
      texture->owns_image_ = false;
      texture->width_ = info.imageExtent.width;
      texture->height_ = info.imageExtent.height;
      texture->format_ = config_.format;
      texture->usage_ = texture_usage::RenderAttachment;
      VkSemaphoreCreateInfo semaphore_info{VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO};
      VkSemaphore semaphore = VK_NULL_HANDLE;
      if (!h_.check(vkCreateSemaphore(h_.device, &semaphore_info, nullptr, &semaphore))) {
        // Undoes the semaphores and textures gathered so far along with the chain, so images_ and
        // rendered_ never differ in length.
        release();
        return;
      }
      images_.push_back(std::move(texture));
      rendered_.push_back(semaphore);
    }
    // Without images the chain is useless; dropping it makes acquire take its path for a missing
    // swap chain.
    if (images_.empty()) release();
  }

  // device_ must stay declared before h_, because h_ is initialised from it and members are
  // initialised in declaration order.
  std::shared_ptr<Device> device_;
  std::shared_ptr<Surface> surface_;
  DeviceHandles& h_;
  VkSwapchainKHR swapchain_ = VK_NULL_HANDLE;
  // One fence is enough, because acquire waits for it and resets it before handing out a frame.
  VkFence acquired_ = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<Texture>> images_;
  std::vector<VkSemaphore> rendered_;  // by image: signalled by the frame's last submission
  SurfaceConfig config_;
  bool configured_ = false;
};

// The fence is created in ready() and not in the constructor so that a failure can be returned as
// null.
std::unique_ptr<FrameSource> SwapchainSource::make(std::shared_ptr<Device> device, std::shared_ptr<Surface> surface) {
  if (!device || !surface || !surface->presentable() || !device->handles_->swapchains || device->lost())
    return nullptr;
  auto source = std::unique_ptr<SwapchainSource>(new SwapchainSource(std::move(device), std::move(surface)));
  if (!source->ready()) return nullptr;
  return source;
}

std::unique_ptr<FrameSource> swapchain_source(std::shared_ptr<Device> device, std::shared_ptr<Surface> surface) {
  return SwapchainSource::make(std::move(device), std::move(surface));
}

}  // namespace gpu
