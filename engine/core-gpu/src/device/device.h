#pragma once
// The compositor's narrow device layer over Vulkan 1.1: one adapter and device
// made with a fixed limits table (which the layer itself enforces: work beyond
// it is refused, never handed to the driver), one queue, buffers, 2D textures,
// bind groups as descriptor sets, compute and render pipelines, encoders that
// place their own barriers, texture copies with 256-byte rows and a blocking
// map-read. Every Vulkan result is checked; once the device is lost every
// later operation fails.
//
// Objects are shared handles: an encoder keeps what it records alive, and a
// submission keeps it alive until the GPU has finished with it. One thread
// uses a device at a time.
#include "device/vulkan_entry_points.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "device/shader_code.h"
#include "gpu/texture_format.h"

namespace gpu {

// The limits every device is requested with, and the only ones the layer lets
// work use.
struct DeviceLimits {
  uint32_t max_texture_side = 2048;
  uint32_t max_bind_groups = 4;
  uint32_t max_bindings_per_group = 1000;
  uint32_t max_storage_buffers_per_stage = 4;
  uint32_t max_uniform_buffers_per_stage = 12;
  uint32_t max_sampled_textures_per_stage = 16;
  uint64_t max_uniform_binding_bytes = 16384;
  uint64_t max_storage_binding_bytes = 134217728;
  uint64_t max_buffer_bytes = 268435456;
  uint32_t max_vertex_attributes = 16;
  uint32_t max_vertex_stride = 2048;
  uint32_t max_workgroup_invocations = 256;
  uint32_t max_workgroups_per_dimension = 65535;
  uint32_t max_workgroup_storage_bytes = 16352;
  uint64_t binding_offset_alignment = 256;
  uint32_t copy_row_alignment = 256;
};
inline constexpr DeviceLimits kDeviceLimits{};

namespace buffer_usage {
enum : uint32_t { Storage = 1, Uniform = 2, Vertex = 4, MapRead = 8, CopySrc = 16, CopyDst = 32 };
}
namespace texture_usage {
enum : uint32_t { CopySrc = 1, CopyDst = 2, RenderAttachment = 4, TextureBinding = 8 };
}
namespace shader_stage {
enum : uint32_t { Vertex = 1, Fragment = 2, Compute = 4 };
}

// UintTexture: a texture of an unsigned-integer format read texel by texel;
// UnormTexture: an rgba8unorm texture (a render target) read as floats.
enum class BindingKind : uint8_t { ReadOnlyStorage, Storage, Uniform, UintTexture, UnormTexture };

struct BindingSlot {
  uint32_t binding;
  BindingKind kind;
  uint32_t stages;  // shader_stage bits
};

struct DeviceHandles;
class Device;
class Buffer;
class Texture;
class TextureView;

struct BindingResource {
  uint32_t binding;
  std::shared_ptr<Buffer> buffer;     // for buffer slots
  uint64_t offset = 0;
  uint64_t size = 0;                  // 0: the rest of the buffer
  std::shared_ptr<TextureView> view = nullptr;  // for texture slots
};

class Buffer {
 public:
  ~Buffer();
  uint64_t size() const { return size_; }
  uint32_t usage() const { return usage_; }
  // Copies bytes into the buffer's memory. The caller makes sure no
  // submitted work still reads the range (Device::wait_idle).
  bool write(uint64_t offset, std::span<const uint8_t> bytes);
  // Fills the range with one byte value, under the same condition.
  bool fill(uint64_t offset, uint64_t size, uint8_t value);

 private:
  friend class Device;
  friend class Encoder;
  // Makes host writes visible to the device on memory that is not coherent.
  bool flush_host_writes();
  std::shared_ptr<DeviceHandles> handles_;
  VkBuffer buffer_ = VK_NULL_HANDLE;
  VkDeviceMemory memory_ = VK_NULL_HANDLE;
  uint8_t* mapped_ = nullptr;
  bool coherent_ = true;
  uint64_t size_ = 0;
  uint32_t usage_ = 0;
};

class Texture {
 public:
  ~Texture();
  // Whether the texture is a window surface's image, which the swap chain owns.
  bool surface_image() const { return !owns_image_; }
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }
  TextureFormat format() const { return format_; }
  uint32_t usage() const { return usage_; }

 private:
  friend class Device;
  friend class Encoder;
  friend class SwapchainSource;
  std::shared_ptr<DeviceHandles> handles_;
  VkImage image_ = VK_NULL_HANDLE;
  VkDeviceMemory memory_ = VK_NULL_HANDLE;
  bool owns_image_ = true;
  uint32_t width_ = 0, height_ = 0;
  TextureFormat format_ = TextureFormat::Rgba8Unorm;
  uint32_t usage_ = 0;
  // The layout the last recorded command left the image in.
  VkImageLayout layout_ = VK_IMAGE_LAYOUT_UNDEFINED;
};

class TextureView {
 public:
  ~TextureView();
  const std::shared_ptr<Texture>& texture() const { return texture_; }

 private:
  friend class Device;
  friend class Encoder;
  std::shared_ptr<DeviceHandles> handles_;
  std::shared_ptr<Texture> texture_;
  VkImageView view_ = VK_NULL_HANDLE;
};

class BindGroupLayout {
 public:
  ~BindGroupLayout();

 private:
  friend class Device;
  friend class Encoder;
  std::shared_ptr<DeviceHandles> handles_;
  VkDescriptorSetLayout layout_ = VK_NULL_HANDLE;
  std::vector<BindingSlot> slots_;
};

class BindGroup {
 public:
  ~BindGroup();

 private:
  friend class Device;
  friend class Encoder;
  std::shared_ptr<DeviceHandles> handles_;
  std::shared_ptr<BindGroupLayout> layout_;
  VkDescriptorPool pool_ = VK_NULL_HANDLE;
  VkDescriptorSet set_ = VK_NULL_HANDLE;
  std::vector<BindingResource> resources_;  // kept alive with the group
};

class ComputePipeline {
 public:
  ~ComputePipeline();
  const std::shared_ptr<BindGroupLayout>& bind_layout() const { return bind_layout_; }

 private:
  friend class Device;
  friend class Encoder;
  std::shared_ptr<DeviceHandles> handles_;
  std::shared_ptr<BindGroupLayout> bind_layout_;
  VkPipelineLayout pipeline_layout_ = VK_NULL_HANDLE;
  VkPipeline pipeline_ = VK_NULL_HANDLE;
};

struct RenderPipelineDesc {
  const char* label;
  std::shared_ptr<BindGroupLayout> bind_layout;
  ShaderCode vertex;
  ShaderCode fragment;
  TextureFormat target;
  // colour = src × src.a + dst × (1 − src.a), alpha = src.a + dst.a × (1 − src.a); else replace.
  bool alpha_blend = false;
  // float32x4 attributes per instance at offsets 0, 16, …; 0 for none.
  uint32_t instance_attributes = 0;
};

class RenderPipeline {
 public:
  ~RenderPipeline();
  const std::shared_ptr<BindGroupLayout>& bind_layout() const { return bind_layout_; }
  TextureFormat target() const { return target_; }

 private:
  friend class Device;
  friend class Encoder;
  std::shared_ptr<DeviceHandles> handles_;
  std::shared_ptr<BindGroupLayout> bind_layout_;
  VkPipelineLayout pipeline_layout_ = VK_NULL_HANDLE;
  VkPipeline pipeline_ = VK_NULL_HANDLE;
  TextureFormat target_ = TextureFormat::Rgba8Unorm;
  uint32_t instance_attributes_ = 0;
};

enum class LoadOp : uint8_t { Clear, Load };

// Records commands; each command waits for everything recorded before it.
// A command that breaks a rule or a limit fails the whole encoder, and a
// failed encoder cannot be submitted.
class Encoder {
 public:
  Encoder(Encoder&&) noexcept;
  Encoder& operator=(Encoder&&) = delete;
  ~Encoder();

  bool ok() const { return ok_; }
  // One compute pass with one dispatch of x × y × z workgroups.
  bool dispatch(const char* label, const std::shared_ptr<ComputePipeline>& pipeline,
                const std::shared_ptr<BindGroup>& group, uint32_t x, uint32_t y, uint32_t z);
  bool copy_buffer(const std::shared_ptr<Buffer>& src, uint64_t src_offset, const std::shared_ptr<Buffer>& dst,
                   uint64_t dst_offset, uint64_t size);
  // Texture ↔ buffer copies of a width × height region at the origin; the
  // buffer's rows are bytes_per_row apart, a multiple of 256.
  bool copy_texture_to_buffer(const std::shared_ptr<Texture>& texture, const std::shared_ptr<Buffer>& buffer,
                              uint32_t bytes_per_row, uint32_t width, uint32_t height);
  bool copy_buffer_to_texture(const std::shared_ptr<Buffer>& buffer, uint32_t bytes_per_row,
                              const std::shared_ptr<Texture>& texture, uint32_t width, uint32_t height);
  // A render pass over the whole view; draws go between begin and end.
  bool begin_render_pass(const char* label, const std::shared_ptr<TextureView>& target, LoadOp load,
                         const float clear[4]);
  bool draw(const std::shared_ptr<RenderPipeline>& pipeline, const std::shared_ptr<BindGroup>& group,
            const std::shared_ptr<Buffer>& instances, uint32_t vertex_count, uint32_t instance_count);
  bool end_render_pass();
  // Readies a texture for reading in the render passes that follow.
  bool ready_for_sampling(const std::shared_ptr<TextureView>& view);
  // Readies a window surface's image for presentation.
  bool ready_for_present(const std::shared_ptr<Texture>& texture);

 private:
  friend class Device;
  explicit Encoder(std::shared_ptr<DeviceHandles> handles);
  bool fail();
  void barrier();
  // Moves the texture into `layout` with a barrier, remembering its layout
  // before the recording so that an unsubmitted recording can put it back.
  void transition(const std::shared_ptr<Texture>& texture, VkImageLayout layout);
  void note_layout_change(const std::shared_ptr<Texture>& texture);
  void keep(std::shared_ptr<const void> object) { kept_.push_back(std::move(object)); }

  std::shared_ptr<DeviceHandles> handles_;
  VkCommandBuffer commands_ = VK_NULL_HANDLE;
  std::vector<std::shared_ptr<const void>> kept_;
  std::vector<std::pair<std::shared_ptr<Texture>, VkImageLayout>> layouts_before_;
  std::shared_ptr<TextureView> pass_target_;
  bool in_pass_ = false;
  bool ok_ = true;
};

// A window's presentation surface (VK_KHR_xlib_surface).
class Surface {
 public:
  ~Surface();
  // True when the device's queue can present to the surface.
  bool presentable() const { return presentable_; }

 private:
  friend class Device;
  friend class SwapchainSource;
  std::shared_ptr<DeviceHandles> handles_;
  VkSurfaceKHR surface_ = VK_NULL_HANDLE;
  bool presentable_ = false;
};

struct DeviceOptions {
  // Instance layers to enable (tests: the Khronos validation layer).
  std::vector<std::string> layers;
  // Enables the instance's X11 window surfaces (the shell's GPU view).
  bool xlib_surfaces = false;
  // Called with every debug message of warning or error severity; enables
  // the debug-utils messenger (and object labels) when set.
  void (*on_message)(void* context, const char* text) = nullptr;
  void* message_context = nullptr;
  // The device's debug label.
  std::string label = "ombrix-compositor";
};

class Device {
 public:
  // The high-performance adapter's device, or none when there is no Vulkan
  // loader, no adapter, no device, or the adapter cannot meet kDeviceLimits.
  // Prints nothing.
  static std::shared_ptr<Device> open(const DeviceOptions& options = {});
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  const std::string& adapter_name() const { return adapter_name_; }
  static constexpr const char* kBackendName = "Vulkan";
  // True once the driver has reported the device lost; nothing works afterwards.
  bool lost() const;

  std::shared_ptr<Buffer> create_buffer(const char* label, uint64_t size, uint32_t usage);
  std::shared_ptr<Buffer> create_buffer_init(const char* label, std::span<const uint8_t> contents, uint32_t usage);
  std::shared_ptr<Texture> create_texture(const char* label, uint32_t width, uint32_t height, TextureFormat format,
                                          uint32_t usage);
  std::shared_ptr<TextureView> create_view(const std::shared_ptr<Texture>& texture);
  std::shared_ptr<BindGroupLayout> create_bind_group_layout(const char* label, std::span<const BindingSlot> slots);
  std::shared_ptr<BindGroup> create_bind_group(const char* label, const std::shared_ptr<BindGroupLayout>& layout,
                                               std::span<const BindingResource> resources);
  std::shared_ptr<ComputePipeline> create_compute_pipeline(const char* label,
                                                           const std::shared_ptr<BindGroupLayout>& layout,
                                                           ShaderCode code);
  std::shared_ptr<RenderPipeline> create_render_pipeline(const RenderPipelineDesc& desc);
  std::optional<Encoder> create_encoder(const char* label);
  // A surface for an X11 window; `display` is the window's Xlib Display*.
  // None when the device was opened without xlib_surfaces or the window is not usable.
  std::shared_ptr<Surface> create_xlib_surface(void* display, unsigned long window);

  // Submits a finished recording to the queue; false (and nothing runs) for
  // a failed encoder or a failed submission. `signal`, when given, is
  // signalled once the recording has run (a presentation waits on it).
  bool submit(Encoder encoder, VkSemaphore signal = VK_NULL_HANDLE);
  // How many recordings have been submitted so far.
  uint64_t submissions() const { return submissions_; }
  // How many map-reads (readbacks to the host) have been made so far.
  uint64_t map_reads() const { return map_reads_; }
  // Blocks until all submitted work has finished; false on device loss.
  bool wait_idle();
  // Waits for all submitted work, then gives the mapped bytes of a MapRead
  // buffer (valid until the buffer is released or written by later work), or
  // none when the wait or the mapping failed.
  std::optional<std::span<const uint8_t>> map_read(const std::shared_ptr<Buffer>& buffer);

 private:
  Device();
  friend class SwapchainSource;
  struct Submission;
  void reclaim(bool wait_all);

  std::shared_ptr<DeviceHandles> handles_;
  std::string adapter_name_;
  std::vector<Submission> in_flight_;
  uint64_t submissions_ = 0;
  uint64_t map_reads_ = 0;
};

// Bytes per texel of a format.
uint32_t texel_bytes(TextureFormat format);

}  // namespace gpu
