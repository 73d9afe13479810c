#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <random>
#include <string>
#include <thread>

#include "shot/gpu_compositor.h"
#include "shot/gpu_filters.h"

namespace shot {
namespace {

paint::Canvas noisy_canvas(uint32_t w, uint32_t h) {
  std::mt19937 random(5);
  paint::Canvas c = paint::Canvas::new_transparent(w, h);
  for (uint8_t& b : c.pixels) b = static_cast<uint8_t>(random());
  return c;
}

// With the default maker, large blurs of an engine thread run on the Vulkan
// compositor (under the validation layer, which must stay silent) and give
// the CPU blur's bytes.
TEST(VulkanCompositor, LargeBlursRunOnTheGpuWithTheCpuBytes) {
  setenv("VK_INSTANCE_LAYERS", "VK_LAYER_KHRONOS_validation", 1);
  unsetenv("OMBRIX_NO_GPU");
  testing::internal::CaptureStdout();
  bool enabled = false;
  std::optional<std::string> adapter;
  paint::Canvas gpu = noisy_canvas(1000, 600), cpu = gpu;
  std::thread([&] {
    enabled = enable_gpu_filters();
    adapter = gpu_adapter_info();
    if (enabled) gpu.blur(6.0f);
    paint::set_gpu_blur_hook(nullptr);
  }).join();
  const std::string logged = testing::internal::GetCapturedStdout();
  unsetenv("VK_INSTANCE_LAYERS");
  if (!enabled && !make_vulkan_compositor()) GTEST_SKIP() << "no Vulkan device";
  ASSERT_TRUE(enabled);
  ASSERT_TRUE(adapter);
  EXPECT_TRUE(adapter->ends_with(" (Vulkan)")) << *adapter;
  cpu.blur(6.0f);
  EXPECT_EQ(gpu.pixels, cpu.pixels);
  EXPECT_EQ(logged, "");
}

TEST(VulkanCompositor, NoGpuSwitchKeepsBlursOnTheCpu) {
  setenv("OMBRIX_NO_GPU", "1", 1);
  bool enabled = true, installed = true;
  std::thread([&] {
    enabled = enable_gpu_filters();
    installed = install_gpu_blur_hook();
    EXPECT_EQ(paint::gpu_blur_hook(), nullptr);
  }).join();
  unsetenv("OMBRIX_NO_GPU");
  EXPECT_FALSE(enabled);
  EXPECT_FALSE(installed);
}

// The lazily installed hook opens no device until a blur is large enough,
// then blurs on the GPU with the CPU's bytes.
TEST(VulkanCompositor, LazyHookOpensTheDeviceOnTheFirstLargeBlur) {
  unsetenv("OMBRIX_NO_GPU");
  paint::Canvas small = noisy_canvas(100, 50), small_cpu = small;
  paint::Canvas large = noisy_canvas(800, 700), large_cpu = large;
  bool installed = false;
  std::optional<std::string> before, after;
  std::thread([&] {
    installed = install_gpu_blur_hook();
    small.blur(3.0f);
    before = gpu_adapter_info();
    large.blur(3.0f);
    after = gpu_adapter_info();
    paint::set_gpu_blur_hook(nullptr);
  }).join();
  ASSERT_TRUE(installed);
  EXPECT_FALSE(before);
  small_cpu.blur(3.0f);
  large_cpu.blur(3.0f);
  EXPECT_EQ(small.pixels, small_cpu.pixels);
  EXPECT_EQ(large.pixels, large_cpu.pixels);
  if (!after && !make_vulkan_compositor()) GTEST_SKIP() << "no Vulkan device";
  EXPECT_TRUE(after);
}

}  // namespace
}  // namespace shot
