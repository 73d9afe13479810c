// Buffers, textures, views and bind groups, each checked against the device
// limits before anything is asked of the driver.
#include <cstring>

#include "device/device.h"
#include "device/device_handles.h"

namespace gpu {

namespace {

// MapRead alone already yields transfer-destination usage, because such a buffer is filled by
// copies. Usage bits with no test here add no flag.
VkBufferUsageFlags vk_buffer_usage(uint32_t usage) {
  VkBufferUsageFlags flags = 0;
  if (usage & buffer_usage::Storage) flags |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  if (usage & buffer_usage::Uniform) flags |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  if (usage & buffer_usage::Vertex) flags |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (usage & buffer_usage::CopySrc) flags |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
  if (usage & (buffer_usage::CopyDst | buffer_usage::MapRead)) flags |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
  return flags;
}

// TextureBinding becomes the sampled bit, the same usage create_bind_group demands of a texture
// before placing it in a texture slot. RenderAttachment means a colour attachment; there is no
// depth mapping.
VkImageUsageFlags vk_texture_usage(uint32_t usage) {
  VkImageUsageFlags flags = 0;
  if (usage & texture_usage::CopySrc) flags |= VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  if (usage & texture_usage::CopyDst) flags |= VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  if (usage & texture_usage::RenderAttachment) flags |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  if (usage & texture_usage::TextureBinding) flags |= VK_IMAGE_USAGE_SAMPLED_BIT;
  return flags;
}

// Both storage kinds share one descriptor type, and so do both texture kinds, so Vulkan's type
// cannot tell them apart; create_bind_group compares texture formats itself. Layouts and
// descriptor writes both get their type here, which keeps them equal as Vulkan requires.
VkDescriptorType vk_descriptor_type(BindingKind kind) {
  switch (kind) {
    case BindingKind::ReadOnlyStorage:
    case BindingKind::Storage: return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case BindingKind::Uniform: return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case BindingKind::UintTexture:
    case BindingKind::UnormTexture: return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
  }
  // Reached only by a value that matches none of the cases.
  return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
}

VkShaderStageFlags vk_stages(uint32_t stages) {
  VkShaderStageFlags flags = 0;
  if (stages & shader_stage::Vertex) flags |= VK_SHADER_STAGE_VERTEX_BIT;
  if (stages & shader_stage::Fragment) flags |= VK_SHADER_STAGE_FRAGMENT_BIT;
  if (stages & shader_stage::Compute) flags |= VK_SHADER_STAGE_COMPUTE_BIT;
  return flags;
}

// The per-stage counts of a layout stay within the limits.
bool layout_within_limits(std::span<const BindingSlot> slots) {
  const DeviceLimits& l = kDeviceLimits;
  if (slots.size() > l.max_bindings_per_group) return false;
  // The limits apply per stage, so a slot counts once for each stage that sees it. A uniform slot
  // visible to Vertex and Fragment adds one to the uniform count in both of those rounds and
  // nothing in the Compute round.
  for (uint32_t stage : {shader_stage::Vertex, shader_stage::Fragment, shader_stage::Compute}) {
    uint32_t storage = 0, uniform = 0, textures = 0;
    for (const BindingSlot& s : slots) {
      if (!(s.stages & stage)) continue;
      if (s.kind == BindingKind::Uniform) ++uniform;
      else if (s.kind == BindingKind::UintTexture || s.kind == BindingKind::UnormTexture) ++textures;
      else ++storage;
    }
    // A count equal to its limit still passes.
    if (storage > l.max_storage_buffers_per_stage || uniform > l.max_uniform_buffers_per_stage ||
        textures > l.max_sampled_textures_per_stage)
      return false;
  }
  return true;
}

}  // namespace

// Images, views, render passes and the swap chain all take their format from this mapping, so they
// agree with each other. A view in particular must use the format its image was created with.
VkFormat vk_format(TextureFormat format) {
  switch (format) {
    case TextureFormat::Rgba8Unorm: return VK_FORMAT_R8G8B8A8_UNORM;
    case TextureFormat::Bgra8Unorm: return VK_FORMAT_B8G8R8A8_UNORM;
    case TextureFormat::Rgba8Uint: return VK_FORMAT_R8G8B8A8_UINT;
    case TextureFormat::R8Uint: return VK_FORMAT_R8_UINT;
  }
  return VK_FORMAT_R8G8B8A8_UNORM;
}

// A row of 100 texels takes 100 bytes in R8Uint and 400 in the other formats. A new format of
// another size needs its own case, or it counts as 4.
uint32_t texel_bytes(TextureFormat format) { return format == TextureFormat::R8Uint ? 1 : 4; }

// Also cleans up after a create_buffer that stopped halfway, which is why each member is tested on
// its own. The memory goes last, after the mapping and the buffer that use it.
Buffer::~Buffer() {
  if (!handles_) return;
  if (mapped_) vkUnmapMemory(handles_->device, memory_);
  if (buffer_) vkDestroyBuffer(handles_->device, buffer_, nullptr);
  if (memory_) vkFreeMemory(handles_->device, memory_, nullptr);
}

// Coherent memory needs no flush. For other memory the whole allocation is flushed, which avoids
// rounding a smaller range to the device's non-coherent atom size.
bool Buffer::flush_host_writes() {
  if (coherent_) return true;
  VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
  range.memory = memory_;
  range.size = VK_WHOLE_SIZE;
  return handles_->check(vkFlushMappedMemoryRanges(handles_->device, 1, &range));
}

// The range test subtracts instead of adding offset and length, since that sum could wrap;
// checking the offset first keeps the subtraction from going below zero. With size_ 16 and offset
// 12, 4 bytes fit and 8 are refused.
bool Buffer::write(uint64_t offset, std::span<const uint8_t> bytes) {
  if (!mapped_ || offset > size_ || bytes.size() > size_ - offset) return false;
  // An empty span may carry a null pointer, which memcpy must not receive even for zero bytes.
  if (!bytes.empty()) std::memcpy(mapped_ + offset, bytes.data(), bytes.size());
  return flush_host_writes();
}

// Same range rule as write. A zero-length fill at a valid offset succeeds and changes nothing.
bool Buffer::fill(uint64_t offset, uint64_t size, uint8_t value) {
  if (!mapped_ || offset > size_ || size > size_ - offset) return false;
  std::memset(mapped_ + offset, value, size);
  return flush_host_writes();
}

// Returns null on any refusal or failure. The half-built Buffer is then dropped, and its
// destructor releases whatever was created up to that point.
std::shared_ptr<Buffer> Device::create_buffer(const char* label, uint64_t size, uint32_t usage) {
  if (lost() || size == 0 || size > kDeviceLimits.max_buffer_bytes || usage == 0) return nullptr;
  // Map-read buffers only receive copies.
  if ((usage & buffer_usage::MapRead) && (usage & ~(buffer_usage::MapRead | buffer_usage::CopyDst))) return nullptr;
  DeviceHandles& h = *handles_;
  auto buffer = std::shared_ptr<Buffer>(new Buffer());
  // Set before the first Vulkan call, because the destructor does nothing without handles_ and a
  // later failure would leak the buffer.
  buffer->handles_ = handles_;
  buffer->size_ = size;
  buffer->usage_ = usage;
  VkBufferCreateInfo info{VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO};
  info.size = size;
  info.usage = vk_buffer_usage(usage);
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (!h.check(vkCreateBuffer(h.device, &info, nullptr, &buffer->buffer_))) {
    // Vulkan does not promise what a failed create leaves in the handle, so it is cleared to stop
    // the destructor from destroying it.
    buffer->buffer_ = VK_NULL_HANDLE;
    return nullptr;
  }
  h.label(VK_OBJECT_TYPE_BUFFER, reinterpret_cast<uint64_t>(buffer->buffer_), label);
  VkMemoryRequirements needs;
  vkGetBufferMemoryRequirements(h.device, buffer->buffer_, &needs);
  // Every buffer is host-visible and stays mapped: contents are written in
  // place and map-reads need no staging copy.
  const VkMemoryPropertyFlags preferred = (usage & buffer_usage::MapRead)
                                              ? VK_MEMORY_PROPERTY_HOST_CACHED_BIT
                                              : VK_MEMORY_PROPERTY_HOST_COHERENT_BIT;
  // Host-visible is the requirement, the other flag a preference. Cached memory makes CPU reads of
  // map-read buffers fast; coherent memory spares the other buffers a flush after each write.
  const std::optional<uint32_t> type = h.memory_type(needs.memoryTypeBits, VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT, preferred);
  if (!type) return nullptr;
  VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  // The driver may ask for more than size. The range checks keep using size_, so the extra bytes
  // are never written through write or fill.
  alloc.allocationSize = needs.size;
  alloc.memoryTypeIndex = *type;
  if (!h.check(vkAllocateMemory(h.device, &alloc, nullptr, &buffer->memory_))) {
    buffer->memory_ = VK_NULL_HANDLE;
    return nullptr;
  }
  // Read from the type actually chosen, since a preference may go unmet and cached memory may be
  // coherent as well. flush_host_writes relies on this flag.
  buffer->coherent_ = (h.memory.memoryTypes[*type].propertyFlags & VK_MEMORY_PROPERTY_HOST_COHERENT_BIT) != 0;
  if (!h.check(vkBindBufferMemory(h.device, buffer->buffer_, buffer->memory_, 0))) return nullptr;
  void* mapped = nullptr;
  if (!h.check(vkMapMemory(h.device, buffer->memory_, 0, VK_WHOLE_SIZE, 0, &mapped))) return nullptr;
  buffer->mapped_ = static_cast<uint8_t*>(mapped);
  return buffer;
}

// Empty contents give null, because create_buffer refuses a size of zero. A failed write also
// gives null, so a caller never receives a buffer without its contents.
std::shared_ptr<Buffer> Device::create_buffer_init(const char* label, std::span<const uint8_t> contents,
                                                   uint32_t usage) {
  std::shared_ptr<Buffer> buffer = create_buffer(label, contents.size(), usage);
  if (!buffer || !buffer->write(0, contents)) return nullptr;
  return buffer;
}

// Textures that wrap swap chain images have owns_image_ false and no memory_, so nothing is
// destroyed for them here; those images belong to the swap chain.
Texture::~Texture() {
  if (!handles_) return;
  if (image_ && owns_image_) vkDestroyImage(handles_->device, image_, nullptr);
  if (memory_) vkFreeMemory(handles_->device, memory_, nullptr);
}

std::shared_ptr<Texture> Device::create_texture(const char* label, uint32_t width, uint32_t height,
                                                TextureFormat format, uint32_t usage) {
  if (lost() || width == 0 || height == 0 || width > kDeviceLimits.max_texture_side ||
      height > kDeviceLimits.max_texture_side || usage == 0)
    return nullptr;
  // Render targets are the two unorm formats.
  if ((usage & texture_usage::RenderAttachment) && format != TextureFormat::Rgba8Unorm &&
      format != TextureFormat::Bgra8Unorm)
    return nullptr;
  DeviceHandles& h = *handles_;
  auto texture = std::shared_ptr<Texture>(new Texture());
  texture->handles_ = handles_;
  texture->width_ = width;
  texture->height_ = height;
  texture->format_ = format;
  texture->usage_ = usage;
  VkImageCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO};
  info.imageType = VK_IMAGE_TYPE_2D;
  info.format = vk_format(format);
  info.extent = {width, height, 1};
  info.mipLevels = 1;
  info.arrayLayers = 1;
  info.samples = VK_SAMPLE_COUNT_1_BIT;
  // With optimal tiling the texel order is up to the driver, so the CPU cannot fill the image in
  // place as it does a buffer.
  info.tiling = VK_IMAGE_TILING_OPTIMAL;
  info.usage = vk_texture_usage(usage);
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  // The image starts with undefined contents and must be moved to a real layout before its first
  // use.
  info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  if (!h.check(vkCreateImage(h.device, &info, nullptr, &texture->image_))) {
    texture->image_ = VK_NULL_HANDLE;
    return nullptr;
  }
  h.label(VK_OBJECT_TYPE_IMAGE, reinterpret_cast<uint64_t>(texture->image_), label);
  VkMemoryRequirements needs;
  vkGetImageMemoryRequirements(h.device, texture->image_, &needs);
  // No property is required; device-local memory is passed as the preference.
  const std::optional<uint32_t> type = h.memory_type(needs.memoryTypeBits, 0, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT);
  if (!type) return nullptr;
  VkMemoryAllocateInfo alloc{VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO};
  alloc.allocationSize = needs.size;
  alloc.memoryTypeIndex = *type;
  if (!h.check(vkAllocateMemory(h.device, &alloc, nullptr, &texture->memory_))) {
    texture->memory_ = VK_NULL_HANDLE;
    return nullptr;
  }
  if (!h.check(vkBindImageMemory(h.device, texture->image_, texture->memory_, 0))) return nullptr;
  return texture;
}

// The destructor body runs before texture_ is released, so the view is gone before the image it
// refers to can be.
TextureView::~TextureView() {
  if (handles_ && view_) vkDestroyImageView(handles_->device, view_, nullptr);
}

std::shared_ptr<TextureView> Device::create_view(const std::shared_ptr<Texture>& texture) {
  if (lost() || !texture) return nullptr;
  DeviceHandles& h = *handles_;
  auto view = std::shared_ptr<TextureView>(new TextureView());
  view->handles_ = handles_;
  // Shared ownership keeps the image alive for as long as the view exists, even after the caller
  // drops its texture.
  view->texture_ = texture;
  VkImageViewCreateInfo info{VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO};
  info.image = texture->image_;
  info.viewType = VK_IMAGE_VIEW_TYPE_2D;
  info.format = vk_format(texture->format_);
  // Mip level 0 and array layer 0, one of each, which is all that create_texture allocates.
  info.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  if (!h.check(vkCreateImageView(h.device, &info, nullptr, &view->view_))) {
    view->view_ = VK_NULL_HANDLE;
    return nullptr;
  }
  return view;
}

BindGroupLayout::~BindGroupLayout() {
  if (handles_ && layout_) vkDestroyDescriptorSetLayout(handles_->device, layout_, nullptr);
}

std::shared_ptr<BindGroupLayout> Device::create_bind_group_layout(const char* label,
                                                                  std::span<const BindingSlot> slots) {
  if (lost() || !layout_within_limits(slots)) return nullptr;
  DeviceHandles& h = *handles_;
  std::vector<VkDescriptorSetLayoutBinding> bindings;
  for (const BindingSlot& s : slots) {
    VkDescriptorSetLayoutBinding b{};
    b.binding = s.binding;
    b.descriptorType = vk_descriptor_type(s.kind);
    b.descriptorCount = 1;
    b.stageFlags = vk_stages(s.stages);
    bindings.push_back(b);
  }
  auto layout = std::shared_ptr<BindGroupLayout>(new BindGroupLayout());
  layout->handles_ = handles_;
  // Kept because Vulkan offers no way to read a layout's bindings back; create_bind_group matches
  // its resources against this copy.
  layout->slots_.assign(slots.begin(), slots.end());
  VkDescriptorSetLayoutCreateInfo info{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO};
  info.bindingCount = static_cast<uint32_t>(bindings.size());
  info.pBindings = bindings.data();
  if (!h.check(vkCreateDescriptorSetLayout(h.device, &info, nullptr, &layout->layout_))) {
    layout->layout_ = VK_NULL_HANDLE;
    return nullptr;
  }
  h.label(VK_OBJECT_TYPE_DESCRIPTOR_SET_LAYOUT, reinterpret_cast<uint64_t>(layout->layout_), label);
  return layout;
}

BindGroup::~BindGroup() {
  // Destroying the pool frees its one set.
  if (handles_ && pool_) vkDestroyDescriptorPool(handles_->device, pool_, nullptr);
}

// The resources may come in any order, as they are matched to slots by binding number. All of them
// are checked before the pool is created, so a refusal leaves no Vulkan object behind.
std::shared_ptr<BindGroup> Device::create_bind_group(const char* label,
                                                     const std::shared_ptr<BindGroupLayout>& layout,
                                                     std::span<const BindingResource> resources) {
  if (lost() || !layout || resources.size() != layout->slots_.size()) return nullptr;
  DeviceHandles& h = *handles_;
  const DeviceLimits& limits = kDeviceLimits;
  // A private copy, because a size of 0 is replaced in place below.
  std::vector<BindingResource> bound(resources.begin(), resources.end());
  std::vector<VkDescriptorPoolSize> sizes;
  // Both info vectors get their full length up front. The writes store pointers to their elements,
  // and growing the vectors inside the loop could move those elements.
  std::vector<VkDescriptorBufferInfo> buffer_infos(bound.size());
  std::vector<VkDescriptorImageInfo> image_infos(bound.size());
  std::vector<VkWriteDescriptorSet> writes;
  for (size_t i = 0; i < bound.size(); ++i) {
    BindingResource& r = bound[i];
    const BindingSlot* slot = nullptr;
    for (const BindingSlot& s : layout->slots_)
      if (s.binding == r.binding) slot = &s;
    if (!slot) return nullptr;
    VkWriteDescriptorSet write{VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET};
    write.dstBinding = r.binding;
    write.descriptorCount = 1;
    write.descriptorType = vk_descriptor_type(slot->kind);
    if (slot->kind == BindingKind::UintTexture || slot->kind == BindingKind::UnormTexture) {
      if (!r.view || !(r.view->texture_->usage_ & texture_usage::TextureBinding)) return nullptr;
      const TextureFormat f = r.view->texture_->format_;
      const bool uint_format = f == TextureFormat::Rgba8Uint || f == TextureFormat::R8Uint;
      // The format class must match the slot: R8Uint in a UnormTexture slot compares true with
      // false and is refused. Bgra8Unorm is refused as well, which leaves Rgba8Unorm for unorm
      // slots.
      if (uint_format != (slot->kind == BindingKind::UintTexture) || f == TextureFormat::Bgra8Unorm) return nullptr;
      // No sampler is attached. The image must be in this layout when a shader reads it through
      // the group.
      image_infos[i] = {VK_NULL_HANDLE, r.view->view_, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
      write.pImageInfo = &image_infos[i];
    } else {
      if (!r.buffer || r.offset > r.buffer->size_ || r.offset % limits.binding_offset_alignment) return nullptr;
      // A size of 0 means the rest of the buffer: 1024 bytes bound at offset 256 become 768. This
      // comes before the tests below so that they see the real size.
      if (r.size == 0) r.size = r.buffer->size_ - r.offset;
      if (r.size > r.buffer->size_ - r.offset) return nullptr;
      const bool uniform = slot->kind == BindingKind::Uniform;
      const uint32_t need = uniform ? buffer_usage::Uniform : buffer_usage::Storage;
      const uint64_t max_bytes = uniform ? limits.max_uniform_binding_bytes : limits.max_storage_binding_bytes;
      if (!(r.buffer->usage_ & need) || r.size > max_bytes) return nullptr;
      buffer_infos[i] = {r.buffer->buffer_, r.offset, r.size};
      write.pBufferInfo = &buffer_infos[i];
    }
    writes.push_back(write);
    bool counted = false;
    // One pool entry per descriptor type: two storage buffers and a uniform buffer give storage
    // with count 2 and uniform with count 1.
    for (VkDescriptorPoolSize& s : sizes)
      if (s.type == write.descriptorType) ++s.descriptorCount, counted = true;
    if (!counted) sizes.push_back({write.descriptorType, 1});
  }
  auto group = std::shared_ptr<BindGroup>(new BindGroup());
  group->handles_ = handles_;
  group->layout_ = layout;
  VkDescriptorPoolCreateInfo pool_info{VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO};
  // The pool holds exactly what this one set needs, so no second set can come from it.
  pool_info.maxSets = 1;
  pool_info.poolSizeCount = static_cast<uint32_t>(sizes.size());
  pool_info.pPoolSizes = sizes.data();
  if (!h.check(vkCreateDescriptorPool(h.device, &pool_info, nullptr, &group->pool_))) {
    group->pool_ = VK_NULL_HANDLE;
    return nullptr;
  }
  VkDescriptorSetAllocateInfo alloc{VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO};
  alloc.descriptorPool = group->pool_;
  alloc.descriptorSetCount = 1;
  alloc.pSetLayouts = &layout->layout_;
  if (!h.check(vkAllocateDescriptorSets(h.device, &alloc, &group->set_))) return nullptr;
  h.label(VK_OBJECT_TYPE_DESCRIPTOR_SET, reinterpret_cast<uint64_t>(group->set_), label);
  // The set did not exist while the writes were being built, so the target is filled in now.
  for (VkWriteDescriptorSet& w : writes) w.dstSet = group->set_;
  vkUpdateDescriptorSets(h.device, static_cast<uint32_t>(writes.size()), writes.data(), 0, nullptr);
  // Stored with the sizes resolved, so no buffer entry still relies on 0 meaning the rest.
  group->resources_ = std::move(bound);
  return group;
}

// Passes are made on first request and cached by format and load choice, so repeated calls return
// the same handle.
VkRenderPass DeviceHandles::render_pass(TextureFormat format, bool load) {
  // A reference into the table, so creating the pass below also fills the cache.
  VkRenderPass& pass = render_passes[static_cast<size_t>(format)][load ? 1 : 0];
  if (pass) return pass;
  VkAttachmentDescription attachment{};
  attachment.format = vk_format(format);
  attachment.samples = VK_SAMPLE_COUNT_1_BIT;
  attachment.loadOp = load ? VK_ATTACHMENT_LOAD_OP_LOAD : VK_ATTACHMENT_LOAD_OP_CLEAR;
  attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  // Loading keeps the old pixels, so the image must already be in the attachment layout. Clearing
  // starts from undefined, which lets the driver discard them.
  attachment.initialLayout = load ? VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL : VK_IMAGE_LAYOUT_UNDEFINED;
  // Equal to the initial layout of the load variant, so a loading pass can directly follow either
  // variant on the same image.
  attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  VkAttachmentReference colour{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  VkSubpassDescription subpass{};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = 1;
  subpass.pColorAttachments = &colour;
  VkRenderPassCreateInfo info{VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO};
  info.attachmentCount = 1;
  info.pAttachments = &attachment;
  info.subpassCount = 1;
  info.pSubpasses = &subpass;
  // A failed creation leaves the entry null, so the next call tries again.
  if (!check(vkCreateRenderPass(device, &info, nullptr, &pass))) pass = VK_NULL_HANDLE;
  return pass;
}

}  // namespace gpu
