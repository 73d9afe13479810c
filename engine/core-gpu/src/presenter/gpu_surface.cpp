// The surface presenter: frames acquired through the frame source, drawn by
// the compositor's passes and presented. An outdated or lost surface is
// configured again with the stored configuration and asked once more.
#include "gpu/gpu_surface.h"

#include <algorithm>
#include <optional>

#include "compositor/compositor_state.h"
#include "device/frame_source.h"
#include "gpu/display_list_raster.h"
#include "gpu/gpu_compositor.h"
#include "raster/raster_passes.h"
#include "raster/wrapper_routes.h"

namespace gpu {

// Opens a device on an Xlib window and shows one drawn frame per present call. The factories
// settle the format and first configuration, then keep device, source and compositor together in
// one state. Each present call acquires a frame, draws into its view and hands it to the source's
// present even when the drawing failed. A false result means that nothing was drawn, an error that
// no frame could be had. Resizing rewrites the stored size and the configured flag, which the next
// acquire reads.
struct GpuSurface::State {
  std::shared_ptr<Device> device;
  std::unique_ptr<FrameSource> source;
  std::unique_ptr<GpuCompositor> compositor;
  SurfaceConfig config;
  bool configured = false;
};

namespace {

bool within_surface_side(uint32_t width, uint32_t height) {
  return width > 0 && height > 0 && width <= kMaxSurfaceSide && height <= kMaxSurfaceSide;
}

// The error texts of a present operation: the surface gave no frame after
// reconfiguring (A), or the request was refused (B).
struct AcquireTexts {
  const char* reacquire;
  const char* validation;
};
constexpr AcquireTexts kListTexts{"surface: could not reacquire", "surface: validation error"};
constexpr AcquireTexts kLayerTexts{"surface: could not reacquire after reconfigure",
                                   "surface: validation error acquiring frame"};

// The status alone is not enough: a frame counts only when it also carries a texture. Suboptimal
// is accepted like Frame and does not cause a reconfigure.
bool usable(const AcquiredFrame& f) {
  return (f.status == FrameStatus::Frame || f.status == FrameStatus::Suboptimal) && f.texture;
}

// An acquired frame and the view the passes draw into.
struct Frame {
  AcquiredFrame acquired;
  // Null when the view could not be created; acquire_frame does not turn that into an error, so
  // each present operation tests it before drawing.
  std::shared_ptr<TextureView> view;
};

}  // namespace

GpuSurface::GpuSurface(std::unique_ptr<State> state) : state_(std::move(state)) {}
GpuSurface::~GpuSurface() = default;

std::unique_ptr<GpuSurface> GpuSurface::create(const NativeWindow& window) { return create(window, DeviceOptions{}); }

std::unique_ptr<GpuSurface> GpuSurface::create(const NativeWindow& window, const DeviceOptions& options) {
  DeviceOptions opened = options;
  // These two settings override whatever the caller passed; the other options are kept as given.
  opened.xlib_surfaces = true;
  opened.label = "ombrix-surface";
  std::shared_ptr<Device> device = Device::open(opened);
  if (!device) return nullptr;
  std::shared_ptr<Surface> surface = device->create_xlib_surface(window.display, window.window);
  if (!surface) return nullptr;
  std::unique_ptr<FrameSource> source = swapchain_source(device, std::move(surface));
  if (!source) return nullptr;
  return create_on(std::move(device), std::move(source));
}

std::unique_ptr<GpuSurface> GpuSurface::create_on(std::shared_ptr<Device> device,
                                                  std::unique_ptr<FrameSource> source) {
  if (!device || !source) return nullptr;
  const auto [width, height] = source->window_size();
  // A window with an empty side gets no presenter at all, unlike one beyond the limit, which gets
  // an unconfigured one.
  if (width == 0 || height == 0) return nullptr;
  const std::vector<TextureFormat> formats = source->formats();
  const auto offers = [&](TextureFormat f) { return std::find(formats.begin(), formats.end(), f) != formats.end(); };
  std::optional<TextureFormat> format;
  // Preference is fixed here and not by the order of the list: a source offering Bgra8Unorm first
  // and Rgba8Unorm second still yields Rgba8Unorm. With neither on offer, creation fails.
  if (offers(TextureFormat::Rgba8Unorm)) format = TextureFormat::Rgba8Unorm;
  else if (offers(TextureFormat::Bgra8Unorm)) format = TextureFormat::Bgra8Unorm;
  if (!format) return nullptr;
  std::optional<SurfaceConfig> config = source->default_config(width, height);
  if (!config) return nullptr;
  // Usage and format replace the defaults of the source, so the configuration matches the format
  // chosen above.
  config->usage = texture_usage::RenderAttachment;
  config->format = *format;
  auto state = std::make_unique<State>();
  // Built before the device is moved into the state, since the call still reads the local pointer.
  state->compositor = GpuCompositor::build_pipelines(device, device->adapter_name(), Device::kBackendName);
  if (!state->compositor) return nullptr;
  state->device = std::move(device);
  state->source = std::move(source);
  state->config = *config;
  // A window beyond the limit waits, unconfigured, for a size within it.
  state->configured = within_surface_side(width, height);
  if (state->configured) state->source->configure(state->config);
  return std::unique_ptr<GpuSurface>(new GpuSurface(std::move(state)));
}

namespace {

// The frame to draw into; none for a skip (timeout, occluded, or a surface
// left unconfigured), or the error text.
base::Result<std::optional<Frame>> acquire_frame(FrameSource& source, Device& device, const SurfaceConfig& config,
                                                 bool configured, const AcquireTexts& texts) {
  // An unconfigured source is never asked for a frame; the caller sees a skip and returns false.
  if (!configured) return std::nullopt;
  AcquiredFrame f = source.acquire();
  switch (f.status) {
    case FrameStatus::Frame:
    case FrameStatus::Suboptimal:
      break;
    case FrameStatus::Timeout:
    case FrameStatus::Occluded:
      return std::nullopt;
    case FrameStatus::Outdated:
    case FrameStatus::Lost:
      // One reconfigure and one retry, with no loop. The retry is judged more strictly: a Timeout
      // on the first acquire is a skip, but Outdated followed by Timeout is the reacquire error.
      source.configure(config);
      f = source.acquire();
      if (!usable(f)) return base::fail(texts.reacquire);
      break;
    case FrameStatus::ValidationError:
      return base::fail(texts.validation);
  }
  // Catches a first acquire that reported Frame or Suboptimal without a texture; the retry path
  // has already checked this through usable.
  if (!f.texture) return base::fail(texts.validation);
  std::shared_ptr<TextureView> view = device.create_view(f.texture);
  return Frame{std::move(f), std::move(view)};
}

}  // namespace

base::Result<bool> GpuSurface::present_layers(const LayerStack& stack) {
  State& s = *state_;
  base::Result<std::optional<Frame>> frame = acquire_frame(*s.source, *s.device, s.config, s.configured, kLayerTexts);
  if (!frame) return base::fail(frame.error());
  if (!*frame) return false;
  // A missing view short-circuits the drawing, and the frame is still presented below, so an
  // acquired frame does not stay outstanding.
  const bool drawn = (*frame)->view && s.compositor->draw_layers(stack, (*frame)->view, s.config.format);
  s.source->present((*frame)->acquired);
  return drawn;
}

base::Result<bool> GpuSurface::present_display_list(std::span<const paint::DisplayItem> items,
                                                    std::span<const paint::FontFace> faces, uint32_t width,
                                                    uint32_t height) {
  State& s = *state_;
  // This checks the page size passed in, not the configured one, and refuses it before any GPU
  // work.
  if (!within_surface_side(width, height)) return false;
  // The page is drawn and moved onto the frame on the device: no readback.
  const std::shared_ptr<TextureView> page = render_page_target(*s.compositor, items, faces, width, height);
  if (!page) return false;
  base::Result<std::optional<Frame>> frame = acquire_frame(*s.source, *s.device, s.config, s.configured, kListTexts);
  if (!frame) return base::fail(frame.error());
  if (!*frame) return false;
  const RasterTarget target{s.device.get(), (*frame)->view, s.config.format, width, height};
  const RasterPipelineSet& clip = raster_set(compositor_state(*s.compositor), RasterKind::Clip);
  PassBatch batch(pass_sets_of(RasterKind::Clip, clip), target);
  // The clip rectangle covers the whole target: an 800 by 600 page gives {0, 0, 800, 600}, with
  // default values for the second argument.
  const ClipInstance whole = clip_instance({0, 0, static_cast<float>(width), static_cast<float>(height)}, {},
                                           width, height);
  // The batch copies the record's bytes, so the local instance need only live through the call.
  // Flush clears the frame first and returns true only once the layer was drawn and submitted; if
  // the layer is refused, flush is not reached.
  const bool drawn = (*frame)->view && batch.add_layer(RasterKind::Clip, page, bytes_of(&whole, sizeof whole)) &&
                     batch.flush(true, false);
  s.source->present((*frame)->acquired);
  return drawn;
}

base::Result<bool> GpuSurface::present_boxes(std::span<const paint::DisplayItem> items, uint32_t width,
                                             uint32_t height) {
  State& s = *state_;
  base::Result<std::optional<Frame>> frame = acquire_frame(*s.source, *s.device, s.config, s.configured, kListTexts);
  if (!frame) return base::fail(frame.error());
  if (!*frame) return false;
  const RasterTarget target{s.device.get(), (*frame)->view, s.config.format, width, height};
  // The size is tested after the acquire, so an empty size still presents the frame and returns
  // false.
  const bool drawn = (*frame)->view && width > 0 && height > 0 &&
                     draw_boxes(raster_set(compositor_state(*s.compositor), RasterKind::Box), target, items, true);
  s.source->present((*frame)->acquired);
  return drawn;
}

void GpuSurface::resize(uint32_t width, uint32_t height) {
  State& s = *state_;
  // An empty size is ignored: the previous configuration and the configured flag stay in force.
  if (width == 0 || height == 0) return;
  if (width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
    // The stored configuration keeps its earlier size; only the flag and the source change, until
    // a size within the limit arrives.
    s.configured = false;
    s.source->unconfigure();
    return;
  }
  // Stored before configuring, because acquire_frame passes this same configuration again when the
  // surface is outdated or lost.
  s.config.width = width;
  s.config.height = height;
  s.configured = true;
  s.source->configure(s.config);
}

TextureFormat GpuSurface::format() const { return state_->config.format; }
// The reference points into the state, so it shows later resizes and is valid only while the
// presenter lives. After an oversized resize it still holds the earlier size; configured() tells
// the two cases apart.
const SurfaceConfig& GpuSurface::config() const { return state_->config; }
bool GpuSurface::configured() const { return state_->configured; }
GpuCompositor& GpuSurface::compositor() { return *state_->compositor; }

}  // namespace gpu
