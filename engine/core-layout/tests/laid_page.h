#pragma once
// A page styled and laid out with the Ahem measurer, and its boxes by id.
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "html/parser.h"
#include "layout/driver.h"
#include "layout/text_measure.h"

namespace layout_test {

struct Laid {
  dom::Document doc;
  layout::StyledLayout result;
};

// `sheet` is the page's whole style text.
inline Laid lay_out_page(std::string_view html, const std::string& sheet, float width,
                         const layout::TextMeasure& measure) {
  Laid laid;
  laid.doc = html::parse_document(html);
  auto r = layout::style_and_layout(laid.doc, sheet, width, measure);
  EXPECT_TRUE(r) << (r ? "" : r.error());
  if (r) laid.result = std::move(*r);
  return laid;
}

inline Laid lay_out_page(std::string_view html, const std::string& sheet, float width) {
  return lay_out_page(html, sheet, width, layout::AhemTextMeasure{});
}

// The first box in pre-order whose node is the element with this id.
inline const layout::LayoutBox* find_id(const dom::Document& doc, const layout::LayoutBox& root, std::string_view id) {
  std::vector<const layout::LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const layout::LayoutBox* b = stack.back();
    stack.pop_back();
    if (b->node && b->tag && doc.get_attribute(*b->node, "id") == id) return b;
    for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
  }
  return nullptr;
}

}  // namespace layout_test
