/*
 * Groups a box's children into runs in one forward scan, then marks each element's first and last
 * run in a second pass over the finished list. Separately, a thread-local pair holds one fragment
 * and its run; a scope sets and restores it, and the lookup matches it by address.
 */
#include "painter/inline_runs.h"

#include <map>
#include <utility>

#include "paint/box_context.h"
#include "paint/painter_chain.h"

namespace paint {

namespace {

thread_local const layout::LayoutBox* run_box = nullptr;
thread_local const InlineRun* run_of_box = nullptr;

// A text fragment of an inline element inside the box being painted; the
// box's own fragments (or, under an anonymous block, those of the nearest
// element around it) belong to no run here.
bool starts_run(const layout::LayoutBox& child, const css::ComputedStyle* style) {
  return child.text && child.node && !continues_painted_element(child) && style;
}

}  // namespace

std::vector<InlineRun> find_inline_runs(const std::vector<layout::LayoutBox>& children,
                                        const css::ComputedStyle* const* styles) {
  std::vector<InlineRun> runs;
  std::size_t i = 0;
  while (i < children.size()) {
    const layout::LayoutBox& first = children[i];
    if (!starts_run(first, styles[i])) {
      ++i;
      continue;
    }
    // `first` points into `children`, so that vector must outlive the runs and not reallocate.
    InlineRun run{i, i + 1, &first, border_box_of(first)};
    while (run.end < children.size()) {
      const layout::LayoutBox& next = children[run.end];
      if (next.node != first.node || !next.text) break;
      const Rect r = border_box_of(next);
      if (r.y != run.rect.y) break;
      // Gaps between fragments count: x 10, width 30, then x 45, width 20 gives 45 + 20 - 10 = 55.
      run.rect.width = r.x + r.width - run.rect.x;
      ++run.end;
    }
    i = run.end;
    runs.push_back(run);
  }
  std::map<layout::NodeId, std::pair<std::size_t, std::size_t>> element_runs;  // first and last run
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const layout::NodeId node = *children[runs[r].begin].node;
    auto [at, fresh] = element_runs.try_emplace(node, r, r);
    // Runs come in child order, so the last overwrite is the element's last run.
    if (!fresh) at->second.second = r;
  }
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const auto& [first, last] = element_runs.at(*children[runs[r].begin].node);
    runs[r].first_of_element = first == r;
    runs[r].last_of_element = last == r;
  }
  return runs;
}

// Compares addresses: a copy of the fragment gets null.
const InlineRun* inline_run_of(const layout::LayoutBox& box) { return run_box == &box ? run_of_box : nullptr; }

InlineRunScope::InlineRunScope(const layout::LayoutBox& fragment, const InlineRun* run)
    : saved_box_(std::exchange(run_box, &fragment)), saved_run_(std::exchange(run_of_box, run)) {}

// Restores the enclosing scope's pair, so nested scopes must end innermost first.
InlineRunScope::~InlineRunScope() {
  run_box = saved_box_;
  run_of_box = saved_run_;
}

}  // namespace paint
