/*
 * These tests check the device layer directly, using raw buffers, textures, bind groups and
 * encoders. One test changes the process environment so that no driver can be found and expects
 * creation to fail in silence. The fixture tests run on the shared validated device and check two
 * things: that bytes survive the trip from buffer to texture to canvas, and that requests past a
 * limit come back empty or false. Work follows one order: make resources, record into an encoder,
 * then move the encoder into submit.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>

#include "gpu_test_device.h"

namespace gpu {
namespace {

// Sets an environment variable for the scope and puts the old value back.
class ScopedEnvironment {
 public:
  // The old value is copied into a string before setenv runs, because setenv may invalidate the
  // pointer that getenv returned. The name is kept as a bare pointer, so it must outlive the
  // object; the callers here pass literals.
  ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // A variable that was unset before is removed again, not left as an empty string, since a reader
  // can tell the two apart.
  ~ScopedEnvironment() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// This is a plain TEST without the GPU fixture, so it also runs on a machine with no Vulkan
// device.
TEST(GpuDevice, NoDriverGivesNoCompositorAndPrintsNothing) {
  const std::filesystem::path empty = std::filesystem::temp_directory_path() / "ombrix-gpu-no-icd";
  std::filesystem::create_directories(empty);
  // Newer Vulkan loaders read VK_DRIVER_FILES and older ones VK_ICD_FILENAMES, so both point at a
  // directory where this test puts no driver manifest.
  ScopedEnvironment drivers("VK_ICD_FILENAMES", empty.string());
  ScopedEnvironment new_drivers("VK_DRIVER_FILES", empty.string());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  std::unique_ptr<GpuCompositor> compositor = GpuCompositor::create();
  // Both captures end before the first expectation, so that a failure message reaches the real
  // output.
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(compositor);
  EXPECT_EQ(out, "");
  EXPECT_EQ(err, "");
}

class GpuReadback : public GpuTest {};

// Bytes uploaded into a texture come back through the padded-row readback,
// for rows narrower than, equal to and wider than one 256-byte slot.
TEST_F(GpuReadback, UploadedBytesComeBackAtEveryRowPadding) {
  std::mt19937 random(7);
  for (uint32_t width : {1u, 64u, 65u, 300u}) {
    for (uint32_t height : {1u, 5u}) {
      // Rounds the row length up to a multiple of 256: width 64 gives 256 bytes and stays at 256,
      // width 65 gives 260 and becomes 512, width 300 gives 1200 and becomes 1280.
      const uint64_t padded = (uint64_t{width} * 4 + 255) / 256 * 256;
      std::vector<uint8_t> want(size_t{width} * height * 4);
      for (uint8_t& b : want) b = static_cast<uint8_t>(random());
      // The padding holds a fixed filler, so a copy that used the wrong row pitch would bring 0xAB
      // bytes into the result.
      std::vector<uint8_t> staged(padded * height, 0xAB);
      for (uint32_t row = 0; row < height; ++row)
        std::memcpy(staged.data() + row * padded, want.data() + size_t{row} * width * 4, size_t{width} * 4);
      auto upload = device().create_buffer_init("upload", staged, buffer_usage::CopySrc);
      auto texture = device().create_texture("readback-test", width, height, TextureFormat::Rgba8Unorm,
                                             texture_usage::CopySrc | texture_usage::CopyDst);
      ASSERT_TRUE(upload && texture);
      std::optional<Encoder> encoder = device().create_encoder("upload");
      ASSERT_TRUE(encoder);
      ASSERT_TRUE(encoder->copy_buffer_to_texture(upload, static_cast<uint32_t>(padded), texture, width, height));
      ASSERT_TRUE(device().submit(std::move(*encoder)));
      std::optional<paint::Canvas> back = read_back_texture(device(), texture, width, height);
      ASSERT_TRUE(back) << width << "x" << height;
      EXPECT_EQ(back->width, width);
      EXPECT_EQ(back->height, height);
      EXPECT_EQ(back->pixels, want) << width << "x" << height;
    }
  }
}

// The device layer refuses work beyond its limits before the driver sees it.
TEST_F(GpuReadback, WorkBeyondTheLimitsIsRefused) {
  EXPECT_FALSE(device().create_texture("wide", 2049, 1, TextureFormat::Rgba8Unorm, texture_usage::CopySrc));
  EXPECT_FALSE(device().create_texture("tall", 1, 2049, TextureFormat::Rgba8Unorm, texture_usage::CopySrc));
  EXPECT_TRUE(device().create_texture("edge", 2048, 2048, TextureFormat::Rgba8Unorm, texture_usage::CopySrc));
  EXPECT_FALSE(device().create_buffer("huge", (uint64_t{1} << 28) + 4, buffer_usage::Storage));
  // A binding of more than 128 MiB cannot be made even from a buffer that large.
  auto big = device().create_buffer("big", (uint64_t{128} << 20) + 256, buffer_usage::Storage);
  ASSERT_TRUE(big);
  const BindingSlot slots[] = {{0, BindingKind::ReadOnlyStorage, shader_stage::Compute},
                               {1, BindingKind::Storage, shader_stage::Compute},
                               {2, BindingKind::Uniform, shader_stage::Compute}};
  auto layout = device().create_bind_group_layout("limits", slots);
  auto small = device().create_buffer("small", 256, buffer_usage::Storage | buffer_usage::Uniform);
  ASSERT_TRUE(layout && small);
  // The last value is the size. With 0 the binding runs to the end of the buffer, here 256 bytes
  // over the limit; the next group binds the same buffer at exactly 128 MiB and is accepted.
  const BindingResource too_big[] = {{0, big, 0, 0}, {1, small, 0, 0}, {2, small, 0, 0}};
  EXPECT_FALSE(device().create_bind_group("limits", layout, too_big));
  const BindingResource within[] = {{0, big, 0, uint64_t{128} << 20}, {1, small, 0, 0}, {2, small, 0, 0}};
  EXPECT_TRUE(device().create_bind_group("limits", layout, within));
  // Offsets must fall on the 256-byte binding alignment.
  const BindingResource misaligned[] = {{0, big, 4, 256}, {1, small, 0, 0}, {2, small, 0, 0}};
  EXPECT_FALSE(device().create_bind_group("limits", layout, misaligned));
  // A dispatch of more than 65,535 workgroups in a dimension fails its encoder.
  std::optional<BlurPipeline> blur = create_blur_pipeline(compositor());
  ASSERT_TRUE(blur);
  const BindingResource blur_binds[] = {{0, small, 0, 0}, {1, small, 0, 0}, {2, small, 0, 16}};
  auto group = device().create_bind_group("limits", blur->bind_layout, blur_binds);
  ASSERT_TRUE(group);
  std::optional<Encoder> encoder = device().create_encoder("limits");
  ASSERT_TRUE(encoder);
  // 65536 is one past the limit. The failure stays with the encoder, so ok() and the later submit
  // report it too.
  EXPECT_FALSE(encoder->dispatch("limits", blur->pipeline, group, 65536, 1, 1));
  EXPECT_FALSE(encoder->ok());
  EXPECT_FALSE(device().submit(std::move(*encoder)));
}

}  // namespace
}  // namespace gpu
