/*
 * Keeps per-thread state for the page being worked on: the page itself, the sizes of its images by
 * node id, and a frame-loading flag. Setting a page of another document empties the sizes, so that
 * one document's node ids do not find another's images. Readers receive copies, so no borrow lasts
 * beyond a call.
 */
#include "shot/engine_thread_state.h"

#include "base/thread_cell.h"

namespace shot {

namespace {

thread_local base::ThreadCell<std::optional<CurrentPage>> thread_current_page;
thread_local base::ThreadCell<layout::ImageSizeMap> thread_image_sizes;
// A plain word: read and written only by the page loader, never borrowed.
thread_local bool thread_loading_frames = false;

std::pair<float, float> image_size_of(const SessionImage& image) {
  return {static_cast<float>(image.width), static_cast<float>(image.height)};
}

}  // namespace

void set_current_page(const dom::SharedDocument& document, std::string_view author_css, uint32_t viewport_width) {
  bool same_document = false;
  {
    auto page = thread_current_page.borrow_mut();
    // This comparison has to precede the assignment, which overwrites the old document. New CSS or
    // a new width for the same document keeps the remembered sizes.
    same_document = page->has_value() && (*page)->document == document;
    *page = CurrentPage{std::string(author_css), document, viewport_width};
  }
  if (!same_document) thread_image_sizes.borrow_mut()->clear();
}

std::optional<CurrentPage> current_page() { return *thread_current_page.borrow(); }

void remember_image_sizes(const SessionImageMap& images) {
  auto sizes = thread_image_sizes.borrow_mut();
  for (const auto& [id, image] : images) (*sizes)[id] = image_size_of(image);
}

void remember_image_size(dom::NodeId id, float width, float height) {
  (*thread_image_sizes.borrow_mut())[id] = {width, height};
}

bool has_image_size(dom::NodeId id) { return thread_image_sizes.borrow()->contains(id); }

layout::ImageSizeMap remembered_image_sizes() { return *thread_image_sizes.borrow(); }

// Works from its argument alone and leaves the thread's remembered sizes as they are.
layout::ImageSizeMap image_size_map(const SessionImageMap& images) {
  layout::ImageSizeMap sizes;
  for (const auto& [id, image] : images) sizes[id] = image_size_of(image);
  return sizes;
}

bool loading_frames() { return thread_loading_frames; }
void set_loading_frames(bool on) { thread_loading_frames = on; }

}  // namespace shot
