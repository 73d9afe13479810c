// Compositor set-up: the device, then every pipeline of the catalogue, made
// once. The blur pipeline is made on demand by its user.
#include "gpu/gpu_compositor.h"

#include <cmath>
#include <limits>

#include "compositor/compositor_state.h"
#include "paint/layers.h"

namespace gpu {

namespace {

// Building runs in one pass: create opens a device and hands it to build_pipelines, which fills
// the CompositorState with each bind group layout before the pipeline that refers to it and gives
// nullptr at the first failure, so callers get a complete compositor or none. The slot tables fix
// the binding numbers, kinds and stages of those layouts. Around that state,
// reuse_or_create_buffer carries buffers from one frame to the next, and create_blur_pipeline
// makes a layout and pipeline that the state does not hold. layer_page_position stands apart and
// turns a layer's float position and offset into a saturated page position.
constexpr BindingSlot kCompositeSlots[] = {
    {0, BindingKind::ReadOnlyStorage, shader_stage::Compute},
    {1, BindingKind::Storage, shader_stage::Compute},
    {2, BindingKind::Uniform, shader_stage::Compute},
    {3, BindingKind::Uniform, shader_stage::Compute},
};
// Both bindings are visible to the fragment stage alone, so the present vertex shader can read
// nothing from this group.
constexpr BindingSlot kPresentSlots[] = {
    {0, BindingKind::ReadOnlyStorage, shader_stage::Fragment},
    {1, BindingKind::Uniform, shader_stage::Fragment},
};
constexpr BindingSlot kBlurSlots[] = {
    {0, BindingKind::ReadOnlyStorage, shader_stage::Compute},
    {1, BindingKind::Storage, shader_stage::Compute},
    {2, BindingKind::Uniform, shader_stage::Compute},
};

// Needs s.present_layout to be set already. One pipeline is made per target format because a
// Vulkan pipeline is tied to the format of the render pass it draws in. Blending stays at the
// descriptor's default of off, so a draw replaces what the target held.
std::shared_ptr<RenderPipeline> make_present_pipeline(CompositorState& s, TextureFormat target) {
  RenderPipelineDesc desc{"present-pipeline", s.present_layout, present_vertex_shader(), present_fragment_shader(),
                          target};
  return s.device->create_render_pipeline(desc);
}

// Rounds half away from zero and saturates; NaN gives 0.
int64_t saturating_round(float v) {
  // Has to come before the range tests: NaN fails both comparisons and would reach the cast, which
  // is undefined for it.
  if (std::isnan(v)) return 0;
  const float r = std::round(v);
  // The literal is 2^63, which a float holds exactly, while the largest int64_t is not
  // representable as one. Using >= stops the first value that the cast could not take.
  if (r >= 9.2233720368547758e18f) return std::numeric_limits<int64_t>::max();
  if (r <= -9.2233720368547758e18f) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(r);
}

int64_t saturating_add(int64_t a, int64_t b) {
  int64_t out;
  // Addition overflows only when both operands have the same sign, so the sign of b tells which
  // end was passed: max + 1 stays at max, min + (-1) stays at min.
  if (__builtin_add_overflow(a, b, &out)) return b > 0 ? std::numeric_limits<int64_t>::max()
                                                       : std::numeric_limits<int64_t>::min();
  return out;
}

}  // namespace

// Rounds before adding, so the offset never passes through float precision: x = 2.5 with offset_x
// = -4 gives 3 - 4 = -1, and x = -2.5 with offset_x = 0 gives -3.
PagePosition layer_page_position(const paint::Layer& layer) {
  return {saturating_add(saturating_round(layer.x), layer.offset_x),
          saturating_add(saturating_round(layer.y), layer.offset_y)};
}

GpuCompositor::GpuCompositor() : state_(std::make_unique<CompositorState>()) {}
GpuCompositor::~GpuCompositor() = default;

std::unique_ptr<GpuCompositor> GpuCompositor::create() {
  std::shared_ptr<Device> device = Device::open();
  if (!device) return nullptr;
  // Taken before the call because the order in which arguments are evaluated is not fixed: reading
  // it there could happen after the device was moved away.
  std::string name = device->adapter_name();
  return build_pipelines(std::move(device), std::move(name), Device::kBackendName);
}

std::unique_ptr<GpuCompositor> GpuCompositor::build_pipelines(std::shared_ptr<Device> device,
                                                              std::string adapter_name, std::string backend_name) {
  if (!device) return nullptr;
  std::unique_ptr<GpuCompositor> compositor(new GpuCompositor());
  CompositorState& s = *compositor->state_;
  s.device = std::move(device);
  s.adapter_name = std::move(adapter_name);
  s.backend_name = std::move(backend_name);
  Device& d = *s.device;
  s.composite_layout = d.create_bind_group_layout("composite-binds", kCompositeSlots);
  if (!s.composite_layout) return nullptr;
  s.composite_pipeline = d.create_compute_pipeline("composite-pipeline", s.composite_layout, composite_shader());
  s.present_layout = d.create_bind_group_layout("present-binds", kPresentSlots);
  if (!s.composite_pipeline || !s.present_layout) return nullptr;
  s.present_rgba = make_present_pipeline(s, TextureFormat::Rgba8Unorm);
  s.present_bgra = make_present_pipeline(s, TextureFormat::Bgra8Unorm);
  if (!s.present_rgba || !s.present_bgra) return nullptr;
  using Builder = std::optional<RasterPipelineSet> (*)(Device&);
  // Entry i lands in s.raster[i], and raster_set indexes that array by the value of the
  // RasterKind, so this list must keep the order of the enum. A kind added without a builder still
  // compiles, but leaves a null pointer that the loop would call.
  constexpr Builder kRasterBuilders[kRasterKinds] = {
      create_box_pipelines,   create_grad_pipelines,  create_img_pipelines,    create_text_pipelines,
      create_shadow_pipelines, create_clip_pipelines, create_xform_pipelines, create_filter_pipelines,
      create_x3d_pipelines,   create_poly_pipelines};
  for (size_t i = 0; i < kRasterKinds; ++i) {
    std::optional<RasterPipelineSet> set = kRasterBuilders[i](d);
    if (!set) return nullptr;
    s.raster[i] = std::move(*set);
  }
  return compositor;
}

const std::string& GpuCompositor::adapter_name() const { return state_->adapter_name; }
const std::string& GpuCompositor::backend_name() const { return state_->backend_name; }
bool GpuCompositor::usable() const { return !state_->device->lost(); }
Device& GpuCompositor::device() const { return *state_->device; }

CompositorState& compositor_state(GpuCompositor& compositor) { return *compositor.state_; }

// Each call builds a new pair, so a caller that blurs repeatedly should hold on to the result.
std::optional<BlurPipeline> create_blur_pipeline(GpuCompositor& compositor) {
  Device& d = *compositor.state_->device;
  BlurPipeline made;
  made.bind_layout = d.create_bind_group_layout("blur-binds", kBlurSlots);
  if (!made.bind_layout) return std::nullopt;
  made.pipeline = d.create_compute_pipeline("blur-pipeline", made.bind_layout, blur_shader());
  if (!made.pipeline) return std::nullopt;
  return made;
}

// Only the size is compared on reuse, so one slot must be asked for with the same usage every
// time. A buffer that is too small is replaced and its contents are not carried over: with 1024
// bytes kept, a request for 512 returns the same buffer, while one for 2048 makes another. Bind
// groups made for the old buffer must then be remade.
std::shared_ptr<Buffer> reuse_or_create_buffer(Device& device, std::shared_ptr<Buffer>& kept, const char* label,
                                               uint64_t size, uint32_t usage) {
  if (kept && kept->size() >= size) return kept;
  // If creation gives null, the slot is null too, and the next call tries again.
  kept = device.create_buffer(label, size, usage);
  return kept;
}

}  // namespace gpu
