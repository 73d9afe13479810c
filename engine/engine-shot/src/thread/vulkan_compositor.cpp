// The engine front end's GPU compositor on Vulkan: the blur goes to the
// compositor of engine/core-gpu with a blur pipeline made once. A compositor
// whose device was lost declines every blur from then on.
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "gpu/gpu_compositor.h"
#include "shot/gpu_compositor.h"

namespace shot {

namespace {

class VulkanGpuCompositor final : public GpuCompositor {
 public:
  explicit VulkanGpuCompositor(std::unique_ptr<gpu::GpuCompositor> compositor) : compositor_(std::move(compositor)) {}

  bool create_blur_pipeline() override {
    if (!blur_pipeline_) blur_pipeline_ = gpu::create_blur_pipeline(*compositor_);
    return blur_pipeline_.has_value();
  }
  bool blur(paint::Canvas& canvas, float radius) override {
    if (!blur_pipeline_ || !compositor_->usable()) return false;
    return compositor_->blur(*blur_pipeline_, canvas, radius);
  }
  std::string adapter_name() const override { return compositor_->adapter_name(); }
  std::string backend_name() const override { return compositor_->backend_name(); }

 private:
  std::unique_ptr<gpu::GpuCompositor> compositor_;
  std::optional<gpu::BlurPipeline> blur_pipeline_;
};

}  // namespace

std::unique_ptr<GpuCompositor> make_vulkan_compositor() {
  std::unique_ptr<gpu::GpuCompositor> compositor = gpu::GpuCompositor::create();
  if (!compositor) return nullptr;
  return std::make_unique<VulkanGpuCompositor>(std::move(compositor));
}

}  // namespace shot
