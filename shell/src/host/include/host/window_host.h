#pragma once
// Top-level windows, by label. Called on the UI thread.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace host {

struct WindowOptions {
  std::string title;
  double width = 0;
  double height = 0;
  double min_width = 0;
  double min_height = 0;
};

// The window's colour scheme: the system's (none), light or dark.
enum class WindowTheme : unsigned char { System, Light, Dark };

struct PhysicalSize {
  double width = 0;
  double height = 0;
};

// Resized and CloseRequested carry the physical inner size (pixels). MenuAction:
// a key of the application menu was pressed in the window; `action` names it.
enum class WindowEventKind : unsigned char { Resized, CloseRequested, Destroyed, MenuAction };

struct WindowEvent {
  std::string label;
  WindowEventKind kind = WindowEventKind::Resized;
  double width = 0;
  double height = 0;
  std::string action;
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual base::Result<void> create_window(std::string_view label, const WindowOptions& options) = 0;
  virtual bool has_window(std::string_view label) const = 0;
  virtual std::vector<std::string> window_labels() const = 0;
  virtual base::Result<void> set_window_size(std::string_view label, double width, double height) = 0;
  virtual base::Result<void> set_window_min_size(std::string_view label, double width, double height) = 0;
  virtual base::Result<void> set_window_title(std::string_view label, std::string_view title) = 0;
  virtual base::Result<void> show_window(std::string_view label) = 0;
  virtual base::Result<void> hide_window(std::string_view label) = 0;
  virtual base::Result<void> present_window(std::string_view label) = 0;
  virtual base::Result<void> destroy_window(std::string_view label) = 0;
  // `rgba`: width x height pixels, 8-bit red, green, blue, alpha, rows from the top.
  virtual base::Result<void> set_window_icon(std::string_view label, std::span<const uint8_t> rgba, uint32_t width,
                                             uint32_t height) = 0;
  virtual base::Result<void> minimize_window(std::string_view label) = 0;
  virtual base::Result<void> unminimize_window(std::string_view label) = 0;
  virtual base::Result<void> toggle_maximize_window(std::string_view label) = 0;
  virtual base::Result<bool> is_window_maximized(std::string_view label) const = 0;
  virtual base::Result<void> set_window_theme(std::string_view label, WindowTheme theme) = 0;
  // Moves the window with the pointer, from the last button press in it.
  virtual base::Result<void> start_window_drag(std::string_view label) = 0;
  // While held, a close asked by the user or the system is only reported as
  // CloseRequested; the application destroys or hides the window itself.
  virtual base::Result<void> set_hold_close(std::string_view label, bool hold) = 0;
  virtual base::Result<PhysicalSize> inner_size(std::string_view label) const = 0;
  // Physical pixels per logical pixel; 1 for an unknown window.
  virtual double scale_factor(std::string_view label) const = 0;
  // The X11 window id of the window, for drawing on it outside the toolkit
  // (a Vulkan surface); fails on other windowing systems.
  virtual base::Result<unsigned long> native_window_id(std::string_view label) const {
    (void)label;
    return base::fail("no native window");
  }
  // One handler for every window's events, on the UI thread.
  virtual void set_window_event_handler(std::function<void(const WindowEvent&)> handler) = 0;
};

}  // namespace host
