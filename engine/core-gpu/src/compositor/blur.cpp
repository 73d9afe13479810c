// The GPU blur: six box passes (horizontal, vertical, three times) between
// two pixel buffers, then one copy for the CPU, all in one submission. The
// kernel's integer divisions give the CPU blur's bytes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "compositor/compositor_state.h"

namespace gpu {

namespace {

constexpr uint64_t kBlurParamsStride = 256;  // one record per binding-offset step
constexpr int kBlurPasses = 6;

// One pass's uniform record. It is copied to the buffer byte for byte, so its field order and
// sizes must stay in step with what the kernel reads at binding 2.
struct BlurParams {
  uint32_t width;
  uint32_t height;
  int32_t radius;
  uint32_t vertical;
};
static_assert(sizeof(BlurParams) == 16);

// max(roundf(radius), 1), saturating; NaN gives 1.
int32_t blur_radius(float radius) {
  if (std::isnan(radius)) return 1;
  // A radius that rounds to 0, or a negative one, still blurs with radius 1: 0.4 gives 1, 2.5
  // gives 3.
  const float r = std::max(std::round(radius), 1.0f);
  // As a float the literal becomes 2^31, which an int32_t cannot hold, so values from there up are
  // caught before the cast.
  return r >= 2147483647.0f ? 2147483647 : static_cast<int32_t>(r);
}

// The blur's buffers and bind groups for a canvas of `bytes` bytes.
bool ready_blur_frame(CompositorState& s, const BlurPipeline& pipeline, uint64_t bytes) {
  Device& d = *s.device;
  BlurFrame& f = s.blur;
  // Handles from before the reuse calls: comparing them afterwards shows whether a buffer was
  // replaced. The readback buffer is left out because no bind group refers to it.
  const std::shared_ptr<Buffer> old_a = f.a, old_b = f.b, old_params = f.params;
  if (!reuse_or_create_buffer(d, f.a, "blur-a", bytes, buffer_usage::Storage | buffer_usage::CopySrc) ||
      !reuse_or_create_buffer(d, f.b, "blur-b", bytes, buffer_usage::Storage | buffer_usage::CopySrc) ||
      !reuse_or_create_buffer(d, f.params, "blur-params", kBlurParamsStride * kBlurPasses, buffer_usage::Uniform) ||
      !reuse_or_create_buffer(d, f.readback, "blur-readback", bytes, buffer_usage::MapRead | buffer_usage::CopyDst))
    return false;
  if (f.a == old_a && f.b == old_b && f.params == old_params && f.bound_bytes == bytes &&
      f.bound_layout == pipeline.bind_layout.get() && f.groups.size() == kBlurPasses)
    return true;
  f.groups.clear();
  f.bound_bytes = bytes;
  f.bound_layout = pipeline.bind_layout.get();
  for (int k = 0; k < kBlurPasses; ++k) {
    // Even passes read "blur-a" into "blur-b", odd ones back.
    const std::shared_ptr<Buffer>& src = k % 2 == 0 ? f.a : f.b;
    const std::shared_ptr<Buffer>& dst = k % 2 == 0 ? f.b : f.a;
    // Pass 3, for example, reads "blur-b", writes "blur-a" and takes its record at byte 768.
    const BindingResource resources[] = {{0, src, 0, bytes},
                                         {1, dst, 0, bytes},
                                         {2, f.params, k * kBlurParamsStride, sizeof(BlurParams)}};
    std::shared_ptr<BindGroup> group = d.create_bind_group("blur-bind", pipeline.bind_layout, resources);
    if (!group) {
      // An empty list fails the size test above, so the next call builds all six groups again.
      f.groups.clear();
      return false;
    }
    f.groups.push_back(std::move(group));
  }
  return true;
}

}  // namespace

bool GpuCompositor::blur(const BlurPipeline& pipeline, paint::Canvas& canvas, float radius) {
  // Nothing to blur counts as success, even on a compositor that is no longer usable.
  if (canvas.width == 0 || canvas.height == 0) return true;
  CompositorState& s = *state_;
  const DeviceLimits& limits = kDeviceLimits;
  const int32_t r = blur_radius(radius);
  const uint64_t bytes = uint64_t{canvas.width} * canvas.height * 4;
  if (!usable() || !pipeline.pipeline || r > kMaxGpuBlurRadius || canvas.pixels.size() != bytes ||
      bytes > limits.max_storage_binding_bytes || (canvas.width + 7) / 8 > limits.max_workgroups_per_dimension ||
      (canvas.height + 7) / 8 > limits.max_workgroups_per_dimension)
    return false;
  Device& d = *s.device;
  // The kept buffers are rewritten below: earlier work must be done.
  if (!d.wait_idle() || !ready_blur_frame(s, pipeline, bytes)) return false;
  BlurFrame& f = s.blur;
  if (!f.a->write(0, canvas.pixels)) return false;
  for (int k = 0; k < kBlurPasses; ++k) {
    const BlurParams params{canvas.width, canvas.height, r, static_cast<uint32_t>(k % 2)};
    // All six records exist before the one submission, so each pass needs its own slot: a single
    // slot rewritten here would show every pass the last record.
    if (!f.params->write(k * kBlurParamsStride, {reinterpret_cast<const uint8_t*>(&params), sizeof params}))
      return false;
  }
  std::optional<Encoder> encoder = d.create_encoder("blur");
  if (!encoder) return false;
  // One workgroup per 8 × 8 pixels, rounded up: a 100 × 30 canvas takes 13 × 4.
  for (int k = 0; k < kBlurPasses; ++k)
    if (!encoder->dispatch("blur-pass", pipeline.pipeline, f.groups[k], (canvas.width + 7) / 8,
                           (canvas.height + 7) / 8, 1))
      return false;
  // With an even number of passes the last one writes "blur-a"; an odd count would leave the
  // result in "blur-b".
  if (!encoder->copy_buffer(f.a, 0, f.readback, 0, bytes) || !d.submit(std::move(*encoder))) return false;
  const std::optional<std::span<const uint8_t>> mapped = d.map_read(f.readback);
  if (!mapped) return false;
  // The only write to the canvas, after everything that can fail, so a false return leaves its
  // pixels as they were.
  std::memcpy(canvas.pixels.data(), mapped->data(), bytes);
  return true;
}

bool GpuCompositor::blur_with_new_pipeline(paint::Canvas& canvas, float radius) {
  const std::optional<BlurPipeline> pipeline = create_blur_pipeline(*this);
  return pipeline && blur(*pipeline, canvas, radius);
}

}  // namespace gpu
