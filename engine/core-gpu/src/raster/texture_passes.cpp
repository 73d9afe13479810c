// The texture passes: per drawn thing (an image, an atlas of glyph
// bitmaps) a source texture uploaded through a staging buffer, or a layer
// target read where it was drawn, an instance buffer, a bind group, and one
// render pass and submission of its own, so that queue order is drawing
// order.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "raster/raster_passes.h"

namespace gpu {

namespace {

// The labels of one pass's objects.
struct PassLabels {
  const char* vp;
  const char* source;
  const char* staging;
  const char* instances;
  const char* bind;
  const char* encoder;
  const char* pass;
};

constexpr PassLabels kImageLabels{"img-vp", "img-src", "img-staging", "img-inst", "img-bind", "img-enc", "img-pass"};
constexpr PassLabels kGlyphLabels{"text-vp",   "glyph",     "text-staging", "text-inst",
                                  "text-bind", "text-enc",  "text-pass"};
constexpr PassLabels kClipLabels{"clip-vp",   "clip-layer", "clip-staging", "clip-inst",
                                 "clip-bind", "clip-enc",   "clip-pass"};
constexpr PassLabels kXformLabels{"xform-vp",   "xform-layer", "xform-staging", "xform-inst",
                                  "xform-bind", "xform-enc",   "xform-pass"};
constexpr PassLabels kFilterLabels{"filter-vp",   "filter-layer", "filter-staging", "filter-inst",
                                   "filter-bind", "filter-enc",   "filter-pass"};
constexpr PassLabels kX3dLabels{"x3d-vp", "x3d-layer", "x3d-staging", "x3d-inst", "x3d-bind", "x3d-enc", "x3d-pass"};

// The source of one drawn thing: `height` rows of `row_bytes` bytes each,
// tightly packed, making a width × height texture of `format`.
struct SourceRows {
  std::span<const uint8_t> bytes;
  uint32_t width, height, row_bytes;
  TextureFormat format;
};

// One pass call: the pipeline for the target, the call's VP buffer, and
// whether the clear of the first drawn thing is still pending.
class TexturePass {
 public:
  TexturePass(const RasterPipelineSet& set, const RasterTarget& target, const PassLabels& labels, bool clear)
      : set_(set), target_(target), labels_(labels), clear_pending_(clear) {
    const std::shared_ptr<RenderPipeline>* pipeline = set.pipeline_for(target.format);
    if (!pipeline) return;
    pipeline_ = pipeline;
    const ViewportUniform vp = viewport_uniform(target.width, target.height);
    vp_ = target.device->create_buffer_init(labels.vp, bytes_of(&vp, sizeof vp), buffer_usage::Uniform);
  }
  bool ready() const { return pipeline_ && vp_; }

  // Uploads the source, draws the records (instances in order) over it and
  // submits; false when any step failed (nothing is then drawn).
  bool draw(const SourceRows& source, std::span<const uint8_t> records, uint32_t count = 1) {
    std::optional<Encoder> encoder = target_.device->create_encoder(labels_.encoder);
    if (!encoder) return false;
    const std::shared_ptr<TextureView> view = upload(*encoder, source);
    return view && record_and_submit(std::move(*encoder), view, records, count);
  }
  // The same over a texture already on the device (a layer target).
  bool draw(const std::shared_ptr<TextureView>& source, std::span<const uint8_t> records, uint32_t count = 1) {
    std::optional<Encoder> encoder = target_.device->create_encoder(labels_.encoder);
    if (!encoder || !source || !encoder->ready_for_sampling(source)) return false;
    return record_and_submit(std::move(*encoder), source, records, count);
  }

 private:
  bool record_and_submit(Encoder encoder, const std::shared_ptr<TextureView>& view, std::span<const uint8_t> records,
                         uint32_t count) {
    Device& d = *target_.device;
    const std::shared_ptr<Buffer> instances = d.create_buffer_init(labels_.instances, records, buffer_usage::Vertex);
    if (!instances) return false;
    const BindingResource resources[] = {{0, vp_}, {1, nullptr, 0, 0, view}};
    const std::shared_ptr<BindGroup> group = d.create_bind_group(labels_.bind, set_.bind_layout, resources);
    const float white[4] = {1, 1, 1, 1};
    const LoadOp load = clear_pending_ ? LoadOp::Clear : LoadOp::Load;
    if (!group || !encoder.begin_render_pass(labels_.pass, target_.view, load, white) ||
        !encoder.draw(*pipeline_, group, instances, 6, count) || !encoder.end_render_pass() ||
        !d.submit(std::move(encoder)))
      return false;
    clear_pending_ = false;
    return true;
  }

  // Records the copy of the rows into a new source texture and readies it
  // for the pass. Rows already 256-byte aligned are staged as they are;
  // others are copied into a zero-filled buffer of padded rows.
  std::shared_ptr<TextureView> upload(Encoder& encoder, const SourceRows& s) {
    Device& d = *target_.device;
    const uint32_t pitch = (s.row_bytes + 255) & ~uint32_t{255};
    std::shared_ptr<Buffer> staging;
    if (pitch == s.row_bytes) {
      staging = d.create_buffer_init(labels_.staging, s.bytes, buffer_usage::CopySrc);
    } else {
      staged_.assign(size_t{pitch} * s.height, 0);
      for (uint32_t y = 0; y < s.height; ++y)
        std::memcpy(staged_.data() + size_t{y} * pitch, s.bytes.data() + size_t{y} * s.row_bytes, s.row_bytes);
      staging = d.create_buffer_init(labels_.staging, staged_, buffer_usage::CopySrc);
    }
    const std::shared_ptr<Texture> texture = d.create_texture(labels_.source, s.width, s.height, s.format,
                                                              texture_usage::CopyDst | texture_usage::TextureBinding);
    if (!staging || !texture) return nullptr;
    std::shared_ptr<TextureView> view = d.create_view(texture);
    if (!view || !encoder.copy_buffer_to_texture(staging, pitch, texture, s.width, s.height) ||
        !encoder.ready_for_sampling(view))
      return nullptr;
    return view;
  }

  const RasterPipelineSet& set_;
  const RasterTarget& target_;
  const PassLabels& labels_;
  const std::shared_ptr<RenderPipeline>* pipeline_ = nullptr;
  std::shared_ptr<Buffer> vp_;
  std::vector<uint8_t> staged_;  // reused between the call's drawn things
  bool clear_pending_;
};

// A layer is a premultiplied rgba8unorm target the passes may read.
bool layer_readable(const std::shared_ptr<TextureView>& layer) {
  if (!layer) return false;
  const Texture& t = *layer->texture();
  return t.format() == TextureFormat::Rgba8Unorm && (t.usage() & texture_usage::TextureBinding);
}

template <class Record>
bool draw_layer(const RasterPipelineSet& set, const RasterTarget& target, const PassLabels& labels,
                const std::shared_ptr<TextureView>& layer, const Record& record) {
  TexturePass pass(set, target, labels, false);
  if (!pass.ready() || !layer_readable(layer)) return false;
  return pass.draw(layer, bytes_of(&record, sizeof record));
}

}  // namespace

bool image_fits_device(const paint::Image& image) {
  const uint32_t side = kDeviceLimits.max_texture_side;
  return image.width <= side && image.height <= side && image.rgba.size() == size_t{image.width} * image.height * 4;
}

bool glyph_fits_device(const paint::GlyphPlacement& glyph) {
  const uint32_t side = kDeviceLimits.max_texture_side;
  return glyph.width <= side && glyph.height <= side && glyph.coverage.size() == size_t{glyph.width} * glyph.height;
}

bool draw_images(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                 bool clear) {
  TexturePass pass(set, target, kImageLabels, clear);
  if (!pass.ready()) return false;
  bool drew = false;
  for (const paint::DisplayItem& item : items) {
    const std::optional<ImageInstance> record = image_instance(item);
    if (!record) continue;
    const auto& image = std::get<paint::Image>(item);
    if (!image_fits_device(image)) continue;
    if (!pass.draw({image.rgba.bytes(), image.width, image.height, image.width * 4, TextureFormat::Rgba8Uint},
                   bytes_of(&*record, sizeof *record)))
      return drew;
    drew = true;
  }
  return drew;
}

namespace {

// Glyph bitmaps packed into atlas rows of at most this width, and atlases
// of at most the device's side: a longer batch takes several atlases.
constexpr uint32_t kAtlasRowWidth = 1024;

// The bitmaps of consecutive glyphs, packed row by row in order, and their records.
struct GlyphAtlas {
  uint32_t width = 0, height = 0;
  std::vector<std::pair<const paint::GlyphPlacement*, std::pair<uint32_t, uint32_t>>> placed;
};

// Packs glyphs from `next` on until the atlas is full; advances `next`.
GlyphAtlas pack_glyphs(std::span<const paint::GlyphPlacement> glyphs, size_t& next) {
  GlyphAtlas atlas;
  const uint32_t side = kDeviceLimits.max_texture_side;
  uint32_t x = 0, row_y = 0, row_h = 0;
  for (; next < glyphs.size(); ++next) {
    const paint::GlyphPlacement& g = glyphs[next];
    if (!glyph_instance(g) || !glyph_fits_device(g)) continue;
    if (x > 0 && x + g.width > std::max(kAtlasRowWidth, g.width)) {
      row_y += row_h;
      x = 0, row_h = 0;
    }
    if (row_y + g.height > side) break;
    atlas.placed.push_back({&g, {x, row_y}});
    x += g.width;
    row_h = std::max(row_h, g.height);
    atlas.width = std::max(atlas.width, x);
    atlas.height = std::max(atlas.height, row_y + row_h);
  }
  return atlas;
}

}  // namespace

bool draw_glyphs(const RasterPipelineSet& set, const RasterTarget& target,
                 std::span<const paint::GlyphPlacement> glyphs, bool clear) {
  TexturePass pass(set, target, kGlyphLabels, clear);
  if (!pass.ready()) return false;
  bool drew = false;
  size_t next = 0;
  while (next < glyphs.size()) {
    const GlyphAtlas atlas = pack_glyphs(glyphs, next);
    if (atlas.placed.empty()) break;
    // Rows of the atlas width; zero between the bitmaps.
    std::vector<uint8_t> texels(size_t{atlas.width} * atlas.height, 0);
    std::vector<GlyphInstance> records;
    records.reserve(atlas.placed.size());
    for (const auto& [g, at] : atlas.placed) {
      for (uint32_t row = 0; row < g->height; ++row)
        std::memcpy(texels.data() + size_t{at.second + row} * atlas.width + at.first,
                    g->coverage.data() + size_t{row} * g->width, g->width);
      records.push_back(*glyph_instance(*g, at.first, at.second));
    }
    if (!pass.draw({texels, atlas.width, atlas.height, atlas.width, TextureFormat::R8Uint},
                   bytes_of(records.data(), records.size() * sizeof(GlyphInstance)), records.size()))
      return drew;
    drew = true;
  }
  return drew;
}

bool draw_clip_layer(const RasterPipelineSet& set, const RasterTarget& target,
                     const std::shared_ptr<TextureView>& layer, const paint::Rect& rect, const paint::Radii& radius) {
  return draw_layer(set, target, kClipLabels, layer, clip_instance(rect, radius, target.width, target.height));
}

bool draw_xform_layer(const RasterPipelineSet& set, const RasterTarget& target,
                      const std::shared_ptr<TextureView>& layer, float x, float y, const std::array<float, 6>& m) {
  if (!layer) return false;
  const Texture& t = *layer->texture();
  const std::optional<XformInstance> record = xform_instance(m, t.width(), t.height(), x, y);
  if (!record) return false;
  return draw_layer(set, target, kXformLabels, layer, *record);
}

bool draw_filter_layer(const RasterPipelineSet& set, const RasterTarget& target,
                       const std::shared_ptr<TextureView>& layer, float x, float y, uint32_t op_code, float value) {
  if (!layer) return false;
  const Texture& t = *layer->texture();
  return draw_layer(set, target, kFilterLabels, layer, filter_instance(op_code, value, x, y, t.width(), t.height()));
}

bool draw_x3d_layer(const RasterPipelineSet& set, const RasterTarget& target, const std::shared_ptr<TextureView>& layer,
                    float x, float y, const std::array<float, 9>& h, const std::array<float, 9>& inverse) {
  if (!layer) return false;
  const Texture& t = *layer->texture();
  return draw_layer(set, target, kX3dLabels, layer, x3d_instance(h, inverse, t.width(), t.height(), x, y));
}

}  // namespace gpu
