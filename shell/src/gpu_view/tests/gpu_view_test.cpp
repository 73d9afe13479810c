// The GPU view over a fake surface and a fake UI thread: the one-frame
// hand-over, one job at a time, set-up and resizing, the retries of a
// declined presentation, the demo scenes, and start-up without the switch.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include "gpu/gpu_compositor.h"
#include "gpu/gpu_surface.h"
#include "gpu_view/gpu_view.h"
#include "host/fake_host.h"
#include "host/ui_thread.h"
#include "paint/layers.h"

namespace gpu_view {
namespace {

// The byte count fits the size, so these frames pass the presenter's size check; a side of zero
// gives an empty buffer that passes as well. The fill byte tells frames apart.
GpuViewFrame frame_of(uint32_t w, uint32_t h, uint8_t fill = 7) {
  return GpuViewFrame{std::vector<uint8_t>(size_t{w} * h * 4, fill), w, h};
}

TEST(FrameChannel, HoldsOneFrameAndDropsTheNewerWhileItWaits) {
  FrameChannel channel;
  EXPECT_TRUE(channel.try_send(frame_of(1, 1, 1)));
  // The slot still holds fill 1, so the newer frame is the one lost, which the read of pixels[0]
  // below confirms.
  EXPECT_FALSE(channel.try_send(frame_of(1, 1, 2)));
  std::optional<GpuViewFrame> got = channel.receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->pixels[0], 1);
  // Taking the first frame emptied the slot, so there is room again.
  EXPECT_TRUE(channel.try_send(frame_of(1, 1, 3)));
  channel.close();
  EXPECT_FALSE(channel.try_send(frame_of(1, 1, 4)));
  // A closed channel still hands out the frame that waited, then nothing.
  got = channel.receive();
  ASSERT_TRUE(got);
  EXPECT_EQ(got->pixels[0], 3);
  EXPECT_FALSE(channel.receive());
}

// Tasks are kept until the test runs them.
class QueuedUi final : public host::UiThread {
 public:
  // Called from the forwarding thread while the test thread counts and runs tasks, hence the lock.
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // The forwarding loop only posts, so this and quit() have nothing to do.
  void run(std::function<void()>) override {}
  void quit() override {}
  size_t waiting() {
    std::lock_guard lock(mutex_);
    return tasks_.size();
  }
  // Needs a waiting task, as front() on an empty queue is undefined; the tests see waiting() reach
  // 1 first.
  void run_one() {
    std::function<void()> task;
    {
      std::lock_guard lock(mutex_);
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Run after the lock is released, so a task may itself post without blocking on the mutex.
    task();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

// Looks about once a millisecond, up to 5000 times and once more at the end, so a condition that
// never comes fails the test after some seconds instead of hanging it.
template <class F>
bool eventually(F done) {
  for (int i = 0; i < 5000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

TEST(Presenter, PostsOneJobAtATimeSoAtMostOneFrameWaits) {
  FrameChannel channel;
  QueuedUi ui;
  // Needs no lock while the thread runs: the callback that fills it runs inside run_one(), on the
  // test thread.
  std::vector<uint8_t> shown;
  std::thread presenter([&] { forward_jobs_to_ui_thread(channel, ui, [&](GpuViewFrame f) { shown.push_back(f.pixels[0]); }); });
  ASSERT_TRUE(channel.try_send(frame_of(2, 2, 1)));
  // A posted job means the first frame has left the channel; without this wait the next send could
  // find the slot still full.
  ASSERT_TRUE(eventually([&] { return ui.waiting() == 1; }));
  // The first frame is being presented: the next one waits, a third is lost.
  EXPECT_TRUE(channel.try_send(frame_of(2, 2, 2)));
  EXPECT_FALSE(channel.try_send(frame_of(2, 2, 3)));
  // Time for several of the forwarder's 2 ms looks at the done flag. The first job has not run, so
  // none of them may lead to a second post.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(ui.waiting(), 1u) << "a second job was posted before the first was done";
  ui.run_one();
  // Running the first job set its done flag, which lets the forwarder take the frame that waited.
  ASSERT_TRUE(eventually([&] { return ui.waiting() == 1; }));
  ui.run_one();
  // Both jobs have run by now, so the forwarder leaves its wait, finds the channel closed and
  // empty, and returns. With a job still unrun the join would never end.
  channel.close();
  presenter.join();
  EXPECT_EQ(shown, (std::vector<uint8_t>{1, 2}));
}

// Answers each present from a script (true once it runs out) and records the calls.
class FakeSurface final : public ViewSurface {
 public:
  // Kept apart from the surface because the presenter owns and destroys that; the test reads the
  // records here. It must outlive each surface that refers to it.
  struct Log {
    std::vector<std::pair<uint32_t, uint32_t>> resizes;
    std::vector<std::string> calls;  // "layers WxH", "list N", "boxes N"
    std::deque<base::Result<bool>> answers;
    std::vector<paint::DisplayItem> last_items;
    uint32_t last_layer_w = 0, last_layer_h = 0;
  };
  explicit FakeSurface(Log& log) : log_(log) {}
  void resize(uint32_t w, uint32_t h) override { log_.resizes.emplace_back(w, h); }
  base::Result<bool> present_layers(const gpu::LayerStack& stack) override {
    log_.calls.push_back("layers " + std::to_string(stack.page_width) + "x" + std::to_string(stack.page_height));
    // Reads the first layer without a check, so the stack must hold at least one. Page and layer
    // sizes are kept apart, as a cut has to reach both.
    log_.last_layer_w = stack.layers[0].width;
    log_.last_layer_h = stack.layers[0].height;
    return answer();
  }
  base::Result<bool> present_display_list(std::span<const paint::DisplayItem> items, std::span<const paint::FontFace>,
                                          uint32_t, uint32_t) override {
    log_.calls.push_back("list " + std::to_string(items.size()));
    log_.last_items.assign(items.begin(), items.end());
    return answer();
  }
  base::Result<bool> present_boxes(std::span<const paint::DisplayItem> items, uint32_t, uint32_t) override {
    log_.calls.push_back("boxes " + std::to_string(items.size()));
    log_.last_items.assign(items.begin(), items.end());
    return answer();
  }

 private:
  // Each present takes one answer from the front. Answers left over go to the next frame, so a
  // test has to use up or replace its script.
  base::Result<bool> answer() {
    if (log_.answers.empty()) return true;
    base::Result<bool> a = std::move(log_.answers.front());
    log_.answers.pop_front();
    return a;
  }
  Log& log_;
};

// Clears both demo switches around each test, since the presenter reads them anew for each frame
// and a switch left set would change the scene of later tests.
class PresenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("OMBRIX_GPU_LIST_DEMO");
    unsetenv("OMBRIX_GPU_RASTER_DEMO");
  }
  void TearDown() override { SetUp(); }
  // The callbacks hold the fixture's address, so the presenter must not outlive the test. Sleeps
  // are only written down, which lets the full two seconds of retries pass at once.
  Presenter make(bool surface_available = true) {
    available = surface_available;
    return Presenter(
        [this](uint32_t w, uint32_t h) -> std::unique_ptr<ViewSurface> {
          // Noted before the answer, so failed attempts are counted too.
          setups.emplace_back(w, h);
          if (!available) return nullptr;
          return std::make_unique<FakeSurface>(log);
        },
        [this](const std::string& line) { lines.push_back(line); }, [this](int ms) { sleeps.push_back(ms); });
  }
  bool available = true;
  FakeSurface::Log log;
  std::vector<std::pair<uint32_t, uint32_t>> setups;
  std::vector<std::string> lines;
  std::vector<int> sleeps;
};

TEST_F(PresenterTest, SetsUpOnTheFirstSizedFrameAndResizesOnlyOnChange) {
  Presenter p = make();
  // Zero bytes fit 0 × 5, so the frame passes the size check but never reaches the set-up. It
  // still logs the first of the lines expected below.
  p.present_frame(frame_of(0, 5));
  EXPECT_TRUE(setups.empty()) << "a frame without pixels set a surface up";
  p.present_frame(frame_of(4, 2));
  p.present_frame(frame_of(4, 2));
  p.present_frame(frame_of(6, 3));
  EXPECT_EQ(setups, (std::vector<std::pair<uint32_t, uint32_t>>{{4, 2}}));
  // The first size goes to the set-up and the repeated one changes nothing, so only 6 × 3 is a
  // resize.
  EXPECT_EQ(log.resizes, (std::vector<std::pair<uint32_t, uint32_t>>{{6, 3}}));
  EXPECT_EQ(log.calls, (std::vector<std::string>{"layers 4x2", "layers 4x2", "layers 6x3"}));
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "gpu-view: no usable GPU surface; frames stay on the software path",
                       "gpu-view: swapchain up (4x2)",
                       "gpu-view: presented 4x2 (after 0 retries)",
                       "gpu-view: presented 4x2 (after 0 retries)",
                       "gpu-view: presented 6x3 (after 0 retries)",
                   }));
}

TEST_F(PresenterTest, TriesTheSetUpAgainForEveryFrameWhileNoSurfaceCanBeHad) {
  Presenter p = make(false);
  p.present_frame(frame_of(4, 2));
  p.present_frame(frame_of(4, 2));
  // Two frames, two attempts: a failure does not turn the presenter off.
  EXPECT_EQ(setups.size(), 2u);
  EXPECT_FALSE(p.ready());
  EXPECT_EQ(lines, (std::vector<std::string>(2, "gpu-view: no usable GPU surface; frames stay on the software path")));
}

TEST_F(PresenterTest, RetriesADeclinedFrameFortyTimesFiftyMillisecondsApart) {
  Presenter p = make();
  // Three refusals and a success make four presentations with three sleeps between them.
  log.answers = {false, false, false, true};
  p.present_frame(frame_of(4, 2));
  EXPECT_EQ(lines.back(), "gpu-view: presented 4x2 (after 3 retries)");
  EXPECT_EQ(sleeps, std::vector<int>(3, 50));

  sleeps.clear();
  log.calls.clear();
  // Exactly as many refusals as there are attempts, 1 + 40, so none is left for the next step.
  log.answers.assign(41, false);
  p.present_frame(frame_of(4, 2));
  EXPECT_EQ(log.calls.size(), 41u) << "one first attempt and forty retries";
  EXPECT_EQ(sleeps, std::vector<int>(40, 50));
  EXPECT_EQ(lines.back(), "gpu-view: present declined a frame (occluded window?)");

  // An error ends the retries at once.
  sleeps.clear();
  // The refusal costs one sleep; the error that follows ends the loop, though 39 retries remain.
  log.answers = {false, base::Result<bool>(base::fail(std::string("device lost")))};
  p.present_frame(frame_of(4, 2));
  EXPECT_EQ(sleeps, std::vector<int>(1, 50));
  EXPECT_EQ(lines.back(), "gpu-view: present error: device lost");
}

TEST_F(PresenterTest, ShowsTheTopLeftOfAFrameBeyondTheSurfaceLimit) {
  Presenter p = make();
  // Only the height is beyond the limit, so the width stays at 1280 while 2400 rows become 2048.
  p.present_frame(frame_of(1280, 2400));
  EXPECT_EQ(setups, (std::vector<std::pair<uint32_t, uint32_t>>{{1280, gpu::kMaxSurfaceSide}}));
  EXPECT_EQ(log.last_layer_w, 1280u);
  EXPECT_EQ(log.last_layer_h, gpu::kMaxSurfaceSide);
  EXPECT_EQ(lines.back(), "gpu-view: presented 1280x2048 (after 0 retries)");
}

TEST_F(PresenterTest, ShowsTheDemoScenesInPlaceOfTheFrame) {
  Presenter p = make();
  // An empty value is enough, as the switch counts by being present.
  setenv("OMBRIX_GPU_RASTER_DEMO", "", 1);
  p.present_frame(frame_of(640, 480));
  EXPECT_EQ(log.calls.back(), "boxes 5");
  EXPECT_EQ(lines.back(), "gpu-view: GPU-RASTERISED boxes presented 640x480");
  // With both switches only the list demo is shown.
  setenv("OMBRIX_GPU_LIST_DEMO", "1", 1);
  // The list demo uses up all 41 refusals, which also shows that demo scenes are retried like
  // frames.
  log.answers.assign(41, false);
  p.present_frame(frame_of(640, 480));
  EXPECT_EQ(log.calls.back(), "list 6");
  EXPECT_EQ(lines.back(), "gpu-view: list present declined (occluded?)");
  // The raster switch is still set, so the next frame shows the boxes again.
  unsetenv("OMBRIX_GPU_LIST_DEMO");
  log.answers = {base::Result<bool>(base::fail(std::string("lost")))};
  p.present_frame(frame_of(640, 480));
  EXPECT_EQ(lines.back(), "gpu-view: box present error: lost");
}

// Names the alternative an item holds, so that a scene's make-up and order can be compared as a
// list of strings.
std::string kind_of(const paint::DisplayItem& item) {
  return std::visit(
      [](const auto& x) -> std::string {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, paint::SolidRect>) return "SolidRect";
        if constexpr (std::is_same_v<T, paint::RoundRect>) return "RoundRect";
        if constexpr (std::is_same_v<T, paint::RoundRing>) return "RoundRing";
        if constexpr (std::is_same_v<T, paint::BoxShadow>) return "BoxShadow";
        if constexpr (std::is_same_v<T, paint::LinearGradient>) return "LinearGradient";
        if constexpr (std::is_same_v<T, paint::Image>) return "Image";
        if constexpr (std::is_same_v<T, paint::Text>) return "Text";
        // Reached for a type not named above, which then shows up as a mismatch in the comparison.
        return "other";
      },
      static_cast<const paint::DisplayItemVariant&>(item));
}

TEST(DemoScenes, ListTheirItemsForTheFrameSize) {
  const auto list = demo_display_list(800, 600);
  std::vector<std::string> kinds;
  for (const auto& i : list) kinds.push_back(kind_of(i));
  EXPECT_EQ(kinds, (std::vector<std::string>{"SolidRect", "BoxShadow", "RoundRect", "LinearGradient", "Image", "Text"}));
  const auto& card = std::get<paint::RoundRect>(list[2]);
  // 800 - 120 = 680 and 600 - 140 = 460.
  EXPECT_EQ(card.rect.width, 680);
  EXPECT_EQ(card.rect.height, 460);
  // One corner other than the first, to show that the radius was set beyond corner 0.
  EXPECT_EQ(card.radius.c[2].y, 18);
  const auto& shadow = std::get<paint::BoxShadow>(list[1]);
  EXPECT_EQ(shadow.blur, 22);
  EXPECT_EQ(shadow.color, (paint::Color{0, 0, 0, 90}));
  const auto& bar = std::get<paint::LinearGradient>(list[3]);
  // 800 - 168 = 632.
  EXPECT_EQ(bar.rect.width, 632);
  ASSERT_EQ(bar.stops.size(), 2u);
  EXPECT_EQ(bar.stops[1].color, (paint::Color{180, 80, 255, 255}));
  const auto& image = std::get<paint::Image>(list[4]);
  ASSERT_EQ(image.rgba.size(), 24u * 16 * 4);
  // Column 23, row 15: red 255·23/24, green 255·15/16.
  const size_t last = (15 * 24 + 23) * 4;
  // Integer division drops the fractions: 5865 / 24 = 244.375 gives 244, and 3825 / 16 = 239.06
  // gives 239.
  EXPECT_EQ(image.rgba.bytes()[last], 244);
  EXPECT_EQ(image.rgba.bytes()[last + 1], 239);
  EXPECT_EQ(image.rgba.bytes()[last + 2], 160);
  EXPECT_EQ(std::get<paint::Text>(list[5]).text, "Unified GPU renderer");

  const auto boxes = demo_boxes(800, 600);
  kinds.clear();
  for (const auto& i : boxes) kinds.push_back(kind_of(i));
  EXPECT_EQ(kinds, (std::vector<std::string>{"SolidRect", "RoundRect", "SolidRect", "RoundRect", "RoundRing"}));
  const auto& ring = std::get<paint::RoundRing>(boxes[4]);
  EXPECT_EQ(ring.rect.width, 680);
  // 600 - 260 = 340; the ring's width follows the same rule as the card's.
  EXPECT_EQ(ring.rect.height, 340);
  EXPECT_EQ(ring.inset, 4);
  EXPECT_EQ(std::get<paint::SolidRect>(boxes[2]).color, (paint::Color{220, 60, 60, 200}));
}

TEST(GpuViewStart, StaysOffWithoutTheSwitch) {
  unsetenv("OMBRIX_GPU_VIEW");
  host::FakeHost host;
  // The fake host serves as both the windows and the UI thread.
  start(host, host);
  // The switch is tested before anything else in start(), so no window was asked for.
  EXPECT_FALSE(host.has_window(kWindowLabel));
  // Nothing takes frames: the hand-over returns at once.
  const std::vector<uint8_t> pixels(16, 0);
  // Relies on the view not having been started earlier in this process, as the sending end is
  // never cleared once set. The 16 bytes fit 2 × 2 pixels.
  submit_frame(pixels, 2, 2);
}

}  // namespace
}  // namespace gpu_view
