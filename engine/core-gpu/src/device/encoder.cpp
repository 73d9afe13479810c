// Command recording. Every command is preceded by a full memory barrier, so
// each one sees the writes of everything recorded before it, and each texture
// is moved into the layout its next use wants. Layouts are followed at record
// time: recordings are submitted in the order they are made.
#include <algorithm>
#include <utility>

#include "device/device.h"
#include "device/device_handles.h"

namespace gpu {

namespace {

// The framebuffer of one render pass, released with the recording.
struct PassFramebuffer {
  // Held here so the device handle is still there when the destructor runs, however late the last
  // reference to the framebuffer goes.
  std::shared_ptr<DeviceHandles> handles;
  VkFramebuffer framebuffer = VK_NULL_HANDLE;
  ~PassFramebuffer() {
    if (framebuffer) vkDestroyFramebuffer(handles->device, framebuffer, nullptr);
  }
};

// Checks a copy between the top-left width x height texels and the start of the buffer. Empty
// copies are refused, not skipped. The products are taken in 64 bits so large values cannot wrap.
bool texture_copy_fits(const Texture& texture, const Buffer& buffer, uint32_t bytes_per_row, uint32_t width,
                       uint32_t height) {
  const uint32_t texel = texel_bytes(texture.format());
  if (width == 0 || height == 0 || width > texture.width() || height > texture.height()) return false;
  // A row may carry padding but not be shorter than its texels: 100 texels of 4 bytes need at
  // least 400 bytes, and the pitch must also be a multiple of the copy alignment.
  if (bytes_per_row % kDeviceLimits.copy_row_alignment || uint64_t{bytes_per_row} < uint64_t{width} * texel)
    return false;
  // The last row counts with its padding: 10 rows at a pitch of 512 need 5120 bytes, even if the
  // last row's texels end earlier.
  return uint64_t{bytes_per_row} * height <= buffer.size();
}

// Both copy directions share this region, so they agree on the buffer's layout. It assumes
// texture_copy_fits has already accepted the same arguments.
VkBufferImageCopy texture_copy_region(const Texture& texture, uint32_t bytes_per_row, uint32_t width,
                                      uint32_t height) {
  VkBufferImageCopy region{};
  region.bufferOffset = 0;
  // Vulkan counts the row length in texels, not bytes: a pitch of 512 with 4-byte texels gives
  // 128.
  region.bufferRowLength = bytes_per_row / texel_bytes(texture.format());
  region.bufferImageHeight = height;
  region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
  region.imageOffset = {0, 0, 0};
  region.imageExtent = {width, height, 1};
  return region;
}

}  // namespace

Encoder::Encoder(std::shared_ptr<DeviceHandles> handles) : handles_(std::move(handles)) {}

// The command buffer handle is taken out of the source, so only one of the two encoders frees it
// and puts layouts back.
Encoder::Encoder(Encoder&& other) noexcept
    : handles_(std::move(other.handles_)),
      commands_(std::exchange(other.commands_, VK_NULL_HANDLE)),
      kept_(std::move(other.kept_)),
      layouts_before_(std::move(other.layouts_before_)),
      pass_target_(std::move(other.pass_target_)),
      in_pass_(other.in_pass_),
      ok_(other.ok_) {}

Encoder::~Encoder() {
  // Submitting takes commands_ away, so a submitted or moved-from encoder stops here and the
  // layouts it recorded stand.
  if (!handles_ || !commands_) return;
  // Never submitted: the textures are still in the layouts they had before.
  for (auto& [texture, layout] : layouts_before_) texture->layout_ = layout;
  vkFreeCommandBuffers(handles_->device, handles_->command_pool, 1, &commands_);
}

// Failure sticks: each recording method tests ok_ first, and Device::submit refuses the encoder,
// so one bad command discards the whole recording. Callers may therefore check only the submit.
bool Encoder::fail() {
  ok_ = false;
  return false;
}

// Orders all earlier work before all later work and makes its writes visible, whatever the
// resource. It must be recorded outside a render pass, which is why draw has none of its own.
void Encoder::barrier() {
  VkMemoryBarrier memory{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
  memory.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  memory.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 1,
                       &memory, 0, nullptr, 0, nullptr);
}

// Remembers the layout a texture had before this recording first changed it, for the destructor to
// restore. Later changes are ignored: a texture going from undefined to transfer destination to
// shader read is restored to undefined. Call it before layout_ is overwritten.
void Encoder::note_layout_change(const std::shared_ptr<Texture>& texture) {
  for (const auto& [seen, layout] : layouts_before_)
    if (seen == texture) return;
  layouts_before_.emplace_back(texture, texture->layout_);
}

void Encoder::transition(const std::shared_ptr<Texture>& texture, VkImageLayout layout) {
  // Nothing is recorded when the layout already fits, not even a memory dependency, so the
  // commands that follow a transition still record their own barrier.
  if (texture->layout_ == layout) return;
  note_layout_change(texture);
  VkImageMemoryBarrier image{VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER};
  image.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  image.dstAccessMask = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
  // The tracked layout must be the one the image really has when this command runs. Naming it,
  // rather than undefined, is what preserves the texels across the change.
  image.oldLayout = texture->layout_;
  image.newLayout = layout;
  image.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  image.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  image.image = texture->image_;
  image.subresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
  vkCmdPipelineBarrier(commands_, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, 0, 0,
                       nullptr, 0, nullptr, 1, &image);
  // Updated while recording, before the GPU has done anything, so that the next command recorded
  // here or in a later encoder starts from the right layout.
  texture->layout_ = layout;
  keep(texture);
}

// Prepares a texture that a later render pass will read. It has to be called before
// begin_render_pass, because draw only checks the layout and cannot change it inside the pass.
bool Encoder::ready_for_sampling(const std::shared_ptr<TextureView>& view) {
  if (!ok_ || in_pass_ || !view || !(view->texture_->usage_ & texture_usage::TextureBinding)) return fail();
  transition(view->texture_, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
  return true;
}

bool Encoder::ready_for_present(const std::shared_ptr<Texture>& texture) {
  // Only a texture that wraps an image it does not own is accepted, since the present layout is
  // meant for swap chain images. An image the texture owns fails the recording.
  if (!ok_ || in_pass_ || !texture || texture->owns_image_) return fail();
  transition(texture, VK_IMAGE_LAYOUT_PRESENT_SRC_KHR);
  return true;
}

// Records one compute dispatch with the group bound as set 0. The counts are workgroups, not
// invocations, and a count equal to the limit is still allowed.
bool Encoder::dispatch(const char* label, const std::shared_ptr<ComputePipeline>& pipeline,
                       const std::shared_ptr<BindGroup>& group, uint32_t x, uint32_t y, uint32_t z) {
  const uint32_t max = kDeviceLimits.max_workgroups_per_dimension;
  if (!ok_ || in_pass_ || !pipeline || !group || x > max || y > max || z > max) return fail();
  // An empty dispatch succeeds without recording anything, but only after the arguments have
  // passed the checks above.
  if (x == 0 || y == 0 || z == 0) return true;
  // Every view in the group is treated as sampled. The transitions go first because the dispatch
  // reads the textures in the layout they have when it runs.
  for (const BindingResource& r : group->resources_)
    if (r.view) transition(r.view->texture_, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
  barrier();
  vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline->pipeline_);
  vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_COMPUTE, pipeline->pipeline_layout_, 0, 1, &group->set_,
                          0, nullptr);
  vkCmdDispatch(commands_, x, y, z);
  // The GPU uses these after this call returns, so the recording holds references that pass on to
  // the submission.
  keep(pipeline);
  keep(group);
  (void)label;
  return true;
}

// Copies a byte range between two different buffers; the same buffer on both sides is refused even
// if the ranges do not overlap. A destination with MapRead usage needs no CopyDst.
bool Encoder::copy_buffer(const std::shared_ptr<Buffer>& src, uint64_t src_offset, const std::shared_ptr<Buffer>& dst,
                          uint64_t dst_offset, uint64_t size) {
  if (!ok_ || in_pass_ || !src || !dst || src == dst || !(src->usage_ & buffer_usage::CopySrc) ||
      !(dst->usage_ & (buffer_usage::CopyDst | buffer_usage::MapRead)))
    return fail();
  // Each offset is compared first, so the subtraction cannot wrap, and size is never added to an
  // offset, which could overflow. With a 64-byte source and offset 48, only 16 bytes remain, so a
  // size of 32 fails.
  if (src_offset > src->size_ || size > src->size_ - src_offset || dst_offset > dst->size_ ||
      size > dst->size_ - dst_offset || size % 4 || src_offset % 4 || dst_offset % 4)
    return fail();
  // Vulkan does not allow a copy region of size zero, so an empty copy is a success that records
  // nothing.
  if (size == 0) return true;
  barrier();
  const VkBufferCopy region{src_offset, dst_offset, size};
  vkCmdCopyBuffer(commands_, src->buffer_, dst->buffer_, 1, &region);
  keep(src);
  keep(dst);
  return true;
}

// Reads texels back into a buffer. All checks come before the transition, so a refused copy leaves
// the tracked layout as it was.
bool Encoder::copy_texture_to_buffer(const std::shared_ptr<Texture>& texture, const std::shared_ptr<Buffer>& buffer,
                                     uint32_t bytes_per_row, uint32_t width, uint32_t height) {
  if (!ok_ || in_pass_ || !texture || !buffer || !(texture->usage_ & texture_usage::CopySrc) ||
      !(buffer->usage_ & (buffer_usage::CopyDst | buffer_usage::MapRead)) ||
      !texture_copy_fits(*texture, *buffer, bytes_per_row, width, height))
    return fail();
  transition(texture, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL);
  barrier();
  // The buffer's rows start at offset 0 and are bytes_per_row apart, so whoever reads them must
  // step by that pitch and not by the width.
  const VkBufferImageCopy region = texture_copy_region(*texture, bytes_per_row, width, height);
  vkCmdCopyImageToBuffer(commands_, texture->image_, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, buffer->buffer_, 1, &region);
  keep(texture);
  keep(buffer);
  return true;
}

// Uploads to the top-left corner of the texture. Texels outside width x height are not written by
// the copy.
bool Encoder::copy_buffer_to_texture(const std::shared_ptr<Buffer>& buffer, uint32_t bytes_per_row,
                                     const std::shared_ptr<Texture>& texture, uint32_t width, uint32_t height) {
  if (!ok_ || in_pass_ || !texture || !buffer || !(texture->usage_ & texture_usage::CopyDst) ||
      !(buffer->usage_ & buffer_usage::CopySrc) || !texture_copy_fits(*texture, *buffer, bytes_per_row, width, height))
    return fail();
  transition(texture, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL);
  barrier();
  const VkBufferImageCopy region = texture_copy_region(*texture, bytes_per_row, width, height);
  vkCmdCopyBufferToImage(commands_, buffer->buffer_, texture->image_, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1,
                         &region);
  keep(texture);
  keep(buffer);
  return true;
}

// Opens a pass on one colour target; until end_render_pass only draw is accepted, and any other
// command fails the recording. The Load case keeps the target's texels, otherwise it is cleared.
bool Encoder::begin_render_pass(const char* label, const std::shared_ptr<TextureView>& target, LoadOp load,
                                const float clear[4]) {
  if (!ok_ || in_pass_ || !target || !(target->texture_->usage_ & texture_usage::RenderAttachment)) return fail();
  Texture& texture = *target->texture_;
  const bool keep_contents = load == LoadOp::Load;
  // Loading needs the old texels, so the target is moved with its contents into the attachment
  // layout first. When clearing, the old contents do not matter and no transition is recorded.
  if (keep_contents) transition(target->texture_, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
  const VkRenderPass pass = handles_->render_pass(texture.format_, keep_contents);
  if (!pass) return fail();
  auto framebuffer = std::make_shared<PassFramebuffer>();
  framebuffer->handles = handles_;
  VkFramebufferCreateInfo info{VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO};
  info.renderPass = pass;
  info.attachmentCount = 1;
  info.pAttachments = &target->view_;
  info.width = texture.width_;
  info.height = texture.height_;
  info.layers = 1;
  if (!handles_->check(vkCreateFramebuffer(handles_->device, &info, nullptr, &framebuffer->framebuffer))) {
    // A failed create leaves no framebuffer to destroy, so the handle is reset before the
    // destructor looks at it.
    framebuffer->framebuffer = VK_NULL_HANDLE;
    return fail();
  }
  // Recorded before the pass begins, and it serves all the draws in the pass.
  barrier();
  VkClearValue clear_value{};
  // With no clear colour given, the target is cleared to transparent black. The value is ignored
  // when the pass loads.
  for (int i = 0; i < 4; ++i) clear_value.color.float32[i] = clear ? clear[i] : 0.0f;
  VkRenderPassBeginInfo begin{VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO};
  begin.renderPass = pass;
  begin.framebuffer = framebuffer->framebuffer;
  begin.renderArea = {{0, 0}, {texture.width_, texture.height_}};
  begin.clearValueCount = 1;
  begin.pClearValues = &clear_value;
  vkCmdBeginRenderPass(commands_, &begin, VK_SUBPASS_CONTENTS_INLINE);
  // The pass leaves the target as a colour attachment.
  note_layout_change(target->texture_);
  // Set after note_layout_change has saved the earlier layout; the other way round, dropping the
  // recording would restore the wrong one.
  texture.layout_ = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
  const VkViewport viewport{0, 0, static_cast<float>(texture.width_), static_cast<float>(texture.height_), 0, 1};
  const VkRect2D scissor{{0, 0}, {texture.width_, texture.height_}};
  // The pipelines leave viewport and scissor dynamic, so they must be set in each recording before
  // a draw. Both cover the whole target.
  vkCmdSetViewport(commands_, 0, 1, &viewport);
  vkCmdSetScissor(commands_, 0, 1, &scissor);
  // The framebuffer must outlive the GPU's use of it, so it is released with the recording's other
  // references and not at the end of the pass.
  keep(framebuffer);
  keep(target);
  pass_target_ = target;
  in_pass_ = true;
  (void)label;
  return true;
}

// Records one instanced draw in the open pass. The pipeline must have been made for the target's
// format, as Vulkan requires compatible render passes.
bool Encoder::draw(const std::shared_ptr<RenderPipeline>& pipeline, const std::shared_ptr<BindGroup>& group,
                   const std::shared_ptr<Buffer>& instances, uint32_t vertex_count, uint32_t instance_count) {
  if (!ok_ || !in_pass_ || !pipeline || !group || pipeline->target_ != pass_target_->texture_->format_)
    return fail();
  const bool wants_instances = pipeline->instance_attributes_ > 0;
  // The instance buffer must be given exactly when the pipeline reads instance attributes; a
  // missing one and a surplus one both fail.
  if (wants_instances != static_cast<bool>(instances)) return fail();
  if (instances) {
    // Each attribute is four floats, 16 bytes: a pipeline with 3 attributes has a stride of 48, so
    // 10 instances need a buffer of at least 480 bytes.
    const uint64_t stride = 16 * uint64_t{pipeline->instance_attributes_};
    if (!(instances->usage_ & buffer_usage::Vertex) || stride * instance_count > instances->size_) return fail();
  }
  // Textures read in the pass must have left their undefined start before it began.
  for (const BindingResource& r : group->resources_)
    if (r.view && r.view->texture_->layout_ != VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) return fail();
  vkCmdBindPipeline(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->pipeline_);
  vkCmdBindDescriptorSets(commands_, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline->pipeline_layout_, 0, 1, &group->set_,
                          0, nullptr);
  if (instances) {
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(commands_, 0, 1, &instances->buffer_, &offset);
    keep(instances);
  }
  // A draw with no vertices or instances still passes the checks and binds its state, but draws
  // nothing.
  if (vertex_count > 0 && instance_count > 0) vkCmdDraw(commands_, vertex_count, instance_count, 0, 0);
  keep(pipeline);
  keep(group);
  return true;
}

// Must be called before copies, dispatches or submit. The target stays in the attachment layout;
// sampling or presenting it needs a further transition.
bool Encoder::end_render_pass() {
  if (!ok_ || !in_pass_) return fail();
  vkCmdEndRenderPass(commands_);
  in_pass_ = false;
  pass_target_.reset();
  return true;
}

}  // namespace gpu
