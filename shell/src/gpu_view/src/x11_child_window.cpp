#include "x11_child_window.h"

#include <X11/Xlib.h>

namespace gpu_view {

std::unique_ptr<X11ChildWindow> X11ChildWindow::open(unsigned long parent, uint32_t width, uint32_t height) {
  if (parent == 0 || width == 0 || height == 0) return nullptr;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return nullptr;
  // Kept by the server while covered, where it can, so an uncovered view
  // shows its last frame without waiting for the next.
  XSetWindowAttributes attributes{};
  attributes.backing_store = Always;
  attributes.background_pixel = 0;
  const Window window =
      XCreateWindow(display, parent, 0, 0, width, height, 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackingStore | CWBackPixel, &attributes);
  XMapWindow(display, window);
  XSync(display, False);
  return std::unique_ptr<X11ChildWindow>(new X11ChildWindow(display, window));
}

X11ChildWindow::~X11ChildWindow() {
  auto* display = static_cast<Display*>(display_);
  XDestroyWindow(display, window_);
  XCloseDisplay(display);
}

void X11ChildWindow::resize(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return;
  auto* display = static_cast<Display*>(display_);
  XResizeWindow(display, window_, width, height);
  XSync(display, False);
}

}  // namespace gpu_view
