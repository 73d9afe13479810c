// The image pass: per image a source texture of its RGBA bytes, uploaded
// through a staging buffer, and one render pass drawing its destination span.
#include <cstring>

#include "raster/raster_passes.h"

namespace gpu {

namespace {

// Draws image items one by one, each with its own source texture, encoder and submission. The
// upload is recorded in the same encoder ahead of the render pass, so the texels are in place when
// the pass samples them. Copy rows are rounded up to 256 bytes: a width of 100 needs 400 and gets
// 512, while a width of 64 stays at 256.
uint32_t padded_rgba_row(uint32_t width) { return (width * 4 + 255) & ~uint32_t{255}; }

// Records the upload of the image's rows into a new "img-src" texture and
// readies it for the pass; none on failure.
std::shared_ptr<TextureView> upload_image(Device& d, Encoder& encoder, const paint::Image& image) {
  const uint32_t row = padded_rgba_row(image.width);
  const std::span<const uint8_t> bytes = image.rgba.bytes();
  std::vector<uint8_t> staged(size_t{row} * image.height);
  const size_t tight = size_t{image.width} * 4;
  // Source rows are tight and staged rows padded: at width 100, row 1 is read from byte 400 and
  // written at byte 512. The reads stay in bounds because draw_images first checks the byte count
  // with image_fits_device.
  for (uint32_t y = 0; y < image.height; ++y)
    std::memcpy(staged.data() + size_t{y} * row, bytes.data() + y * tight, tight);
  const std::shared_ptr<Buffer> staging = d.create_buffer_init("img-staging", staged, buffer_usage::CopySrc);
  const std::shared_ptr<Texture> texture =
      d.create_texture("img-src", image.width, image.height, TextureFormat::Rgba8Uint,
                       texture_usage::CopyDst | texture_usage::TextureBinding);
  if (!staging || !texture) return nullptr;
  std::shared_ptr<TextureView> view = d.create_view(texture);
  // The copy must be recorded before the texture is readied for sampling, and both before the
  // render pass begins.
  if (!view || !encoder.copy_buffer_to_texture(staging, row, texture, image.width, image.height) ||
      !encoder.ready_for_sampling(view))
    return nullptr;
  return view;
}

}  // namespace

bool image_fits_device(const paint::Image& image) {
  const uint32_t side = kDeviceLimits.max_texture_side;
  // The byte count must match exactly: a 2 by 3 image needs 24 bytes. Widening to size_t keeps the
  // product from wrapping at 32 bits.
  return image.width <= side && image.height <= side && image.rgba.size() == size_t{image.width} * image.height * 4;
}

bool draw_images(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                 bool clear) {
  const std::shared_ptr<RenderPipeline>* pipeline = set.pipeline_for(target.format);
  if (!pipeline) return false;
  Device& d = *target.device;
  const ViewportUniform vp = viewport_uniform(target.width, target.height);
  const std::shared_ptr<Buffer> vp_buffer =
      d.create_buffer_init("img-vp", {reinterpret_cast<const uint8_t*>(&vp), sizeof vp}, buffer_usage::Uniform);
  if (!vp_buffer) return false;
  bool drew = false;
  for (const paint::DisplayItem& item : items) {
    const std::optional<ImageInstance> record = image_instance(item);
    // A skipped item leaves drew unchanged, so it does not use up the clear.
    if (!record || !image_fits_device(std::get<paint::Image>(item))) continue;
    std::optional<Encoder> encoder = d.create_encoder("img-enc");
    // A failure stops the loop but does not undo images already submitted: the result is true if
    // at least one was drawn.
    if (!encoder) return drew;
    const std::shared_ptr<TextureView> view = upload_image(d, *encoder, std::get<paint::Image>(item));
    const std::shared_ptr<Buffer> instances = d.create_buffer_init(
        "img-inst", {reinterpret_cast<const uint8_t*>(&*record), sizeof *record}, buffer_usage::Vertex);
    if (!view || !instances) return drew;
    const BindingResource resources[] = {{0, vp_buffer}, {1, nullptr, 0, 0, view}};
    const std::shared_ptr<BindGroup> group = d.create_bind_group("img-bind", set.bind_layout, resources);
    const float white[4] = {1, 1, 1, 1};
    // Only the first image actually drawn clears, to white; later ones load what is there. If no
    // image is drawn, the target is not cleared.
    const LoadOp load = clear && !drew ? LoadOp::Clear : LoadOp::Load;
    if (!group || !encoder->begin_render_pass("img-pass", target.view, load, white) ||
        !encoder->draw(*pipeline, group, instances, 6, 1) || !encoder->end_render_pass() ||
        !d.submit(std::move(*encoder)))
      return drew;
    drew = true;
  }
  return drew;
}

}  // namespace gpu
