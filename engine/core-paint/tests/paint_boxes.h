#pragma once
// Small box trees with styles for the painter tests. Each box can carry a
// one-pixel outline whose red channel names it, so that the order and
// alpha of the painted rings show what the walk did.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/display_item.h"

namespace paint_boxes {

inline layout::LayoutBox make_box(std::optional<layout::NodeId> node, float x = 0, float y = 0, float w = 10,
                                  float h = 10) {
  layout::LayoutBox box;
  box.node = node;
  box.x = x;
  box.y = y;
  box.width = w;
  box.height = h;
  return box;
}

inline void style(css::StyleTable& styles, layout::NodeId node,
                  std::initializer_list<std::pair<const char*, const char*>> props) {
  for (const auto& [name, value] : props) styles[node].props[name] = value;
}

// A solid one-pixel outline in rgb(tag, 0, 0).
inline void tag_outline(css::StyleTable& styles, layout::NodeId node, int tag) {
  styles[node].props["outline"] = "1px solid rgb(" + std::to_string(tag) + ",0,0)";
}

inline void expect_rect(paint::Rect got, paint::Rect want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.width, want.width);
  EXPECT_FLOAT_EQ(got.height, want.height);
}

struct Ring {
  int tag;
  int alpha;
  friend bool operator==(const Ring&, const Ring&) = default;
};

// The rings of a list in order: every fourth SolidRect starts one
// (nested lists included, depth first).
inline void collect_rings(const paint::DisplayList& list, std::vector<Ring>& out, int& solid_count) {
  for (const paint::DisplayItem& item : list) {
    if (const auto* rect = std::get_if<paint::SolidRect>(&item.variant())) {
      if (solid_count++ % 4 == 0) out.push_back({rect->color.r, rect->color.a});
    } else {
      // Into the nested list of every wrapper item.
      std::visit(
          [&](const auto& wrapper) {
            if constexpr (requires { wrapper.list; }) collect_rings(wrapper.list, out, solid_count);
          },
          item.variant());
    }
  }
}

inline std::vector<Ring> rings(const paint::DisplayList& list) {
  std::vector<Ring> out;
  int count = 0;
  collect_rings(list, out, count);
  return out;
}

inline std::vector<int> ring_tags(const paint::DisplayList& list) {
  std::vector<int> tags;
  for (const Ring& r : rings(list)) tags.push_back(r.tag);
  return tags;
}

}  // namespace paint_boxes
