// The box, box-shadow and gradient passes, over one shape batch.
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
  const char* stops;
};

KindLabels labels_of(RasterKind kind) {
  switch (kind) {
    case RasterKind::Shadow:
      return {"shadow-insts", "shadow-bind", nullptr};
    case RasterKind::Gradient:
      return {"grad-insts", "grad-bind", "grad-stops"};
    default:
      return {"box-raster-insts", "box-raster-bind", nullptr};
  }
}

}  // namespace

// A run's instance and stop buffers stay far below the device's buffer and
// binding limits however long a page's list is: a full run is followed by a
// new one of the same kind, drawn next in the same pass.
constexpr size_t kMaxRunBytes = size_t{8} << 20;

ShapeBatch::Run& ShapeBatch::run_of(RasterKind kind) {
  const bool full = !runs_.empty() && (runs_.back().records.size() >= kMaxRunBytes ||
                                       runs_.back().stops.size() * sizeof(GradientStopRecord) >= kMaxRunBytes);
  if (runs_.empty() || runs_.back().kind != kind || full) runs_.push_back(Run{kind, {}, 0, {}});
  return runs_.back();
}

bool ShapeBatch::add(const paint::DisplayItem& item) {
  if (sets_.box) {
    if (std::optional<BoxInstance> r = box_instance(item)) {
      Run& run = run_of(RasterKind::Box);
      append_record(run.records, *r);
      ++run.count;
      return true;
    }
  }
  if (sets_.shadow) {
    if (std::optional<ShadowInstance> r = shadow_instance(item)) {
      Run& run = run_of(RasterKind::Shadow);
      append_record(run.records, *r);
      ++run.count;
      return true;
    }
  }
  if (sets_.gradient) {
    const bool gradient = std::holds_alternative<paint::LinearGradient>(item) ||
                          std::holds_alternative<paint::RadialGradient>(item) ||
                          std::holds_alternative<paint::ConicGradient>(item);
    if (gradient) {
      Run& run = run_of(RasterKind::Gradient);
      std::vector<GradientStopRecord>& stops = run.stops;
      const std::optional<GradientInstance> r = gradient_instance(item, stops);
      append_record(run.records, *r);
      ++run.count;
      return true;
    }
  }
  return false;
}

bool ShapeBatch::flush(bool clear, bool pass_when_empty) {
  std::vector<Run> runs = std::move(runs_);
  runs_.clear();
  if (runs.empty() && !clear && !pass_when_empty) return false;
  Device& d = *target_.device;
  const ViewportUniform vp = viewport_uniform(target_.width, target_.height);
  const std::shared_ptr<Buffer> vp_buffer =
      d.create_buffer_init("box-raster-vp-buf", bytes_of(&vp, sizeof vp), buffer_usage::Uniform);
  std::optional<Encoder> encoder = d.create_encoder("box-raster-enc");
  const float white[4] = {1, 1, 1, 1};
  if (!vp_buffer || !encoder ||
      !encoder->begin_render_pass("box-raster-pass", target_.view, clear ? LoadOp::Clear : LoadOp::Load, white))
    return false;
  bool drew = false;
  std::shared_ptr<BindGroup> uniform_groups[2];  // box, shadow: the uniform alone
  for (const Run& run : runs) {
    const RasterPipelineSet* set = run.kind == RasterKind::Box      ? sets_.box
                                   : run.kind == RasterKind::Shadow ? sets_.shadow
                                                                    : sets_.gradient;
    const std::shared_ptr<RenderPipeline>* pipeline = set->pipeline_for(target_.format);
    if (!pipeline) return false;
    const KindLabels labels = labels_of(run.kind);
    std::shared_ptr<BindGroup> group;
    if (run.kind == RasterKind::Gradient) {
      // With no stop at all the buffer holds one zero stop: a binding is never empty.
      const GradientStopRecord none{};
      const std::span<const uint8_t> stops =
          run.stops.empty() ? bytes_of(&none, sizeof none) : bytes_of(run.stops.data(), run.stops.size() * sizeof none);
      const std::shared_ptr<Buffer> stop_buffer = d.create_buffer_init(labels.stops, stops, buffer_usage::Storage);
      if (!stop_buffer) return false;
      const BindingResource resources[] = {{0, vp_buffer}, {1, stop_buffer}};
      group = d.create_bind_group(labels.bind, set->bind_layout, resources);
    } else {
      std::shared_ptr<BindGroup>& kept = uniform_groups[run.kind == RasterKind::Shadow];
      if (!kept) {
        const BindingResource resources[] = {{0, vp_buffer}};
        kept = d.create_bind_group(labels.bind, set->bind_layout, resources);
      }
      group = kept;
    }
    const std::shared_ptr<Buffer> instances = d.create_buffer_init(labels.instances, run.records, buffer_usage::Vertex);
    if (!group || !instances || !encoder->draw(*pipeline, group, instances, 6, run.count)) return false;
    drew = drew || run.count > 0;
  }
  if (!encoder->end_render_pass() || !d.submit(std::move(*encoder))) return false;
  return drew;
}

namespace {

bool draw_one_kind(ShapeSets sets, const RasterTarget& target, std::span<const paint::DisplayItem> items, bool clear,
                   bool pass_when_empty) {
  const RasterPipelineSet* set = sets.box ? sets.box : sets.shadow ? sets.shadow : sets.gradient;
  if (!set->pipeline_for(target.format)) return false;
  ShapeBatch batch(sets, target);
  for (const paint::DisplayItem& item : items) batch.add(item);
  return batch.flush(clear, pass_when_empty);
}

}  // namespace

bool draw_boxes(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                bool clear) {
  return draw_one_kind({&set, nullptr, nullptr}, target, items, clear, true);
}

bool draw_box_shadows(const RasterPipelineSet& set, const RasterTarget& target,
                      std::span<const paint::DisplayItem> items, bool clear) {
  return draw_one_kind({nullptr, &set, nullptr}, target, items, clear, false);
}

bool draw_gradients(const RasterPipelineSet& set, const RasterTarget& target, std::span<const paint::DisplayItem> items,
                    bool clear) {
  return draw_one_kind({nullptr, nullptr, &set}, target, items, clear, false);
}

}  // namespace gpu
