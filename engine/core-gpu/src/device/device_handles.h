#pragma once
// What every object of one device shares: the Vulkan instance and device, the
// queue, the command pool and the render passes by target format. Objects
// hold it, so it outlives them all.
#include "device/vulkan_entry_points.h"

#include <array>
#include <cstdint>
#include <optional>

#include "gpu/texture_format.h"

namespace gpu {

struct DeviceHandles {
  VkInstance instance = VK_NULL_HANDLE;
  VkDebugUtilsMessengerEXT messenger = VK_NULL_HANDLE;
  VkPhysicalDevice physical = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
  uint32_t queue_family = 0;
  VkCommandPool command_pool = VK_NULL_HANDLE;
  VkPhysicalDeviceMemoryProperties memory{};
  PFN_vkSetDebugUtilsObjectNameEXT set_object_name = nullptr;
  // Where the debug messenger sends its messages.
  void (*on_message)(void* context, const char* text) = nullptr;
  void* message_context = nullptr;
  // Render passes by target format and load operation (0 clear, 1 load).
  std::array<std::array<VkRenderPass, 2>, 4> render_passes{};
  bool lost = false;
  bool xlib_surfaces = false;  // the instance has VK_KHR_xlib_surface enabled
  bool swapchains = false;     // the device has VK_KHR_swapchain enabled

  ~DeviceHandles();

  // Notes a failed result; a lost device stays lost.
  bool check(VkResult result) {
    if (result == VK_ERROR_DEVICE_LOST) lost = true;
    return result == VK_SUCCESS;
  }
  void label(VkObjectType type, uint64_t handle, const char* name) const;
  // A memory type allowed by `type_bits` with all of `required`, preferring
  // one that also has `preferred`.
  std::optional<uint32_t> memory_type(uint32_t type_bits, VkMemoryPropertyFlags required,
                                      VkMemoryPropertyFlags preferred) const;
  // The render pass for targets of `format`, made on first use.
  VkRenderPass render_pass(TextureFormat format, bool load);
};

VkFormat vk_format(TextureFormat format);

}  // namespace gpu
