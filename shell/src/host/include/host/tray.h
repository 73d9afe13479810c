#pragma once
// The tray icon and its menu. Called on the UI thread.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace host {

struct TrayMenuItem {
  std::string id;
  std::string label;
};

// What happened on the icon itself. Linux indicators know no double click:
// their secondary activation (a middle click) is reported as DoubleClick.
enum class TrayIconEvent : unsigned char { Click, DoubleClick, Enter, Move, Leave };

struct TrayOptions {
  std::string tooltip;
  std::vector<TrayMenuItem> menu;
  // The icon, `width` x `height` RGBA pixels, rows from the top.
  std::vector<uint8_t> rgba;
  uint32_t width = 0;
  uint32_t height = 0;
};

class Tray {
 public:
  virtual ~Tray() = default;
  virtual base::Result<void> create_tray(std::string_view id, const TrayOptions& options) = 0;
  virtual bool has_tray(std::string_view id) const = 0;
  virtual base::Result<void> set_tray_icon(std::string_view id, std::span<const uint8_t> rgba, uint32_t width,
                                           uint32_t height) = 0;
  // One handler for every tray's menu clicks (the item id) and icon events.
  virtual void set_tray_handlers(std::function<void(std::string_view item_id)> on_menu,
                                 std::function<void(TrayIconEvent)> on_icon) = 0;
};

}  // namespace host
