#pragma once
// The engine front end's per-thread slots: the page a script's geometry query
// lays out again, the natural sizes of the images decoded so far, and the
// flag that stops frames from loading frames. Each slot is created empty on
// first use on a thread and never crosses threads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dom/shared_document.h"
#include "layout/driver.h"
#include "shot/session_image.h"

namespace shot {

struct CurrentPage {
  std::string author_css;
  dom::SharedDocument document;
  uint32_t viewport_width = 0;
};

// Replaces the thread's current page. When `document` is not the stored
// page's document, the image sizes of the old page are dropped too: node ids
// of two documents collide, and a new page must never lay out with an old
// page's sizes.
void set_current_page(const dom::SharedDocument& document, std::string_view author_css, uint32_t viewport_width);
// A copy of the thread's current page, or nothing when none was ever set.
std::optional<CurrentPage> current_page();

// Adds (or overwrites) each image's size in the thread's image-size map.
void remember_image_sizes(const SessionImageMap& images);
// Adds one size (an image that script geometry decoded itself).
void remember_image_size(dom::NodeId id, float width, float height);
bool has_image_size(dom::NodeId id);
// A copy of the thread's image-size map, for layout::set_image_sizes.
layout::ImageSizeMap remembered_image_sizes();
// A fresh map of the images' sizes, not touching the thread's map.
layout::ImageSizeMap image_size_map(const SessionImageMap& images);

// True while a page load on this thread renders its frames.
bool loading_frames();
void set_loading_frames(bool on);

}  // namespace shot
