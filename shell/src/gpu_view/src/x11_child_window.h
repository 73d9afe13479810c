#pragma once
// The X11 window the GPU view's surface draws on: a child of the toolkit's
// window on a display connection of its own, so the toolkit never paints
// over what the surface presents.
#include <cstdint>
#include <memory>

#include "gpu/gpu_surface.h"

namespace gpu_view {

class X11ChildWindow {
 public:
  // A mapped child of `parent` at (0, 0), width × height; none without a display.
  static std::unique_ptr<X11ChildWindow> open(unsigned long parent, uint32_t width, uint32_t height);
  ~X11ChildWindow();
  X11ChildWindow(const X11ChildWindow&) = delete;
  X11ChildWindow& operator=(const X11ChildWindow&) = delete;

  void resize(uint32_t width, uint32_t height);
  gpu::NativeWindow native() const { return {display_, window_}; }

 private:
  X11ChildWindow(void* display, unsigned long window) : display_(display), window_(window) {}
  void* display_;
  unsigned long window_;
};

}  // namespace gpu_view
