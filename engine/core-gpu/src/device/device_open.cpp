// Opening the device: the instance, the high-performance adapter that meets
// the limits table, the logical device with one queue, and the command pool.
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "device/device.h"
#include "device/device_handles.h"
#include "device/vulkan_entry_points.h"

namespace gpu {

namespace {

// Brings Vulkan up in dependency order: entry points, instance, optional debug messenger, adapter,
// logical device, command pool. Device::open puts each object into one shared DeviceHandles as it
// is made, so an early return drops the last reference and ~DeviceHandles tears down just what
// exists, children before parents. The Device comes last and takes the handles over. The debug
// callback reaches its sink through a raw pointer to those same handles, which is why they exist
// before the instance does.
VKAPI_ATTR VkBool32 VKAPI_CALL forward_debug_message(VkDebugUtilsMessageSeverityFlagBitsEXT,
                                                     VkDebugUtilsMessageTypeFlagsEXT,
                                                     const VkDebugUtilsMessengerCallbackDataEXT* data, void* user) {
  const auto* sink = static_cast<const DeviceHandles*>(user);
  sink->on_message(sink->message_context, data && data->pMessage ? data->pMessage : "");
  // VK_FALSE lets the Vulkan call that raised the message carry on; VK_TRUE would ask for it to be
  // aborted.
  return VK_FALSE;
}

// Asks for the count, then for the list. Any result but VK_SUCCESS reads as "absent", including
// VK_INCOMPLETE when the list grew between the two calls, so the caller leaves the feature off.
bool instance_has_extension(const char* name) {
  uint32_t count = 0;
  if (vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr) != VK_SUCCESS) return false;
  std::vector<VkExtensionProperties> all(count);
  if (vkEnumerateInstanceExtensionProperties(nullptr, &count, all.data()) != VK_SUCCESS) return false;
  return std::any_of(all.begin(), all.end(), [&](const auto& e) { return std::strcmp(e.extensionName, name) == 0; });
}

bool device_has_extension(VkPhysicalDevice physical, const char* name) {
  uint32_t count = 0;
  if (vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, nullptr) != VK_SUCCESS) return false;
  std::vector<VkExtensionProperties> all(count);
  if (vkEnumerateDeviceExtensionProperties(physical, nullptr, &count, all.data()) != VK_SUCCESS) return false;
  return std::any_of(all.begin(), all.end(), [&](const auto& e) { return std::strcmp(e.extensionName, name) == 0; });
}

#if defined(__SANITIZE_ADDRESS__)
// The Vulkan loader unloads its drivers when the instance is destroyed, and a
// leak a driver keeps is then reported at exit from an unknown module, which
// no suppression can name. Under the sanitizer the drivers stay mapped, so
// their frames keep their library's name.
void keep_drivers_mapped() {
  // RTLD_NOLOAD restricts dlopen to libraries that are already mapped, and RTLD_NODELETE makes
  // them survive the loader's later dlclose.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const char* name = info->dlpi_name;
        // A failed open leaves an error record for this thread; reading it
        // frees it.
        if (name && std::strstr(name, "libvulkan_") && !std::strstr(name, "libvulkan.so") &&
            !dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
          (void)dlerror();
        // Zero continues the walk; any other value would stop it at this library.
        return 0;
      },
      nullptr);
}
#else
void keep_drivers_mapped() {}
#endif

// The adapter meets every limit the device is requested with.
bool meets_device_limits(const VkPhysicalDeviceLimits& l) {
  // Counts and sizes must be at least the wanted value, but alignments compare the other way
  // round: offsets placed at multiples of 256 suit an adapter that needs 64, not one that needs
  // 512.
  const DeviceLimits& want = kDeviceLimits;
  return l.maxImageDimension2D >= want.max_texture_side && l.maxBoundDescriptorSets >= want.max_bind_groups &&
         l.maxPerStageDescriptorStorageBuffers >= want.max_storage_buffers_per_stage &&
         l.maxPerStageDescriptorUniformBuffers >= want.max_uniform_buffers_per_stage &&
         l.maxPerStageDescriptorSampledImages >= want.max_sampled_textures_per_stage &&
         l.maxUniformBufferRange >= want.max_uniform_binding_bytes &&
         l.maxStorageBufferRange >= want.max_storage_binding_bytes &&
         l.maxVertexInputAttributes >= want.max_vertex_attributes &&
         l.maxVertexInputBindingStride >= want.max_vertex_stride &&
         l.maxComputeWorkGroupInvocations >= want.max_workgroup_invocations &&
         l.maxComputeWorkGroupCount[0] >= want.max_workgroups_per_dimension &&
         l.maxComputeWorkGroupCount[1] >= want.max_workgroups_per_dimension &&
         l.maxComputeWorkGroupCount[2] >= want.max_workgroups_per_dimension &&
         l.maxComputeSharedMemorySize >= want.max_workgroup_storage_bytes &&
         l.minStorageBufferOffsetAlignment <= want.binding_offset_alignment &&
         l.minUniformBufferOffsetAlignment <= want.binding_offset_alignment &&
         l.optimalBufferCopyRowPitchAlignment <= want.copy_row_alignment;
}

// Discrete before integrated before virtual before CPU adapters.
int adapter_rank(VkPhysicalDeviceType type) {
  // Only orders adapters that passed the other tests. An unlisted type ranks 0, which still beats
  // the -1 that open starts from, so it is used when nothing better is there.
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return 4;
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return 3;
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return 2;
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return 1;
    default: return 0;
  }
}

// Gives the first family that can do both, since a single queue runs the dispatches and the render
// passes. Copies need no test of their own: Vulkan lets graphics and compute queues do transfers.
std::optional<uint32_t> graphics_compute_family(VkPhysicalDevice physical) {
  uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(physical, &count, families.data());
  for (uint32_t i = 0; i < count; ++i) {
    const VkQueueFlags need = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT;
    // Comparing with `need` demands both bits; a compute-only family would pass a plain non-zero
    // test.
    if ((families[i].queueFlags & need) == need && families[i].queueCount > 0) return i;
  }
  return std::nullopt;
}

}  // namespace

std::shared_ptr<Device> Device::open(const DeviceOptions& options) {
  // Has to precede every other Vulkan call here.
  if (!load_vulkan_entry_points()) return nullptr;
  auto handles = std::make_shared<DeviceHandles>();

  VkApplicationInfo app{VK_STRUCTURE_TYPE_APPLICATION_INFO};
  app.pApplicationName = "ombrix";
  app.pEngineName = "ombrix";
  app.apiVersion = VK_API_VERSION_1_1;
  std::vector<const char*> layers;
  // Keeps pointers into options.layers, which outlives the instance creation. The loop variable
  // must stay a reference, as pointers into a copy would dangle.
  for (const std::string& l : options.layers) layers.push_back(l.c_str());
  std::vector<const char*> extensions;
  // Without the extension, debugging is quietly left off and the opening goes on.
  const bool debug = options.on_message && instance_has_extension(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  if (debug) extensions.push_back(VK_EXT_DEBUG_UTILS_EXTENSION_NAME);
  const char* const kXlibSurfaceExtension = "VK_KHR_xlib_surface";
  // The Xlib extension builds on VK_KHR_surface, so both must be present. If one is missing the
  // flag stays false and the device still opens, without window surfaces.
  handles->xlib_surfaces = options.xlib_surfaces && instance_has_extension(VK_KHR_SURFACE_EXTENSION_NAME) &&
                           instance_has_extension(kXlibSurfaceExtension);
  if (handles->xlib_surfaces) {
    extensions.push_back(VK_KHR_SURFACE_EXTENSION_NAME);
    extensions.push_back(kXlibSurfaceExtension);
  }

  VkDebugUtilsMessengerCreateInfoEXT messenger_info{VK_STRUCTURE_TYPE_DEBUG_UTILS_MESSENGER_CREATE_INFO_EXT};
  if (debug) {
    // The sink must be in place before vkCreateInstance, because the chained messenger info can
    // call forward_debug_message during that call.
    handles->on_message = options.on_message;
    handles->message_context = options.message_context;
    messenger_info.messageSeverity =
        VK_DEBUG_UTILS_MESSAGE_SEVERITY_WARNING_BIT_EXT | VK_DEBUG_UTILS_MESSAGE_SEVERITY_ERROR_BIT_EXT;
    messenger_info.messageType = VK_DEBUG_UTILS_MESSAGE_TYPE_GENERAL_BIT_EXT |
                                 VK_DEBUG_UTILS_MESSAGE_TYPE_VALIDATION_BIT_EXT |
                                 VK_DEBUG_UTILS_MESSAGE_TYPE_PERFORMANCE_BIT_EXT;
    messenger_info.pfnUserCallback = forward_debug_message;
    messenger_info.pUserData = handles.get();
  }

  VkInstanceCreateInfo instance_info{VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO};
  instance_info.pApplicationInfo = &app;
  instance_info.enabledLayerCount = static_cast<uint32_t>(layers.size());
  instance_info.ppEnabledLayerNames = layers.data();
  instance_info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
  instance_info.ppEnabledExtensionNames = extensions.data();
  // Messages of instance creation and destruction go to the sink too.
  if (debug) instance_info.pNext = &messenger_info;
  if (vkCreateInstance(&instance_info, nullptr, &handles->instance) != VK_SUCCESS) {
    // The destructor decides what to destroy by testing for null, so a failed creation must leave
    // null behind.
    handles->instance = VK_NULL_HANDLE;
    return nullptr;
  }
  // Runs after instance creation, by which time there are driver libraries to find.
  keep_drivers_mapped();
  if (debug) {
    // Extension functions are looked up through the instance. A messenger that was asked for but
    // cannot be made fails the opening, whereas a missing naming function only turns labels off.
    auto create_messenger = reinterpret_cast<PFN_vkCreateDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(handles->instance, "vkCreateDebugUtilsMessengerEXT"));
    if (!create_messenger ||
        create_messenger(handles->instance, &messenger_info, nullptr, &handles->messenger) != VK_SUCCESS)
      return nullptr;
    handles->set_object_name = reinterpret_cast<PFN_vkSetDebugUtilsObjectNameEXT>(
        vkGetInstanceProcAddr(handles->instance, "vkSetDebugUtilsObjectNameEXT"));
  }

  uint32_t count = 0;
  if (vkEnumeratePhysicalDevices(handles->instance, &count, nullptr) != VK_SUCCESS || count == 0) return nullptr;
  std::vector<VkPhysicalDevice> adapters(count);
  if (vkEnumeratePhysicalDevices(handles->instance, &count, adapters.data()) != VK_SUCCESS) return nullptr;
  // The second call may report fewer adapters than the first; shrinking drops the unfilled
  // entries.
  adapters.resize(count);
  VkPhysicalDeviceProperties chosen{};
  int best = -1;
  for (VkPhysicalDevice candidate : adapters) {
    VkPhysicalDeviceProperties props;
    vkGetPhysicalDeviceProperties(candidate, &props);
    // An adapter can support an older Vulkan version than the instance, so each one's own version
    // is tested.
    if (props.apiVersion < VK_API_VERSION_1_1 || !meets_device_limits(props.limits)) continue;
    const std::optional<uint32_t> family = graphics_compute_family(candidate);
    if (!family) continue;
    // The strict comparison keeps the first of equals: for integrated, discrete, discrete, best
    // goes from -1 to 3 to 4 and the second discrete adapter is passed over. The handle, queue
    // family and properties change together, so they describe the same adapter.
    if (adapter_rank(props.deviceType) > best) {
      best = adapter_rank(props.deviceType);
      handles->physical = candidate;
      handles->queue_family = *family;
      chosen = props;
    }
  }
  if (best < 0) return nullptr;
  // Cached once so that memory_type can search without asking the driver again.
  vkGetPhysicalDeviceMemoryProperties(handles->physical, &handles->memory);

  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue_info{VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO};
  queue_info.queueFamilyIndex = handles->queue_family;
  queue_info.queueCount = 1;
  queue_info.pQueuePriorities = &priority;
  // No feature structure is attached, so every optional Vulkan feature stays off and the shaders
  // and pipelines must do without them.
  VkDeviceCreateInfo device_info{VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO};
  device_info.queueCreateInfoCount = 1;
  device_info.pQueueCreateInfos = &queue_info;
  // Window surfaces present through swap chains.
  const char* const swapchain_extension = VK_KHR_SWAPCHAIN_EXTENSION_NAME;
  handles->swapchains = handles->xlib_surfaces && device_has_extension(handles->physical, swapchain_extension);
  if (handles->swapchains) {
    device_info.enabledExtensionCount = 1;
    device_info.ppEnabledExtensionNames = &swapchain_extension;
  }
  if (!handles->check(vkCreateDevice(handles->physical, &device_info, nullptr, &handles->device))) {
    // As with the instance, null keeps the destructor from waiting on or destroying a device that
    // was never made.
    handles->device = VK_NULL_HANDLE;
    return nullptr;
  }
  // Comes after the device handle is stored, as label does nothing without it.
  handles->label(VK_OBJECT_TYPE_DEVICE, reinterpret_cast<uint64_t>(handles->device), options.label.c_str());
  vkGetDeviceQueue(handles->device, handles->queue_family, 0, &handles->queue);

  VkCommandPoolCreateInfo pool_info{VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO};
  // Lets one command buffer be reset or begun again without resetting the whole pool.
  pool_info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  pool_info.queueFamilyIndex = handles->queue_family;
  if (!handles->check(vkCreateCommandPool(handles->device, &pool_info, nullptr, &handles->command_pool)))
    return nullptr;

  // The constructor is private, which std::make_shared could not reach.
  std::shared_ptr<Device> device(new Device());
  device->handles_ = std::move(handles);
  device->adapter_name_ = chosen.deviceName;
  return device;
}

// Also runs for a half-finished opening, hence the test before each step.
DeviceHandles::~DeviceHandles() {
  if (device) {
    // Vulkan forbids destroying objects that submitted work still uses, so the queue is drained
    // first.
    vkDeviceWaitIdle(device);
    for (auto& by_load : render_passes)
      for (VkRenderPass pass : by_load)
        if (pass) vkDestroyRenderPass(device, pass, nullptr);
    if (command_pool) vkDestroyCommandPool(device, command_pool, nullptr);
    vkDestroyDevice(device, nullptr);
  }
  // Goes before the instance, which is both its parent and needed to look up the destroy function.
  if (messenger) {
    auto destroy = reinterpret_cast<PFN_vkDestroyDebugUtilsMessengerEXT>(
        vkGetInstanceProcAddr(instance, "vkDestroyDebugUtilsMessengerEXT"));
    if (destroy) destroy(instance, messenger, nullptr);
  }
  if (instance) vkDestroyInstance(instance, nullptr);
}

// Does nothing when debugging is off, so callers can label unconditionally.
void DeviceHandles::label(VkObjectType type, uint64_t handle, const char* name) const {
  if (!set_object_name || !device || !name) return;
  VkDebugUtilsObjectNameInfoEXT info{VK_STRUCTURE_TYPE_DEBUG_UTILS_OBJECT_NAME_INFO_EXT};
  info.objectType = type;
  info.objectHandle = handle;
  info.pObjectName = name;
  set_object_name(device, &info);
}

// Bit i of type_bits allows memory type i. The first type with both sets of flags wins, else the
// first with just the required ones. With type_bits 0b0110, type 0 is skipped; if type 1 has only
// the required flags and type 2 has both sets, the result is 2, and if neither has the preferred
// ones it is 1. None means no allowed type has the required flags.
std::optional<uint32_t> DeviceHandles::memory_type(uint32_t type_bits, VkMemoryPropertyFlags required,
                                                   VkMemoryPropertyFlags preferred) const {
  std::optional<uint32_t> fallback;
  for (uint32_t i = 0; i < memory.memoryTypeCount; ++i) {
    if (!(type_bits & (1u << i))) continue;
    const VkMemoryPropertyFlags flags = memory.memoryTypes[i].propertyFlags;
    if ((flags & required) != required) continue;
    if ((flags & preferred) == preferred) return i;
    if (!fallback) fallback = i;
  }
  return fallback;
}

}  // namespace gpu
