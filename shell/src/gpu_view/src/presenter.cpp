/*
 * Turns each frame into one presentation on the surface and one log line about its outcome. A
 * frame passes a size check, is cut to the surface limit, makes or resizes the surface, and is
 * then shown as a layer or replaced by a demo scene. Declined presentations are repeated with
 * sleeps between them, all within the one call, so the calling thread is held until the frame is
 * drawn or given up.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "base/env.h"
#include "gpu/gpu_compositor.h"
#include "gpu/gpu_surface.h"
#include "gpu_view/gpu_view.h"
#include "paint/layers.h"
#include "shot/font_set.h"

namespace gpu_view {

namespace {

// What a frame shows: the frame itself or one of the demo scenes, with the
// log lines of its outcomes.
struct Scene {
  // The values index kDeclined and kError in present_frame, so their order must match the order of
  // those lines.
  enum Kind { Frame, ListDemo, RasterDemo } kind = Frame;
};

Scene::Kind scene_now() {
  // Asked first, so the list demo wins when both switches are present. Presence alone counts, even
  // with an empty value.
  if (base::env_value_now("OMBRIX_GPU_LIST_DEMO")) return Scene::ListDemo;
  if (base::env_value_now("OMBRIX_GPU_RASTER_DEMO")) return Scene::RasterDemo;
  return Scene::Frame;
}

// The first three faces of the engine's font set (sans-serif, monospace,
// serif), those that parse.
std::vector<paint::FontFace> demo_fonts() {
  shot::FontSet set = shot::load_font_set();
  std::vector<paint::FontFace> faces;
  // Faces that do not parse are left out, so the result may hold fewer than three and a later face
  // may move up.
  for (size_t i = 0; i < set.size() && i < 3; ++i) {
    auto face = paint::FontFace::from_bytes(set[i]);
    if (face) faces.push_back(std::move(*face));
  }
  return faces;
}

std::string size_text(uint32_t w, uint32_t h) { return std::to_string(w) + "x" + std::to_string(h); }

// Frames beyond the surface's side limit show their top-left part: a surface
// configured beyond it draws nothing, so each such frame would only spend its
// retries (two seconds of the UI thread) and be lost.
void cut_to_surface_limit(GpuViewFrame& frame) {
  // With a limit of 2048, a frame of 1280 × 2400 becomes 1280 × 2048.
  const uint32_t w = std::min(frame.width, gpu::kMaxSurfaceSide);
  const uint32_t h = std::min(frame.height, gpu::kMaxSurfaceSide);
  if (w == frame.width && h == frame.height) return;
  std::vector<uint8_t> cut(size_t{w} * h * 4);
  // Source rows are stepped by the old width and target rows by the new one. The size_t factors
  // keep the byte offsets from wrapping in 32 bits.
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(cut.data() + size_t{y} * w * 4, frame.pixels.data() + size_t{y} * frame.width * 4, size_t{w} * 4);
  frame = GpuViewFrame{std::move(cut), w, h};
}

}  // namespace

Presenter::Presenter(SetUp set_up, std::function<void(const std::string&)> log, std::function<void(int)> sleep_ms)
    : set_up_(std::move(set_up)), log_(std::move(log)), sleep_ms_(std::move(sleep_ms)) {}

void Presenter::present_frame(GpuViewFrame frame) {
  // The row copies of the cut rely on this count. A frame of 0 × 5 with no bytes passes and goes
  // on.
  if (frame.pixels.size() != size_t{frame.width} * frame.height * 4) return;
  cut_to_surface_limit(frame);
  const uint32_t w = frame.width, h = frame.height;
  if (!surface_) {
    // A failed set-up is not remembered, so the next frame with pixels tries again.
    if (w != 0 && h != 0) surface_ = set_up_(w, h);
    if (!surface_) {
      log_("gpu-view: no usable GPU surface; frames stay on the software path");
      return;
    }
    log_("gpu-view: swapchain up (" + size_text(w, h) + ")");
    // The surface was made for this size, so the comparison below does not resize it at once.
    width_ = w, height_ = h;
  }
  if (width_ != w || height_ != h) {
    surface_->resize(w, h);
    width_ = w, height_ = h;
  }

  // Read once for the frame, so the scene and its log line agree even if the environment changes
  // during the retries.
  const Scene::Kind kind = scene_now();
  // The callable refers to the locals below and runs again on each retry, so they are declared
  // outside the switch to outlive it.
  std::function<base::Result<bool>()> present;
  std::vector<paint::DisplayItem> items;
  std::vector<paint::FontFace> faces;
  std::vector<paint::Layer> layers;
  gpu::LayerStack stack;
  switch (kind) {
    case Scene::ListDemo:
      items = demo_display_list(w, h);
      faces = demo_fonts();
      present = [&] { return surface_->present_display_list(items, faces, w, h); };
      break;
    case Scene::RasterDemo:
      items = demo_boxes(w, h);
      present = [&] { return surface_->present_boxes(items, w, h); };
      break;
    case Scene::Frame: {
      paint::Canvas canvas;
      // The pixels are moved out of the frame; from here on only w and h give its size.
      canvas.pixels = std::move(frame.pixels);
      canvas.width = w;
      canvas.height = h;
      layers.push_back(paint::Layer::from_canvas(std::move(canvas), 0, 0));
      stack = gpu::LayerStack{layers, w, h};
      present = [&] { return surface_->present_layers(stack); };
      break;
    }
  }

  int retries = 0;
  base::Result<bool> outcome = present();
  // Ends on an error, on a drawn frame, or after 40 retries: at most 41 attempts and 40 × 50 ms =
  // 2 seconds of sleep.
  while (outcome && !*outcome && retries < kPresentRetries) {
    sleep_ms_(kRetrySleepMs);
    ++retries;
    outcome = present();
  }

  static constexpr const char* kDeclined[] = {"gpu-view: present declined a frame (occluded window?)",
                                              "gpu-view: list present declined (occluded?)",
                                              "gpu-view: box present declined (occluded?)"};
  static constexpr const char* kError[] = {"gpu-view: present error: ", "gpu-view: list present error: ",
                                           "gpu-view: box present error: "};
  if (!outcome) {
    log_(kError[kind] + outcome.error());
  } else if (!*outcome) {
    log_(kDeclined[kind]);
  } else if (kind == Scene::Frame) {
    log_("gpu-view: presented " + size_text(w, h) + " (after " + std::to_string(retries) + " retries)");
  } else if (kind == Scene::ListDemo) {
    log_("gpu-view: UNIFIED GPU page presented " + size_text(w, h));
  } else {
    log_("gpu-view: GPU-RASTERISED boxes presented " + size_text(w, h));
  }
}

}  // namespace gpu_view
