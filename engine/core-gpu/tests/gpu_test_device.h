#pragma once
// The compositor the GPU tests share: made once per process on a device with
// the Khronos validation layer, whose messages (warnings and errors) each test
// must leave empty. Tests skip only when the machine has no Vulkan device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/device.h"
#include "gpu/gpu_compositor.h"

namespace gpu {

struct ValidatedGpu {
  std::shared_ptr<Device> device;
  std::unique_ptr<GpuCompositor> compositor;
  std::vector<std::string> messages;
  bool no_device = false;
};

inline void record_validation_message(void* context, const char* text) {
  static_cast<ValidatedGpu*>(context)->messages.emplace_back(text);
}

// Made on first use and kept until the process ends.
inline ValidatedGpu& validated_gpu() {
  static ValidatedGpu* gpu = [] {
    auto* made = new ValidatedGpu();
    if (!Device::open()) {
      made->no_device = true;
      return made;
    }
    DeviceOptions options;
    options.layers = {"VK_LAYER_KHRONOS_validation"};
    options.on_message = record_validation_message;
    options.message_context = made;
    made->device = Device::open(options);
    if (made->device)
      made->compositor = GpuCompositor::build_pipelines(made->device, made->device->adapter_name(), "Vulkan");
    return made;
  }();
  return *gpu;
}

class GpuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ValidatedGpu& gpu = validated_gpu();
    if (gpu.no_device) GTEST_SKIP() << "no Vulkan device";
    ASSERT_TRUE(gpu.device) << "a Vulkan device exists but not with VK_LAYER_KHRONOS_validation";
    ASSERT_TRUE(gpu.compositor);
    gpu.messages.clear();
  }
  void TearDown() override {
    ValidatedGpu& gpu = validated_gpu();
    if (gpu.no_device || !gpu.device) return;
    gpu.device->wait_idle();
    for (const std::string& m : gpu.messages) ADD_FAILURE() << "validation: " << m;
    gpu.messages.clear();
  }
  GpuCompositor& compositor() { return *validated_gpu().compositor; }
  Device& device() { return *validated_gpu().device; }
};

}  // namespace gpu
