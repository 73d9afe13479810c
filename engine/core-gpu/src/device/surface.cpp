// X11 window surfaces. This file is compiled on its own: Xlib's headers
// define macros (None, Bool, Status) that must not reach other files.
#include <X11/Xlib.h>

#include "device/vulkan_entry_points.h"  // before vulkan_xlib.h, which needs its types
#include <vulkan/vulkan_xlib.h>

#include "device/device.h"
#include "device/device_handles.h"

namespace gpu {

Surface::~Surface() {
  if (handles_ && surface_) vkDestroySurfaceKHR(handles_->instance, surface_, nullptr);
}

std::shared_ptr<Surface> Device::create_xlib_surface(void* display, unsigned long window) {
  DeviceHandles& h = *handles_;
  if (lost() || !h.xlib_surfaces || !display || window == 0) return nullptr;
  auto create = reinterpret_cast<PFN_vkCreateXlibSurfaceKHR>(
      vkGetInstanceProcAddr(h.instance, "vkCreateXlibSurfaceKHR"));
  if (!create) return nullptr;
  auto surface = std::shared_ptr<Surface>(new Surface());
  surface->handles_ = handles_;
  VkXlibSurfaceCreateInfoKHR info{VK_STRUCTURE_TYPE_XLIB_SURFACE_CREATE_INFO_KHR};
  info.dpy = static_cast<Display*>(display);
  info.window = static_cast<Window>(window);
  if (!h.check(create(h.instance, &info, nullptr, &surface->surface_))) {
    surface->surface_ = VK_NULL_HANDLE;
    return nullptr;
  }
  VkBool32 supported = VK_FALSE;
  if (!h.check(vkGetPhysicalDeviceSurfaceSupportKHR(h.physical, h.queue_family, surface->surface_, &supported)))
    return nullptr;
  surface->presentable_ = supported == VK_TRUE;
  return surface;
}

}  // namespace gpu
