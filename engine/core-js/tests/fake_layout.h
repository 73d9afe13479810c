#pragma once
// A fake layout for page-script tests: the embedder's layout callback hands
// in fixed boxes by element id, counts its relayouts and, when asked, grows
// every width by one pixel a relayout.
#include <string>
#include <utility>
#include <vector>

#include "dom/shared_document.h"
#include "js/dom_bindings.h"

namespace fake_layout {

inline std::vector<std::pair<std::string, js::NodeBox>> g_boxes;
inline dom::SharedDocument* g_doc = nullptr;
inline int g_relayouts = 0;
inline bool g_growing = false;

inline void boxes_by_id() {
  ++g_relayouts;
  js::NodeBoxMap map;
  auto d = (*g_doc)->borrow();
  std::vector<size_t> all;
  d->descendants(d->root(), all);
  for (size_t n : all)
    for (const auto& [id, box] : g_boxes)
      if (d->get_attribute(n, "id") == id) {
        js::NodeBox b = box;
        if (g_growing) b.width += static_cast<float>(g_relayouts);
        map[n] = b;
      }
  js::set_layout_snapshot(std::move(map));
}

}  // namespace fake_layout
