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

#include "gpu_test_device.h"
// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>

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

}  // namespace
}  // namespace gpu
