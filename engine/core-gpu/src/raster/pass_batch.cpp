// The pass batch: drawn things gathered in painting order and drawn over
// their target by one render pass and one submission. Sources are uploaded
// and layers readied for sampling before the pass begins, since a copy or a
// layout change cannot be recorded inside a pass.
#include <algorithm>
#include <cstring>

#include "raster/raster_passes.h"

namespace gpu {

namespace {

template <class Record>
void append_record(std::vector<uint8_t>& bytes, const Record& r) {
  const size_t at = bytes.size();
  bytes.resize(at + sizeof r);
  std::memcpy(bytes.data() + at, &r, sizeof r);
}

struct KindLabels {
  const char* instances;
  const char* bind;
  const char* extra;  // the stop buffer of gradients, the source texture of texture kinds
};

KindLabels labels_of(RasterKind kind) {
  switch (kind) {
    case RasterKind::Shadow: return {"shadow-insts", "shadow-bind", nullptr};
    case RasterKind::Gradient: return {"grad-insts", "grad-bind", "grad-stops"};
    case RasterKind::Image: return {"img-inst", "img-bind", "img-src"};
    case RasterKind::Glyph: return {"text-inst", "text-bind", "glyph"};
    case RasterKind::Clip: return {"clip-inst", "clip-bind", nullptr};
    case RasterKind::Xform: return {"xform-inst", "xform-bind", nullptr};
    case RasterKind::Filter: return {"filter-inst", "filter-bind", nullptr};
    case RasterKind::X3d: return {"x3d-inst", "x3d-bind", nullptr};
    default: return {"box-raster-insts", "box-raster-bind", nullptr};
  }
}

// Glyph bitmaps packed into atlas rows of at most this width, and atlases
// of at most the device's side: a longer run takes several atlases.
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

// A run's instance and stop buffers stay far below the device's buffer and
// binding limits however long a page's list is: a full run is followed by a
// new one of the same kind, drawn next in the same pass.
constexpr size_t kMaxRunBytes = size_t{8} << 20;

PassBatch::Step& PassBatch::run_of(RasterKind kind) {
  const bool full = !steps_.empty() && (steps_.back().records.size() >= kMaxRunBytes ||
                                        steps_.back().stops.size() * sizeof(GradientStopRecord) >= kMaxRunBytes);
  if (steps_.empty() || steps_.back().kind != kind || steps_.back().has_source() || full)
    steps_.push_back(Step{kind});
  return steps_.back();
}

bool PassBatch::add(const paint::DisplayItem& item) {
  // A box or shadow item joins the run of its kind, or starts one.
  auto take = [&](RasterKind kind, const auto& record) {
    Step& run = run_of(kind);
    append_record(run.records, record);
    ++run.count;
    return true;
  };
  if (draws(RasterKind::Box))
    if (std::optional<BoxInstance> r = box_instance(item)) return take(RasterKind::Box, *r);
  if (draws(RasterKind::Shadow))
    if (std::optional<ShadowInstance> r = shadow_instance(item)) return take(RasterKind::Shadow, *r);
  const bool gradient = std::holds_alternative<paint::LinearGradient>(item) ||
                        std::holds_alternative<paint::RadialGradient>(item) ||
                        std::holds_alternative<paint::ConicGradient>(item);
  if (gradient && draws(RasterKind::Gradient)) {
    // The record indexes the stops it appends to this run's own list.
    Step& run = run_of(RasterKind::Gradient);
    append_record(run.records, *gradient_instance(item, run.stops));
    ++run.count;
    return true;
  }
  return false;
}

bool PassBatch::add_image(const paint::DisplayItem& item) {
  if (!draws(RasterKind::Image)) return false;
  const std::optional<ImageInstance> record = image_instance(item);
  if (!record) return false;
  const auto& image = std::get<paint::Image>(item);
  if (!image_fits_device(image)) return false;
  Step step{RasterKind::Image};
  append_record(step.records, *record);
  step.count = 1;
  step.rows = image.rgba.bytes();
  step.width = image.width, step.height = image.height, step.row_bytes = image.width * 4;
  step.format = TextureFormat::Rgba8Uint;
  steps_.push_back(std::move(step));
  return true;
}

bool PassBatch::add_glyphs(std::span<const paint::GlyphPlacement> glyphs) {
  if (!draws(RasterKind::Glyph)) return false;
  bool took = false;
  size_t next = 0;
  while (next < glyphs.size()) {
    const GlyphAtlas atlas = pack_glyphs(glyphs, next);
    if (atlas.placed.empty()) break;
    Step step{RasterKind::Glyph};
    // Rows of the atlas width; zero between the bitmaps.
    step.texels.assign(size_t{atlas.width} * atlas.height, 0);
    step.records.reserve(atlas.placed.size() * sizeof(GlyphInstance));
    for (const auto& [g, at] : atlas.placed) {
      for (uint32_t row = 0; row < g->height; ++row)
        std::memcpy(step.texels.data() + size_t{at.second + row} * atlas.width + at.first,
                    g->coverage.data() + size_t{row} * g->width, g->width);
      append_record(step.records, *glyph_instance(*g, at.first, at.second));
      ++step.count;
    }
    step.width = atlas.width, step.height = atlas.height, step.row_bytes = atlas.width;
    step.format = TextureFormat::R8Uint;
    steps_.push_back(std::move(step));
    took = true;
  }
  return took;
}

bool PassBatch::add_layer(RasterKind kind, const std::shared_ptr<TextureView>& layer,
                          std::span<const uint8_t> record) {
  // A layer is a premultiplied rgba8unorm target the passes may read.
  if (!draws(kind) || !layer || layer->texture()->format() != TextureFormat::Rgba8Unorm ||
      !(layer->texture()->usage() & texture_usage::TextureBinding))
    return false;
  Step step{kind};
  step.records.assign(record.begin(), record.end());
  step.count = 1;
  step.layer = layer;
  steps_.push_back(std::move(step));
  return true;
}

// Records the copy of the rows into a new source texture and readies it
// for sampling. Rows already 256-byte aligned are staged as they are;
// others are copied into a zero-filled buffer of padded rows.
std::shared_ptr<TextureView> PassBatch::upload(Encoder& encoder, const Step& step) {
  Device& d = *target_.device;
  const KindLabels labels = labels_of(step.kind);
  const std::span<const uint8_t> rows = step.texels.empty() ? step.rows : std::span<const uint8_t>(step.texels);
  const uint32_t pitch = (step.row_bytes + 255) & ~uint32_t{255};
  std::shared_ptr<Buffer> staging;
  if (pitch == step.row_bytes) {
    staging = d.create_buffer_init("pass-staging", rows, buffer_usage::CopySrc);
  } else {
    staged_.assign(size_t{pitch} * step.height, 0);
    for (uint32_t y = 0; y < step.height; ++y)
      std::memcpy(staged_.data() + size_t{y} * pitch, rows.data() + size_t{y} * step.row_bytes, step.row_bytes);
    staging = d.create_buffer_init("pass-staging", staged_, buffer_usage::CopySrc);
  }
  const std::shared_ptr<Texture> texture = d.create_texture(labels.extra, step.width, step.height, step.format,
                                                            texture_usage::CopyDst | texture_usage::TextureBinding);
  if (!staging || !texture) return nullptr;
  std::shared_ptr<TextureView> view = d.create_view(texture);
  if (!view || !encoder.copy_buffer_to_texture(staging, pitch, texture, step.width, step.height) ||
      !encoder.ready_for_sampling(view))
    return nullptr;
  return view;
}

bool PassBatch::flush(bool clear, bool pass_when_empty) {
  std::vector<Step> steps = std::move(steps_);
  steps_.clear();
  clear = clear || clear_pending_;
  if (steps.empty() && !clear && !pass_when_empty) return false;
  Device& d = *target_.device;
  const ViewportUniform vp = viewport_uniform(target_.width, target_.height);
  const std::shared_ptr<Buffer> vp_buffer =
      d.create_buffer_init("pass-vp-buf", bytes_of(&vp, sizeof vp), buffer_usage::Uniform);
  std::optional<Encoder> encoder = d.create_encoder("pass-enc");
  if (!vp_buffer || !encoder) return false;
  // Sources first: nothing may be copied or change layout inside the pass.
  std::vector<std::shared_ptr<TextureView>> sources(steps.size());
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    if (step.layer) {
      if (!encoder->ready_for_sampling(step.layer)) return false;
      sources[i] = step.layer;
    } else if (step.has_source()) {
      sources[i] = upload(*encoder, step);
      if (!sources[i]) return false;
    }
  }
  if (!encoder->begin_render_pass("pass", target_.view, clear ? LoadOp::Clear : LoadOp::Load, clear_colour_.data()))
    return false;
  clear_pending_ = false;
  bool drew = false;
  std::shared_ptr<BindGroup> uniform_groups[2];  // box, shadow: the uniform alone
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    const RasterPipelineSet* set = sets_[static_cast<size_t>(step.kind)];
    const std::shared_ptr<RenderPipeline>* pipeline = set ? set->pipeline_for(target_.format) : nullptr;
    if (!pipeline) return false;
    const KindLabels labels = labels_of(step.kind);
    std::shared_ptr<BindGroup> group;
    if (sources[i]) {
      const BindingResource resources[] = {{0, vp_buffer}, {1, nullptr, 0, 0, sources[i]}};
      group = d.create_bind_group(labels.bind, set->bind_layout, resources);
    } else if (step.kind == RasterKind::Gradient) {
      // With no stop at all the buffer holds one zero stop: a binding is never empty.
      const GradientStopRecord none{};
      const std::span<const uint8_t> stops = step.stops.empty()
                                                 ? bytes_of(&none, sizeof none)
                                                 : bytes_of(step.stops.data(), step.stops.size() * sizeof none);
      const std::shared_ptr<Buffer> stop_buffer = d.create_buffer_init(labels.extra, stops, buffer_usage::Storage);
      if (!stop_buffer) return false;
      const BindingResource resources[] = {{0, vp_buffer}, {1, stop_buffer}};
      group = d.create_bind_group(labels.bind, set->bind_layout, resources);
    } else {
      std::shared_ptr<BindGroup>& kept = uniform_groups[step.kind == RasterKind::Shadow];
      if (!kept) {
        const BindingResource resources[] = {{0, vp_buffer}};
        kept = d.create_bind_group(labels.bind, set->bind_layout, resources);
      }
      group = kept;
    }
    const std::shared_ptr<Buffer> instances = d.create_buffer_init(labels.instances, step.records, buffer_usage::Vertex);
    if (!group || !instances || !encoder->draw(*pipeline, group, instances, 6, step.count)) return false;
    drew = drew || step.count > 0;
  }
  if (!encoder->end_render_pass() || !d.submit(std::move(*encoder))) return false;
  return drew;
}

}  // namespace gpu
