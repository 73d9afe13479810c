// The surface presenter over a fake frame source that gives each outcome of
// acquisition on cue, its frames real textures of the validated device.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "canvas_compare.h"
#include "device/frame_source.h"
#include "gpu/display_list_raster.h"
#include "gpu/gpu_surface.h"
#include "gpu_test_device.h"
#include "paint/layers.h"

namespace gpu {
namespace {

using paint::DisplayItem;
using paint::DisplayList;

// Surfaces own their source, so a test cannot look inside it afterwards. What happened is
// therefore written to a Log owned by the caller, which must outlive the source, as must the
// device.
class FakeFrameSource final : public FrameSource {
 public:
  struct Log {
    std::vector<SurfaceConfig> configured;
    int unconfigured = 0;
    int acquired = 0;
    int presented = 0;
    // Shared ownership keeps the frame's texture alive after it was presented, so a test can still
    // read it back.
    std::shared_ptr<Texture> last_frame;
    std::deque<FrameStatus> outcomes;  // given in turn; Frame once they run out
  };

  FakeFrameSource(Device& device, Log& log, std::vector<TextureFormat> formats, uint32_t width, uint32_t height)
      : device_(device), log_(log), formats_(std::move(formats)), width_(width), height_(height) {}

  std::pair<uint32_t, uint32_t> window_size() override { return {width_, height_}; }
  std::vector<TextureFormat> formats() override { return formats_; }
  // With no formats there is no configuration, which makes surface creation fail. The mailbox and
  // inherit modes are set here so that a test can see them carried through to the final
  // configuration.
  std::optional<SurfaceConfig> default_config(uint32_t width, uint32_t height) override {
    if (formats_.empty()) return std::nullopt;
    SurfaceConfig c;
    c.usage = texture_usage::CopySrc;  // replaced by the presenter
    c.format = formats_.front();
    c.width = width, c.height = height;
    c.present_mode = VK_PRESENT_MODE_MAILBOX_KHR;
    c.alpha_mode = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
    return c;
  }
  // The log keeps the history of configurations, while config_ holds the latest one, from which
  // acquire() sizes its frames.
  void configure(const SurfaceConfig& config) override {
    log_.configured.push_back(config);
    config_ = config;
  }
  void unconfigure() override { ++log_.unconfigured; }
  // The call is counted before its outcome is known, so failed acquisitions count as well.
  AcquiredFrame acquire() override {
    ++log_.acquired;
    FrameStatus status = FrameStatus::Frame;
    if (!log_.outcomes.empty()) {
      status = log_.outcomes.front();
      log_.outcomes.pop_front();
    }
    // Outcomes other than these two carry no texture, and last_frame keeps the earlier one.
    if (status != FrameStatus::Frame && status != FrameStatus::Suboptimal) return {status};
    // Frames have the configured size, whatever the window's is now; they
    // can be read back.
    log_.last_frame = device_.create_texture("fake-frame", config_.width, config_.height, config_.format,
                                             texture_usage::RenderAttachment | texture_usage::CopySrc);
    return {status, log_.last_frame, 0};
  }
  // The presenter must hand back the texture it acquired last, not a copy or an earlier frame.
  void present(AcquiredFrame& frame) override {
    EXPECT_EQ(frame.texture, log_.last_frame);
    ++log_.presented;
  }

 private:
  Device& device_;
  Log& log_;
  std::vector<TextureFormat> formats_;
  uint32_t width_, height_;
  SurfaceConfig config_;
};

// Surfaces made here draw on the shared validated device, so a validation message raised while
// presenting fails the test in TearDown.
class GpuSurfaceTest : public GpuTest {
 protected:
  // Bgra comes first in the default list, so a surface that ends up with Rgba shows a preference
  // and not just the first entry.
  std::unique_ptr<GpuSurface> make(uint32_t w = 40, uint32_t h = 30,
                                   std::vector<TextureFormat> formats = {TextureFormat::Bgra8Unorm,
                                                                         TextureFormat::Rgba8Unorm}) {
    return GpuSurface::create_on(validated_gpu().device,
                                 std::make_unique<FakeFrameSource>(device(), log, std::move(formats), w, h));
  }
  // The last frame read back as RGBA.
  paint::Canvas frame() {
    const std::shared_ptr<Texture>& t = log.last_frame;
    std::optional<paint::Canvas> c = read_back_texture(device(), t, t->width(), t->height());
    EXPECT_TRUE(c);
    // EXPECT_TRUE does not stop the function, so a failed readback returns an empty canvas instead
    // of dereferencing nothing.
    if (!c) return {};
    // The readback gives bytes in the texture's own order; swapping blue and red lets tests expect
    // RGBA for either format.
    if (t->format() == TextureFormat::Bgra8Unorm)
      for (size_t i = 0; i + 3 < c->pixels.size(); i += 4) std::swap(c->pixels[i], c->pixels[i + 2]);
    return std::move(*c);
  }
  // One log serves all surfaces made in a test, so counts add up across them until the test clears
  // it.
  FakeFrameSource::Log log;
};

TEST_F(GpuSurfaceTest, CreationChoosesTheFormatAndConfiguresAtTheWindowSize) {
  std::unique_ptr<GpuSurface> s = make(40, 30);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->format(), TextureFormat::Rgba8Unorm);
  ASSERT_EQ(log.configured.size(), 1u);
  // This reference points into log.configured. Use it only before the next make(), whose configure
  // call may reallocate the vector.
  const SurfaceConfig& c = log.configured[0];
  EXPECT_EQ(c.usage, texture_usage::RenderAttachment);
  EXPECT_EQ(c.format, TextureFormat::Rgba8Unorm);
  EXPECT_EQ(c.width, 40u);
  EXPECT_EQ(c.height, 30u);
  // The default's modes and frame latency are kept.
  EXPECT_EQ(c.present_mode, uint32_t{VK_PRESENT_MODE_MAILBOX_KHR});
  EXPECT_EQ(c.alpha_mode, uint32_t{VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR});
  EXPECT_EQ(c.max_frame_latency, 2u);
  EXPECT_EQ(s->config(), c);

  // Bgra is taken when Rgba is not offered. A list without either, an empty list, a zero side or a
  // missing device gives no surface.
  EXPECT_EQ(make(40, 30, {TextureFormat::Bgra8Unorm})->format(), TextureFormat::Bgra8Unorm);
  EXPECT_FALSE(make(40, 30, {TextureFormat::R8Uint}));
  EXPECT_FALSE(make(40, 30, {}));
  EXPECT_FALSE(make(0, 30));
  EXPECT_FALSE(GpuSurface::create_on(nullptr, nullptr));
  // A window beyond the limit gives a surface that waits, unconfigured, for a smaller size.
  log = {};
  std::unique_ptr<GpuSurface> big = make(2049, 30);
  ASSERT_TRUE(big);
  EXPECT_FALSE(big->configured());
  EXPECT_TRUE(log.configured.empty());
  // Comparing with false also checks that the call succeeded: the result holds a value, not an
  // error, and the value says nothing was drawn.
  EXPECT_EQ(big->present_boxes({}, 2049, 30), false);
  EXPECT_EQ(log.acquired, 0);
}

// One scripted run: the outcomes handed to the source, then the expected number of acquisitions
// and reconfigurations, whether a frame is presented, and which error text comes back.
struct PresentRow {
  std::vector<FrameStatus> outcomes;
  int acquired;
  int reconfigured;
  bool presented;
  int error;  // 0 none, 1 text A, 2 text B
};

// A timeout or an occluded window skips the frame without an error. Outdated or lost leads to one
// reconfiguration and one more acquisition; if that does not give a frame, whatever the reason,
// the call fails with text A. A validation error on the first attempt fails at once with text B.
TEST_F(GpuSurfaceTest, EveryAcquisitionOutcome) {
  using F = FrameStatus;
  const PresentRow rows[] = {
      {{F::Frame}, 1, 0, true, 0},
      {{F::Suboptimal}, 1, 0, true, 0},
      {{F::Timeout}, 1, 0, false, 0},
      {{F::Occluded}, 1, 0, false, 0},
      {{F::Outdated, F::Frame}, 2, 1, true, 0},
      {{F::Lost, F::Suboptimal}, 2, 1, true, 0},
      {{F::Outdated, F::Timeout}, 2, 1, false, 1},
      {{F::Lost, F::Occluded}, 2, 1, false, 1},
      {{F::Outdated, F::Lost}, 2, 1, false, 1},
      {{F::Lost, F::ValidationError}, 2, 1, false, 1},
      {{F::ValidationError}, 1, 0, false, 2},
  };
  const DisplayItem box = paint::SolidRect{{2, 2, 10, 10}, {255, 0, 0, 255}};
  paint::Canvas raster = paint::Canvas::new_white(8, 8);
  std::vector<paint::Layer> layers;
  layers.push_back(paint::Layer::from_canvas(std::move(raster), 0, 0));
  const LayerStack stack{layers, 40, 30};
  enum Op { Layers, List, Boxes };
  for (const Op op : {Layers, List, Boxes}) {
    std::unique_ptr<GpuSurface> s = make(40, 30);
    ASSERT_TRUE(s);
    // Reconfiguring must repeat this stored configuration exactly, so it is copied before the rows
    // run.
    const SurfaceConfig stored = s->config();
    for (size_t i = 0; i < std::size(rows); ++i) {
      const PresentRow& row = rows[i];
      // The rows share one surface, so the counters restart for each row. This also shows that a
      // failed row leaves the surface usable for the next.
      log.configured.clear();
      log.acquired = log.presented = 0;
      log.outcomes.assign(row.outcomes.begin(), row.outcomes.end());
      const base::Result<bool> r = op == Layers ? s->present_layers(stack)
                                   : op == List ? s->present_display_list({&box, 1}, {}, 40, 30)
                                                : s->present_boxes({&box, 1}, 40, 30);
      const std::string name = "op " + std::to_string(op) + " row " + std::to_string(i);
      EXPECT_EQ(log.acquired, row.acquired) << name;
      ASSERT_EQ(log.configured.size(), size_t(row.reconfigured)) << name;
      for (const SurfaceConfig& c : log.configured) EXPECT_EQ(c, stored) << name;
      EXPECT_EQ(log.presented, row.presented ? 1 : 0) << name;
      if (row.error == 0) {
        ASSERT_TRUE(r) << name << ": " << r.error();
        EXPECT_EQ(*r, row.presented) << name;
      } else {
        ASSERT_FALSE(r) << name;
        // Presenting layers words its errors differently from the other two operations, so the
        // expected text depends on the operation.
        const char* a =
            op == Layers ? "surface: could not reacquire after reconfigure" : "surface: could not reacquire";
        const char* b = op == Layers ? "surface: validation error acquiring frame" : "surface: validation error";
        EXPECT_EQ(r.error(), row.error == 1 ? a : b) << name;
      }
    }
  }
}

// The returned bool tells whether something was drawn, not whether a frame was presented: a frame
// holding only text returns false and still raises the presented count.
TEST_F(GpuSurfaceTest, FramesShowWhatEachOperationDrew) {
  for (const auto format : {TextureFormat::Rgba8Unorm, TextureFormat::Bgra8Unorm}) {
    // The counts restart for each format, since the presented totals below are absolute.
    log = {};
    std::unique_ptr<GpuSurface> s = make(24, 16, {format});
    ASSERT_TRUE(s);
    const std::vector<uint8_t> white(24 * 16 * 4, 255);
    // Boxes: cleared to white, the box drawn.
    const DisplayItem box = paint::SolidRect{{2, 3, 5, 4}, {0, 0, 255, 255}};
    EXPECT_EQ(s->present_boxes({&box, 1}, 24, 16), true);
    // The box covers x 2 to 6 and y 3 to 6, so (4, 5) is inside it and (10, 10) shows the cleared
    // background.
    EXPECT_EQ(pixel(frame(), 4, 5), (std::vector<uint8_t>{0, 0, 255, 255}));
    EXPECT_EQ(pixel(frame(), 10, 10), (std::vector<uint8_t>{255, 255, 255, 255}));
    // Only text: an opaque white frame, nothing drawn.
    paint::Text text;
    text.rect = {1, 1, 20, 10};
    text.text = "x";
    text.size = 10;
    const DisplayItem text_item = text;
    EXPECT_EQ(s->present_boxes({&text_item, 1}, 24, 16), false);
    EXPECT_EQ(log.presented, 2);
    EXPECT_EQ(frame().pixels, white);
    // An empty list: the one image of an opaque white page is drawn.
    EXPECT_EQ(s->present_display_list({}, {}, 24, 16), true);
    EXPECT_EQ(frame().pixels, white);
    const DisplayList list = {paint::RoundRect{{3, 2, 14, 10}, {200, 40, 0, 255}, {}},
                              paint::SolidRect{{8, 6, 10, 8}, {0, 90, 0, 128}}};
    EXPECT_EQ(s->present_display_list(list, {}, 24, 16), true);
    // The same list rendered offscreen by the surface's own compositor is the reference, and the
    // bytes must be equal.
    EXPECT_EQ(frame().pixels, rasterize_display_list(s->compositor(), list, {}, 24, 16)->pixels);
    // Layers: nothing drawable still presents the frame.
    EXPECT_EQ(s->present_layers(LayerStack{{}, 24, 16}), false);
    EXPECT_EQ(s->present_layers(LayerStack{{}, 0, 0}), false);
    // Six presents so far: the box, the text, the empty list, the two-item list and the two empty
    // layer stacks, one of them with a 0 by 0 page.
    EXPECT_EQ(log.presented, 6);
    std::vector<paint::Layer> layers;
    paint::Canvas red = paint::Canvas::new_transparent(4, 4);
    for (size_t i = 0; i < red.pixels.size(); i += 4) red.pixels[i] = 255, red.pixels[i + 3] = 255;
    layers.push_back(paint::Layer::from_canvas(std::move(red), 5, 6));
    EXPECT_EQ(s->present_layers(LayerStack{layers, 24, 16}), true);
    // The 4 by 4 layer at (5, 6) covers (6, 7); the pixel at (1, 1) lies outside it and stays
    // white.
    EXPECT_EQ(pixel(frame(), 6, 7), (std::vector<uint8_t>{255, 0, 0, 255}));
    EXPECT_EQ(pixel(frame(), 1, 1), (std::vector<uint8_t>{255, 255, 255, 255}));
    // Sizes the offscreen render cannot take are declined before acquiring.
    const int acquired = log.acquired;
    EXPECT_EQ(s->present_display_list({}, {}, 0, 16), false);
    EXPECT_EQ(s->present_display_list({}, {}, 4096, 16), false);
    EXPECT_EQ(log.acquired, acquired);
  }
}

TEST_F(GpuSurfaceTest, ResizeReconfiguresWithinTheLimit) {
  std::unique_ptr<GpuSurface> s = make(40, 30);
  ASSERT_TRUE(s);
  log.configured.clear();
  // A zero side changes nothing.
  s->resize(0, 50);
  s->resize(50, 0);
  EXPECT_TRUE(log.configured.empty());
  EXPECT_EQ(s->config().width, 40u);
  s->resize(64, 48);
  ASSERT_EQ(log.configured.size(), 1u);
  EXPECT_EQ(log.configured[0].width, 64u);
  EXPECT_EQ(log.configured[0].height, 48u);
  EXPECT_EQ(s->present_boxes({}, 64, 48), false);
  EXPECT_EQ(log.last_frame->width(), 64u);
  // Beyond the limit: unconfigured, the last configuration kept, presents
  // declined without acquiring and without a validation error.
  const int acquired = log.acquired;
  s->resize(2049, 48);
  EXPECT_FALSE(s->configured());
  EXPECT_EQ(log.unconfigured, 1);
  // The refused size is not stored: config() still reports the last accepted width.
  EXPECT_EQ(s->config().width, 64u);
  EXPECT_EQ(s->present_boxes({}, 2049, 48), false);
  EXPECT_EQ(s->present_layers(LayerStack{{}, 2049, 48}), false);
  EXPECT_EQ(s->present_display_list({}, {}, 2049, 48), false);
  EXPECT_EQ(log.acquired, acquired);
  // The height is checked as well as the width: 100 fits but 3000 does not.
  s->resize(100, 3000);
  EXPECT_FALSE(s->configured());
  // A size within it configures again.
  s->resize(80, 60);
  EXPECT_TRUE(s->configured());
  EXPECT_EQ(log.configured.back().width, 80u);
  EXPECT_EQ(s->present_boxes({}, 80, 60), false);
  // Just one more acquisition since the surface went over the limit, so the declined presents did
  // not touch the source.
  EXPECT_EQ(log.acquired, acquired + 1);
}

TEST_F(GpuSurfaceTest, AnOutdatedSurfaceKeepsItsStoredSize) {
  // The window grew without a resize: the reconfiguration uses the stored
  // size, so the frame keeps it whatever size the caller passes.
  std::unique_ptr<GpuSurface> s = make(40, 30);
  ASSERT_TRUE(s);
  // One outcome is queued. The retry after reconfiguring finds the queue empty, which the fake
  // answers with a normal frame.
  log.outcomes = {FrameStatus::Outdated};
  const DisplayItem box = paint::SolidRect{{0, 0, 8, 8}, {0, 0, 0, 255}};
  EXPECT_EQ(s->present_boxes({&box, 1}, 90, 70), true);
  EXPECT_EQ(log.configured.back().width, 40u);
  EXPECT_EQ(log.last_frame->width(), 40u);
  EXPECT_EQ(log.last_frame->height(), 30u);
  // While occluded every operation skips without presenting; then it presents again.
  log.outcomes = {FrameStatus::Occluded, FrameStatus::Occluded, FrameStatus::Occluded};
  EXPECT_EQ(s->present_boxes({&box, 1}, 40, 30), false);
  EXPECT_EQ(s->present_display_list({&box, 1}, {}, 40, 30), false);
  EXPECT_EQ(s->present_layers(LayerStack{{}, 40, 30}), false);
  // Still the one frame from the outdated case above; the three queued outcomes were used up by
  // the three skipped calls.
  EXPECT_EQ(log.presented, 1);
  EXPECT_EQ(s->present_boxes({&box, 1}, 40, 30), true);
  EXPECT_EQ(log.presented, 2);
}

}  // namespace
}  // namespace gpu
