#pragma once
// The runs of inline elements among a box's children: an element's
// consecutive text fragments on one line, its inline box on that line box
// (CSS 2.2 §9.4.2: an inline box split over lines gives one box per line).
// The element's outline rings each run, and its rounded background is one
// rounded rectangle per run.
#include <cstddef>
#include <vector>

#include "css/cascade.h"
#include "layout/layout_box.h"
#include "paint/display_item.h"

namespace paint {

struct InlineRun {
  std::size_t begin = 0;  // children [begin, end)
  std::size_t end = 0;
  const layout::LayoutBox* first = nullptr;  // children[begin]
  Rect rect;  // from the first fragment's left and top to the last fragment's right, the first's height
  bool first_of_element = false;  // no run of the same element comes before it among the children
  bool last_of_element = false;   // nor after it
};

// The runs among `children`, in child order; `styles[i]` is child i's style
// (a child without one takes part in no run).
std::vector<InlineRun> find_inline_runs(const std::vector<layout::LayoutBox>& children,
                                        const css::ComputedStyle* const* styles);

// The run of the fragment being painted, while a scope names it; null for
// every other box.
const InlineRun* inline_run_of(const layout::LayoutBox& box);

class InlineRunScope {
 public:
  InlineRunScope(const layout::LayoutBox& fragment, const InlineRun* run);
  InlineRunScope(const InlineRunScope&) = delete;
  InlineRunScope& operator=(const InlineRunScope&) = delete;
  ~InlineRunScope();

 private:
  const layout::LayoutBox* saved_box_;
  const InlineRun* saved_run_;
};

}  // namespace paint
