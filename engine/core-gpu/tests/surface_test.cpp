// X11 window surfaces, on an Xvfb server that the test starts on a free
// display of its own (local socket only) and stops at the end.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "device/frame_source.h"
#include "gpu/gpu_surface.h"
#include "gpu_test_device.h"
#include "paint/layers.h"
// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gpu {
namespace {

class ScopedXvfb {
 public:
  ScopedXvfb() {
    for (int n = 90; n < 400 && display_.empty(); ++n) {
      const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      if (std::filesystem::exists(lock) || std::filesystem::exists(socket)) continue;
      const std::string name = ":" + std::to_string(n);
      pid_ = fork();
      if (pid_ == 0) {
        execl("/usr/bin/Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp", "-screen", "0", "320x240x24",
              static_cast<char*>(nullptr));
        _exit(127);
      }
      // Wait (generously: the machine may be loaded) for the server's socket.
      for (int i = 0; i < 600 && !std::filesystem::exists(socket); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (std::filesystem::exists(socket)) display_ = name;
      else stop();
    }
  }
  ~ScopedXvfb() { stop(); }
  const std::string& display() const { return display_; }

 private:
  void stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  pid_t pid_ = -1;
  std::string display_;
};

void record_surface_message(void* context, const char* text) {
  static_cast<std::vector<std::string>*>(context)->emplace_back(text);
}

TEST(GpuSurface, WindowSurfaceOnAnXServer) {
  if (validated_gpu().no_device) GTEST_SKIP() << "no Vulkan device";
  std::vector<std::string> messages;
  {
    DeviceOptions options;
    options.layers = {"VK_LAYER_KHRONOS_validation"};
    options.on_message = record_surface_message;
    options.message_context = &messages;
    options.xlib_surfaces = true;
    std::shared_ptr<Device> device = Device::open(options);
    ASSERT_TRUE(device);
    // A device without surfaces makes none.
    std::shared_ptr<Device> plain = Device::open();
    ASSERT_TRUE(plain);

    ScopedXvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_TRUE(x);
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 64, 48, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, 0);
    EXPECT_FALSE(plain->create_xlib_surface(x, window));
    EXPECT_FALSE(device->create_xlib_surface(x, 0));
    {
      std::shared_ptr<Surface> surface = device->create_xlib_surface(x, window);
      ASSERT_TRUE(surface);
      EXPECT_TRUE(surface->presentable());
    }
    XDestroyWindow(x, window);
    XCloseDisplay(x);
  }
  for (const std::string& m : messages) ADD_FAILURE() << "validation: " << m;
}

// The window's pixel at (x, y) as 0xRRGGBB, once the server shows `want`
// there (a presented frame reaches the window a little later); the last
// value read when it never does.
unsigned long window_pixel(Display* x, Window window, int px, int py, unsigned long want) {
  unsigned long got = 0;
  for (int i = 0; i < 100; ++i) {
    XSync(x, 0);
    XImage* image = XGetImage(x, window, px, py, 1, 1, AllPlanes, ZPixmap);
    if (image) {
      got = XGetPixel(image, 0, 0) & 0xFFFFFF;
      XDestroyImage(image);
    }
    if (got == want) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return got;
}

TEST(GpuSurface, PresentsFramesToAWindow) {
  if (validated_gpu().no_device) GTEST_SKIP() << "no Vulkan device";
  std::vector<std::string> messages;
  {
    ScopedXvfb server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    Display* x = XOpenDisplay(server.display().c_str());
    ASSERT_TRUE(x);
    const Window window = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 64, 48, 0, 0, 0);
    XMapWindow(x, window);
    XSync(x, 0);
    DeviceOptions options;
    options.layers = {"VK_LAYER_KHRONOS_validation"};
    options.on_message = record_surface_message;
    options.message_context = &messages;
    {
      std::unique_ptr<GpuSurface> surface = GpuSurface::create({x, window}, options);
      ASSERT_TRUE(surface);
      EXPECT_EQ(surface->config().width, 64u);
      EXPECT_EQ(surface->config().height, 48u);
      // Three frames, one by each operation.
      const paint::DisplayItem green = paint::SolidRect{{0, 0, 32, 48}, {0, 255, 0, 255}};
      paint::Canvas blue = paint::Canvas::new_transparent(16, 16);
      for (size_t i = 0; i < blue.pixels.size(); i += 4) blue.pixels[i + 2] = blue.pixels[i + 3] = 255;
      std::vector<paint::Layer> layers;
      layers.push_back(paint::Layer::from_canvas(std::move(blue), 8, 8));
      base::Result<bool> r = surface->present_layers(LayerStack{layers, 64, 48});
      EXPECT_TRUE(r && *r) << (r ? "not drawn" : r.error());
      EXPECT_EQ(window_pixel(x, window, 10, 10, 0x0000FF), 0x0000FFu);
      r = surface->present_display_list({&green, 1}, {}, 64, 48);
      EXPECT_TRUE(r && *r) << (r ? "not drawn" : r.error());
      EXPECT_EQ(window_pixel(x, window, 10, 10, 0x00FF00), 0x00FF00u);
      const paint::DisplayItem red = paint::SolidRect{{0, 0, 32, 48}, {255, 0, 0, 255}};
      r = surface->present_boxes({&red, 1}, 64, 48);
      EXPECT_TRUE(r && *r) << (r ? "not drawn" : r.error());
      EXPECT_EQ(window_pixel(x, window, 10, 10, 0xFF0000), 0xFF0000u);
      EXPECT_EQ(window_pixel(x, window, 50, 20, 0xFFFFFF), 0xFFFFFFu);
      // The window grows: a resize makes a new swap chain of its size.
      XResizeWindow(x, window, 96, 72);
      XSync(x, 0);
      surface->resize(96, 72);
      const paint::DisplayItem wide = paint::SolidRect{{0, 0, 96, 72}, {255, 0, 255, 255}};
      r = surface->present_boxes({&wide, 1}, 96, 72);
      EXPECT_TRUE(r && *r) << (r ? "not drawn" : r.error());
      EXPECT_EQ(window_pixel(x, window, 90, 70, 0xFF00FF), 0xFF00FFu);
      // Beyond the size limit the swap chain is dropped and frames are
      // declined, without a validation message; a size within it comes back.
      surface->resize(4096, 72);
      r = surface->present_boxes({&wide, 1}, 4096, 72);
      EXPECT_TRUE(r && !*r);
      surface->resize(96, 72);
      r = surface->present_boxes({&red, 1}, 96, 72);
      EXPECT_TRUE(r && *r) << (r ? "not drawn" : r.error());
      EXPECT_EQ(window_pixel(x, window, 10, 10, 0xFF0000), 0xFF0000u);
    }
    XDestroyWindow(x, window);
    XCloseDisplay(x);
  }
  for (const std::string& m : messages) ADD_FAILURE() << "validation: " << m;
}

}  // namespace
}  // namespace gpu
