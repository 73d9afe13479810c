// Layer compositing on the GPU: every drawable layer is blended over a white
// page by one compute pass of the integer kernel, and the page is drawn into
// a render target by one full-target triangle.
#include <cmath>
#include <cstring>

#include "compositor/compositor_state.h"
#include "paint/layers.h"

namespace gpu {

namespace {

constexpr uint64_t kLayerParamsStride = 256;  // one record per binding-offset step

// One layer's uniform record, copied byte for byte, so it must match the kernel's layout. The
// offset counts pixels, not bytes, and the two pads bring the record to 32 bytes.
struct LayerParams {
  uint32_t offset;
  uint32_t width;
  uint32_t height;
  uint32_t opacity_q;
  int32_t dst_x;
  int32_t dst_y;
  uint32_t pad0;
  uint32_t pad1;
};
static_assert(sizeof(LayerParams) == 32);

struct PageParams {
  uint32_t width, height, pad0, pad1;
};
static_assert(sizeof(PageParams) == 16);

// One layer's pass: its record and where its pixels go in "layers".
struct LayerPass {
  const paint::Canvas* raster;
  LayerParams params;
  // When false, dst_x and dst_y stay 0 and mean nothing: the pass must not be dispatched.
  bool overlaps_page;
};

// The 16.16 opacity of the CPU compositor: clamped to [0, 1], NaN as 0.
uint32_t quantised_opacity(float opacity) {
  // Written as a negated comparison because NaN fails every comparison and so lands on 0 with the
  // negatives.
  const float o = !(opacity > 0) ? 0.0f : std::min(opacity, 1.0f);
  // 0.5 gives 32768 and 1 gives 65536, one more than 16 bits hold.
  return static_cast<uint32_t>(std::floor(o * 65536.0f + 0.5f));
}

// Groups of 8 pixels, rounded up: 17 pixels take 3.
uint32_t workgroups_for(uint32_t pixels) { return (pixels + 7) / 8; }

// The layers' passes in stack order, or none when the page or a layer is
// beyond the device limits or a raster's pixels do not match its size.
std::optional<std::vector<LayerPass>> plan_layer_passes(const LayerStack& stack, uint64_t& layer_bytes) {
  const DeviceLimits& limits = kDeviceLimits;
  std::vector<LayerPass> passes;
  layer_bytes = 0;
  for (const paint::Layer& layer : stack.layers) {
    // Skipped layers get no record, so an index into the passes is not an index into the stack.
    if (!layer.canvas || layer.canvas->width == 0 || layer.canvas->height == 0) continue;
    const paint::Canvas& raster = *layer.canvas;
    const uint64_t bytes = uint64_t{raster.width} * raster.height * 4;
    // One mismatched raster gives up the whole stack, where an empty one is merely passed over.
    if (raster.pixels.size() != bytes) return std::nullopt;
    if (workgroups_for(raster.width) > limits.max_workgroups_per_dimension ||
        workgroups_for(raster.height) > limits.max_workgroups_per_dimension)
      return std::nullopt;
    // layer_bytes never exceeds the limit, so the subtraction cannot wrap, and the sum of all
    // rasters stays within one storage binding.
    if (bytes > limits.max_storage_binding_bytes - layer_bytes) return std::nullopt;
    LayerPass pass{&raster, {}, false};
    // After a first layer of 10 × 10 pixels (400 bytes) the second starts at offset 100.
    pass.params.offset = static_cast<uint32_t>(layer_bytes / 4);
    pass.params.width = raster.width;
    pass.params.height = raster.height;
    pass.params.opacity_q = quantised_opacity(layer.opacity);
    // The page position is worked out in 64 bits: a layer that misses the
    // page gets no pass, so the kernel's 32-bit position never wraps onto it.
    const PagePosition at = layer_page_position(layer);
    // The bounds are strict: a raster 100 wide at x = -100 misses the page, at x = -99 its last
    // column shows.
    pass.overlaps_page = at.x < int64_t{stack.page_width} && at.y < int64_t{stack.page_height} &&
                         at.x > -int64_t{raster.width} && at.y > -int64_t{raster.height};
    if (pass.overlaps_page) {
      pass.params.dst_x = static_cast<int32_t>(at.x);
      pass.params.dst_y = static_cast<int32_t>(at.y);
    }
    // Layers off the page take up room too, so moving one on or off the page changes neither the
    // offsets nor the total, and the kept bind groups still fit.
    layer_bytes += bytes;
    passes.push_back(pass);
  }
  // Only a stack without any non-empty raster ends here. If all its rasters merely miss the page,
  // the page is still made, plain white.
  if (passes.empty()) return std::nullopt;
  return passes;
}

// Makes the group on first use and keeps it in the frame. composite_layers must have run before:
// it sets bound_page_bytes and drops the group when the buffers or sizes it was made for change.
std::shared_ptr<BindGroup> present_bind_group(CompositorState& s, const PageBuffer& page) {
  CompositeFrame& f = s.frame;
  if (!f.present_group) {
    const BindingResource resources[] = {{0, page.page, 0, f.bound_page_bytes}, {1, page.page_params, 0, 0}};
    f.present_group = s.device->create_bind_group("present-bind", s.present_layout, resources);
  }
  return f.present_group;
}

// Records the present pass of the page into the target view.
bool record_present(CompositorState& s, Encoder& encoder, const PageBuffer& page,
                    const std::shared_ptr<TextureView>& target, const std::shared_ptr<RenderPipeline>& pipeline) {
  const std::shared_ptr<BindGroup> group = present_bind_group(s, page);
  const float clear[4] = {0, 0, 0, 0};
  // The chain stops at the first failure. Callers then drop the encoder unsubmitted, so a
  // half-recorded pass never runs.
  return group && encoder.begin_render_pass("present-pass", target, LoadOp::Clear, clear) &&
         encoder.draw(pipeline, group, nullptr, 3, 1) && encoder.end_render_pass();
}

}  // namespace

// Writes the buffers at once but only records the dispatches; the page holds the result after the
// caller submits the encoder. Submit before calling again, since the next call overwrites the same
// buffers.
std::optional<PageBuffer> composite_layers(CompositorState& s, Encoder& encoder, const LayerStack& stack) {
  if (stack.page_width == 0 || stack.page_height == 0) return std::nullopt;
  const DeviceLimits& limits = kDeviceLimits;
  const uint64_t page_bytes = uint64_t{stack.page_width} * stack.page_height * 4;
  if (page_bytes > limits.max_storage_binding_bytes) return std::nullopt;
  uint64_t layer_bytes = 0;
  std::optional<std::vector<LayerPass>> passes = plan_layer_passes(stack, layer_bytes);
  if (!passes) return std::nullopt;

  // The kept buffers are rewritten below: the previous frame must be done.
  Device& d = *s.device;
  if (!d.wait_idle()) return std::nullopt;
  CompositeFrame& f = s.frame;
  const std::shared_ptr<Buffer> old_page = f.page, old_layers = f.layers, old_params = f.layer_params;
  const uint64_t params_bytes = kLayerParamsStride * passes->size();
  if (!reuse_or_create_buffer(d, f.page, "page", page_bytes, buffer_usage::Storage | buffer_usage::CopySrc) ||
      !reuse_or_create_buffer(d, f.layers, "layers", layer_bytes, buffer_usage::Storage) ||
      !reuse_or_create_buffer(d, f.page_params, "page-params", sizeof(PageParams),
                              buffer_usage::Uniform | buffer_usage::CopySrc) ||
      !reuse_or_create_buffer(d, f.layer_params, "layer-params", params_bytes, buffer_usage::Uniform))
    return std::nullopt;
  // The groups name these buffers and byte ranges, so a change in any of them drops them all. The
  // layer count needs no test: one 20 × 10 raster and two of 10 × 10 both take 800 bytes, and
  // group i depends only on the shared ranges and on record slot i.
  if (f.page != old_page || f.layers != old_layers || f.layer_params != old_params ||
      f.bound_page_bytes != page_bytes || f.bound_layer_bytes != layer_bytes) {
    f.layer_groups.clear();
    f.present_group.reset();
    f.bound_page_bytes = page_bytes;
    f.bound_layer_bytes = layer_bytes;
  }

  // The page starts opaque white; the layers' pixels go in stack order.
  const PageParams page_params{stack.page_width, stack.page_height, 0, 0};
  // 0xFF in all four bytes of a pixel is white with full alpha.
  if (!f.page->fill(0, page_bytes, 0xFF) ||
      !f.page_params->write(0, {reinterpret_cast<const uint8_t*>(&page_params), sizeof page_params}))
    return std::nullopt;
  for (size_t i = 0; i < passes->size(); ++i) {
    const LayerPass& pass = (*passes)[i];
    // The offset goes from pixels back to bytes here.
    if (!f.layers->write(uint64_t{pass.params.offset} * 4, pass.raster->pixels) ||
        !f.layer_params->write(i * kLayerParamsStride,
                               {reinterpret_cast<const uint8_t*>(&pass.params), sizeof pass.params}))
      return std::nullopt;
  }

  // Dispatches are recorded back to front, as each layer blends over what the earlier ones left in
  // the page buffer; another order would change the picture.
  for (size_t i = 0; i < passes->size(); ++i) {
    const LayerPass& pass = (*passes)[i];
    if (!pass.overlaps_page) continue;
    // Groups are indexed by pass. A layer off the page leaves a null entry, filled when a later
    // frame brings it onto the page.
    if (f.layer_groups.size() <= i) f.layer_groups.resize(i + 1);
    std::shared_ptr<BindGroup>& group = f.layer_groups[i];
    if (!group) {
      const BindingResource resources[] = {{0, f.layers, 0, layer_bytes},
                                           {1, f.page, 0, page_bytes},
                                           {2, f.layer_params, i * kLayerParamsStride, sizeof(LayerParams)},
                                           {3, f.page_params, 0, 0}};
      group = d.create_bind_group("composite-bind", s.composite_layout, resources);
    }
    // The dispatch is sized by the layer's raster, not by the page: a 50 × 20 layer takes 7 × 3
    // workgroups.
    if (!group || !encoder.dispatch("blend", s.composite_pipeline, group, workgroups_for(pass.params.width),
                                    workgroups_for(pass.params.height), 1))
      return std::nullopt;
  }
  return PageBuffer{f.page, f.page_params, stack.page_width, stack.page_height};
}

bool GpuCompositor::draw_layers(const LayerStack& stack, const std::shared_ptr<TextureView>& target,
                                TextureFormat format) {
  CompositorState& s = *state_;
  // A pipeline draws to one target format, so a caller naming another than the texture's is turned
  // away before anything is recorded.
  if (!usable() || !target || target->texture()->format() != format) return false;
  std::shared_ptr<RenderPipeline> pipeline;
  if (format == TextureFormat::Rgba8Unorm) pipeline = s.present_rgba;
  else if (format == TextureFormat::Bgra8Unorm) pipeline = s.present_bgra;
  else return false;
  std::optional<Encoder> encoder = s.device->create_encoder("present");
  if (!encoder) return false;
  const std::optional<PageBuffer> page = composite_layers(s, *encoder, stack);
  // Returning here discards the encoder, which is why a false result means nothing was submitted.
  if (!page || !record_present(s, *encoder, *page, target, pipeline)) return false;
  // There is no wait for the GPU; the next composite_layers waits before it touches the buffers.
  return s.device->submit(std::move(*encoder));
}

std::optional<paint::Canvas> GpuCompositor::composite(const LayerStack& stack) {
  CompositorState& s = *state_;
  const DeviceLimits& limits = kDeviceLimits;
  if (!usable() || stack.page_width == 0 || stack.page_height == 0 || stack.page_width > limits.max_texture_side ||
      stack.page_height > limits.max_texture_side)
    return std::nullopt;
  Device& d = *s.device;
  std::optional<Encoder> encoder = d.create_encoder("present");
  if (!encoder) return std::nullopt;
  const std::optional<PageBuffer> page = composite_layers(s, *encoder, stack);
  if (!page) return std::nullopt;
  CompositeFrame& f = s.frame;
  // The target is kept from call to call and remade only when the page size changes.
  if (!f.target || f.target->width() != stack.page_width || f.target->height() != stack.page_height) {
    f.target_view.reset();
    f.target = d.create_texture("composite-target", stack.page_width, stack.page_height, TextureFormat::Rgba8Unorm,
                                texture_usage::RenderAttachment | texture_usage::CopySrc);
    if (!f.target) return std::nullopt;
    f.target_view = d.create_view(f.target);
    if (!f.target_view) return std::nullopt;
  }
  // Rows in the readback buffer may be longer than width × 4 bytes, so the buffer is sized by the
  // padded row and the padding is taken out at the end.
  const uint64_t padded_row = padded_row_bytes(stack.page_width);
  const std::shared_ptr<Buffer> readback = reuse_or_create_buffer(
      d, f.readback, "tex-readback", padded_row * stack.page_height, buffer_usage::MapRead | buffer_usage::CopyDst);
  // The copy is recorded after the present pass in the same encoder, so it reads the finished page
  // and one submission covers compositing, drawing and copying.
  if (!readback || !record_present(s, *encoder, *page, f.target_view, s.present_rgba) ||
      !encoder->copy_texture_to_buffer(f.target, readback, static_cast<uint32_t>(padded_row), stack.page_width,
                                       stack.page_height) ||
      !d.submit(std::move(*encoder)))
    return std::nullopt;
  const std::optional<std::span<const uint8_t>> mapped = d.map_read(readback);
  if (!mapped) return std::nullopt;
  return unpad_rows(*mapped, padded_row, stack.page_width, stack.page_height);
}

}  // namespace gpu
