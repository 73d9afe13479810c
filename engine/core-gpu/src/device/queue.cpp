// The queue: recordings begin and end here, submissions are fenced, and the
// blocking waits of map-reads poll the fences with no time-out.
#include <cstdint>
#include <utility>

#include "device/device.h"
#include "device/device_handles.h"

namespace gpu {

// One piece of work handed to the queue, owning its fence, its command buffer and references to
// everything the commands use. It may be destroyed only once the GPU has finished with it, or if
// it was never queued.
struct Device::Submission {
  std::shared_ptr<DeviceHandles> handles;
  VkFence fence = VK_NULL_HANDLE;
  VkCommandBuffer commands = VK_NULL_HANDLE;
  // Released after the destructor's body, so the command buffer is freed before the objects it
  // refers to.
  std::vector<std::shared_ptr<const void>> kept;

  Submission() = default;
  // The source's handles become null, so its destructor frees nothing.
  Submission(Submission&& other) noexcept
      : handles(std::move(other.handles)),
        fence(std::exchange(other.fence, VK_NULL_HANDLE)),
        commands(std::exchange(other.commands, VK_NULL_HANDLE)),
        kept(std::move(other.kept)) {}
  // Swapping hands the old contents to the other object, whose destructor releases them later.
  Submission& operator=(Submission&& other) noexcept {
    std::swap(handles, other.handles);
    std::swap(fence, other.fence);
    std::swap(commands, other.commands);
    std::swap(kept, other.kept);
    return *this;
  }
  ~Submission() {
    if (!handles) return;
    if (fence) vkDestroyFence(handles->device, fence, nullptr);
    if (commands) vkFreeCommandBuffers(handles->device, handles->command_pool, 1, &commands);
  }
};

Device::Device() = default;

Device::~Device() {
  // Work still running keeps using what it recorded.
  if (handles_ && handles_->device) vkDeviceWaitIdle(handles_->device);
  in_flight_.clear();
}

bool Device::lost() const { return handles_->lost; }

// Gives an encoder whose command buffer is already recording. If beginning fails, the encoder's
// destructor frees the buffer.
std::optional<Encoder> Device::create_encoder(const char* label) {
  if (lost()) return std::nullopt;
  DeviceHandles& h = *handles_;
  Encoder encoder(handles_);
  VkCommandBufferAllocateInfo alloc{VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO};
  alloc.commandPool = h.command_pool;
  alloc.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  alloc.commandBufferCount = 1;
  if (!h.check(vkAllocateCommandBuffers(h.device, &alloc, &encoder.commands_))) {
    encoder.commands_ = VK_NULL_HANDLE;
    return std::nullopt;
  }
  h.label(VK_OBJECT_TYPE_COMMAND_BUFFER, reinterpret_cast<uint64_t>(encoder.commands_), label);
  VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
  // Each recording is submitted once and then freed, never replayed.
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  if (!h.check(vkBeginCommandBuffer(encoder.commands_, &begin))) return std::nullopt;
  return encoder;
}

// Takes the encoder by value, so it is used up whatever the outcome. If it is refused here, its
// destructor frees the commands and restores the texture layouts.
bool Device::submit(Encoder encoder, VkSemaphore signal) {
  if (lost() || !encoder.ok_ || encoder.in_pass_ || !encoder.commands_) return false;
  DeviceHandles& h = *handles_;
  // What the GPU wrote becomes visible to host reads once the fence signals.
  VkMemoryBarrier to_host{VK_STRUCTURE_TYPE_MEMORY_BARRIER};
  to_host.srcAccessMask = VK_ACCESS_MEMORY_WRITE_BIT;
  to_host.dstAccessMask = VK_ACCESS_HOST_READ_BIT;
  vkCmdPipelineBarrier(encoder.commands_, VK_PIPELINE_STAGE_ALL_COMMANDS_BIT, VK_PIPELINE_STAGE_HOST_BIT, 0, 1,
                       &to_host, 0, nullptr, 0, nullptr);
  if (!h.check(vkEndCommandBuffer(encoder.commands_))) return false;
  Submission submission;
  submission.handles = handles_;
  // From here the submission owns the command buffer, and the encoder's destructor will neither
  // free it nor undo the layouts.
  submission.commands = std::exchange(encoder.commands_, VK_NULL_HANDLE);
  submission.kept = std::move(encoder.kept_);
  VkFenceCreateInfo fence_info{VK_STRUCTURE_TYPE_FENCE_CREATE_INFO};
  if (!h.check(vkCreateFence(h.device, &fence_info, nullptr, &submission.fence))) {
    submission.fence = VK_NULL_HANDLE;
    return false;
  }
  VkSubmitInfo info{VK_STRUCTURE_TYPE_SUBMIT_INFO};
  info.commandBufferCount = 1;
  info.pCommandBuffers = &submission.commands;
  if (signal) {
    info.signalSemaphoreCount = 1;
    info.pSignalSemaphores = &signal;
  }
  if (!h.check(vkQueueSubmit(h.queue, 1, &info, submission.fence))) return false;
  // Listed only after the queue accepted it, so each fence in the list will be waited on for real
  // work.
  in_flight_.push_back(std::move(submission));
  ++submissions_;
  // Finished work is released on each submit, without waiting, so the list does not grow until the
  // next map_read.
  reclaim(false);
  return true;
}

// Releases finished submissions. With wait_all it blocks on each fence in turn and leaves the list
// empty; otherwise it only asks, and those not ready are carried over in their order.
void Device::reclaim(bool wait_all) {
  DeviceHandles& h = *handles_;
  std::vector<Submission> still_running;
  for (Submission& s : in_flight_) {
    VkResult status = wait_all ? vkWaitForFences(h.device, 1, &s.fence, VK_TRUE, UINT64_MAX)
                               : vkGetFenceStatus(h.device, s.fence);
    if (status == VK_NOT_READY) {
      still_running.push_back(std::move(s));
      continue;
    }
    // A lost device never signals: its work is dropped with the submission.
    h.check(status);
  }
  // Replacing the list destroys the finished submissions, and with them their fences, command
  // buffers and references.
  in_flight_ = std::move(still_running);
}

bool Device::wait_idle() {
  if (lost()) return false;
  reclaim(true);
  // Asked again because the device can be lost during the wait.
  return !lost();
}

// Waits for everything submitted, not just the work that writes this buffer. Commands still in an
// unsubmitted encoder are not included. The span borrows the buffer's mapping without copying, so
// the buffer must outlive it.
std::optional<std::span<const uint8_t>> Device::map_read(const std::shared_ptr<Buffer>& buffer) {
  if (!buffer || !(buffer->usage_ & buffer_usage::MapRead) || !buffer->mapped_) return std::nullopt;
  ++map_reads_;
  if (!wait_idle()) return std::nullopt;
  DeviceHandles& h = *handles_;
  // Memory that is not coherent may leave old bytes in the CPU's cache. The invalidation must
  // follow the wait, or later GPU writes could be missed.
  if (!buffer->coherent_) {
    VkMappedMemoryRange range{VK_STRUCTURE_TYPE_MAPPED_MEMORY_RANGE};
    range.memory = buffer->memory_;
    range.size = VK_WHOLE_SIZE;
    if (!h.check(vkInvalidateMappedMemoryRanges(h.device, 1, &range))) return std::nullopt;
  }
  return std::span<const uint8_t>(buffer->mapped_, buffer->size_);
}

}  // namespace gpu
