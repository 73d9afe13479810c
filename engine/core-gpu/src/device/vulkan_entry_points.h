#pragma once
// The Vulkan entry points the device layer calls, as pointers filled from the
// Vulkan loader (libvulkan.so.1) when the first device is opened: a process
// that never opens a device (most command-line runs) never maps the loader,
// its relocations or its dependencies. With VK_NO_PROTOTYPES <vulkan/vulkan.h>
// declares only the PFN_ types, and these pointers take the functions' own
// names, so call sites read as plain Vulkan calls. Every file of the module
// includes the Vulkan headers through this one.
#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <vulkan/vulkan.h>

#define OMBRIX_VULKAN_ENTRY_POINTS(X) \
  X(vkAcquireNextImageKHR) \
  X(vkAllocateCommandBuffers) \
  X(vkAllocateDescriptorSets) \
  X(vkAllocateMemory) \
  X(vkBeginCommandBuffer) \
  X(vkBindBufferMemory) \
  X(vkBindImageMemory) \
  X(vkCmdBeginRenderPass) \
  X(vkCmdBindDescriptorSets) \
  X(vkCmdBindPipeline) \
  X(vkCmdBindVertexBuffers) \
  X(vkCmdCopyBuffer) \
  X(vkCmdCopyBufferToImage) \
  X(vkCmdCopyImageToBuffer) \
  X(vkCmdDispatch) \
  X(vkCmdDraw) \
  X(vkCmdEndRenderPass) \
  X(vkCmdPipelineBarrier) \
  X(vkCmdSetScissor) \
  X(vkCmdSetViewport) \
  X(vkCreateBuffer) \
  X(vkCreateCommandPool) \
  X(vkCreateComputePipelines) \
  X(vkCreateDescriptorPool) \
  X(vkCreateDescriptorSetLayout) \
  X(vkCreateDevice) \
  X(vkCreateFence) \
  X(vkCreateFramebuffer) \
  X(vkCreateGraphicsPipelines) \
  X(vkCreateImage) \
  X(vkCreateImageView) \
  X(vkCreateInstance) \
  X(vkCreatePipelineLayout) \
  X(vkCreateRenderPass) \
  X(vkCreateSemaphore) \
  X(vkCreateShaderModule) \
  X(vkCreateSwapchainKHR) \
  X(vkDestroyBuffer) \
  X(vkDestroyCommandPool) \
  X(vkDestroyDescriptorPool) \
  X(vkDestroyDescriptorSetLayout) \
  X(vkDestroyDevice) \
  X(vkDestroyFence) \
  X(vkDestroyFramebuffer) \
  X(vkDestroyImage) \
  X(vkDestroyImageView) \
  X(vkDestroyInstance) \
  X(vkDestroyPipeline) \
  X(vkDestroyPipelineLayout) \
  X(vkDestroyRenderPass) \
  X(vkDestroySemaphore) \
  X(vkDestroyShaderModule) \
  X(vkDestroySurfaceKHR) \
  X(vkDestroySwapchainKHR) \
  X(vkDeviceWaitIdle) \
  X(vkEndCommandBuffer) \
  X(vkEnumerateDeviceExtensionProperties) \
  X(vkEnumerateInstanceExtensionProperties) \
  X(vkEnumeratePhysicalDevices) \
  X(vkFlushMappedMemoryRanges) \
  X(vkFreeCommandBuffers) \
  X(vkFreeMemory) \
  X(vkGetBufferMemoryRequirements) \
  X(vkGetDeviceQueue) \
  X(vkGetFenceStatus) \
  X(vkGetImageMemoryRequirements) \
  X(vkGetInstanceProcAddr) \
  X(vkGetPhysicalDeviceMemoryProperties) \
  X(vkGetPhysicalDeviceProperties) \
  X(vkGetPhysicalDeviceQueueFamilyProperties) \
  X(vkGetPhysicalDeviceSurfaceCapabilitiesKHR) \
  X(vkGetPhysicalDeviceSurfaceFormatsKHR) \
  X(vkGetPhysicalDeviceSurfacePresentModesKHR) \
  X(vkGetPhysicalDeviceSurfaceSupportKHR) \
  X(vkGetSwapchainImagesKHR) \
  X(vkInvalidateMappedMemoryRanges) \
  X(vkMapMemory) \
  X(vkQueuePresentKHR) \
  X(vkQueueSubmit) \
  X(vkQueueWaitIdle) \
  X(vkResetFences) \
  X(vkUnmapMemory) \
  X(vkUpdateDescriptorSets) \
  X(vkWaitForFences)

namespace gpu {

#define OMBRIX_DECLARE_VULKAN_ENTRY(name) extern PFN_##name name;
OMBRIX_VULKAN_ENTRY_POINTS(OMBRIX_DECLARE_VULKAN_ENTRY)
#undef OMBRIX_DECLARE_VULKAN_ENTRY

// Opens the loader and fills every pointer above, once per process; false
// (and every pointer left null) when the loader or one of its functions is
// missing, which reads as a machine without a Vulkan adapter.
bool load_vulkan_entry_points();

}  // namespace gpu
