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

// MenuAction: a key of the application menu was pressed in the window; `action` names it.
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
  // Physical pixels per logical pixel; 1 for an unknown window.
  virtual double scale_factor(std::string_view label) const = 0;
  // One handler for every window's events, on the UI thread.
  virtual void set_window_event_handler(std::function<void(const WindowEvent&)> handler) = 0;
};

}  // namespace host
