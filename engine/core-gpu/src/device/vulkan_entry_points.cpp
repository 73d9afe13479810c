// The Vulkan loader opened on first use (see vulkan_entry_points.h).
#include "device/vulkan_entry_points.h"

#include <dlfcn.h>

namespace gpu {

#define OMBRIX_DEFINE_VULKAN_ENTRY(name) PFN_##name name = nullptr;
OMBRIX_VULKAN_ENTRY_POINTS(OMBRIX_DEFINE_VULKAN_ENTRY)
#undef OMBRIX_DEFINE_VULKAN_ENTRY

namespace {

void clear_entry_points() {
#define OMBRIX_CLEAR_VULKAN_ENTRY(name) name = nullptr;
  OMBRIX_VULKAN_ENTRY_POINTS(OMBRIX_CLEAR_VULKAN_ENTRY)
#undef OMBRIX_CLEAR_VULKAN_ENTRY
}

// The loader exports every core entry point and the window-system ones the
// layer uses (VK_KHR_surface, VK_KHR_swapchain), so each is read by name;
// extension functions beyond those go through vkGetInstanceProcAddr at their
// call sites, as before.
bool open_loader() {
  // The loader stays mapped for the rest of the process: the pointers, and
  // the drivers it loads, outlive any one device.
  void* loader = dlopen("libvulkan.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!loader) {
    (void)dlerror();  // frees this thread's error record
    return false;
  }
  bool complete = true;
#define OMBRIX_LOAD_VULKAN_ENTRY(name) \
  name = reinterpret_cast<PFN_##name>(dlsym(loader, #name)); \
  complete = complete && name != nullptr;
  OMBRIX_VULKAN_ENTRY_POINTS(OMBRIX_LOAD_VULKAN_ENTRY)
#undef OMBRIX_LOAD_VULKAN_ENTRY
  if (!complete) clear_entry_points();
  return complete;
}

}  // namespace

bool load_vulkan_entry_points() {
  static const bool loaded = open_loader();
  return loaded;
}

}  // namespace gpu
