// Reads arbitrary bytes as a display list: must fail cleanly or read; a list
// that reads writes the same canonical text after another read, and its bounds
// and translation run without a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "paint/display_list_text.h"
#include "paint/item_bounds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto list = paint::parse_display_list(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!list) return 0;
  std::string first = paint::display_list_text(*list);
  auto again = paint::parse_display_list(first);
  if (!again || paint::display_list_text(*again) != first) std::abort();
  for (const paint::DisplayItem& item : *list) {
    paint::RectBounds b = paint::item_bounds(item);
    paint::RectBounds p = paint::item_paint_bounds(item);
    (void)b;
    (void)p;
    (void)paint::translate_item(item, 1.5f, -2.0f);
  }
  return 0;
}
