// Containing blocks (CSS 2.2 §10.1): a positioned block's padding box holds
// its absolutely positioned descendants; a transformed, filtered,
// perspective, will-change or contained block also holds the fixed ones
// (CSS Transforms 1 §2, Filter Effects 1 §3, CSS Containment 2 §3).
#include "block/containing_blocks.h"

#include <cmath>

#include "base/ascii.h"
#include "base/thread_cell.h"
#include "base/unicode.h"
#include "css/computed_style.h"
#include "words/white_space_words.h"

namespace layout {

namespace {

// The state one thread's layout shares. The 800 by 500 rectangle stands only until
// set_initial_containing_block replaces it.
struct ContainingBlocks {
  Rect absolute{0, 0, 800, 500};
  std::optional<Rect> fixed;
};

thread_local base::ThreadCell<ContainingBlocks> containing_blocks;

// A null style and an unset property both come back as an empty view, so callers need a single
// emptiness test.
std::string_view trimmed_cb_value(const css::ComputedStyle* style, css::PropertyId name) {
  if (!style) return {};
  auto v = style->get(name);
  return v ? base::trim_white_space(*v) : std::string_view{};
}

// The value is not parsed: whatever is neither blank nor "none", in either letter case, counts as
// present.
bool present_and_not_none(const css::ComputedStyle* style, css::PropertyId name) {
  std::string_view v = trimmed_cb_value(style, name);
  return !v.empty() && !base::equals_ignore_ascii_case(v, "none");
}

// A null style provides nothing. The last two properties are handed over untrimmed because their
// tests split the value into words themselves.
bool provides_fixed_block(const css::ComputedStyle* style) {
  if (!style) return false;
  using P = css::PropertyId;
  for (P name : {P::kTransform, P::kTranslate, P::kRotate, P::kScale, P::kFilter, P::kBackdropFilter})
    if (present_and_not_none(style, name)) return true;
  if (has_perspective(style)) return true;
  if (auto v = style->get(css::PropertyId::kWillChange); v && will_change_establishes(*v)) return true;
  if (auto v = style->get(css::PropertyId::kContain); v && contain_establishes(*v)) return true;
  return false;
}

}  // namespace

Rect absolute_containing_block() { return containing_blocks.borrow()->absolute; }
std::optional<Rect> fixed_containing_block() { return containing_blocks.borrow()->fixed; }

// Clearing the fixed rectangle matters as much as setting the absolute one: the store outlives a
// layout, and layout_document calls this before any block is laid out.
void set_initial_containing_block(const Rect& rect) {
  auto cbs = containing_blocks.borrow_mut();
  cbs->absolute = rect;
  cbs->fixed.reset();
}

bool has_perspective(const css::ComputedStyle* style) { return present_and_not_none(style, css::PropertyId::kPerspective); }

// Walks the comma-separated items, so "opacity, transform" fails on "opacity" and matches on the
// second item. Without a comma, substr takes all that remains and the loop ends after that item.
bool will_change_establishes(std::string_view value) {
  for (std::string_view rest = value;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = base::trim_white_space(rest.substr(0, comma));
    if (item == "transform" || item == "perspective" || item == "filter") return true;
    if (comma == std::string_view::npos) return false;
    rest = rest.substr(comma + 1);
  }
}

// Whole words are compared, so "size layout" matches through its second word while "size" alone
// does not.
bool contain_establishes(std::string_view value) {
  for (std::string_view word : words::split_white_space(value))
    if (word == "layout" || word == "paint" || word == "content" || word == "strict") return true;
  return false;
}

bool is_positioned_style(const css::ComputedStyle* style) {
  std::string_view p = trimmed_cb_value(style, css::PropertyId::kPosition);
  return p == "relative" || p == "absolute" || p == "fixed" || p == "sticky";
}

// The box's x and y are the corner of its content, so the padding is subtracted to reach the outer
// corner. With x 20, width 100 and 5 of padding on both sides, the result starts at 15 and is 110
// wide. An indefinite content height gives height 0, leaving out the vertical padding too.
Rect padding_box_rect(const LayoutBox& box, std::optional<float> definite_content_height) {
  return Rect{box.x - box.padding[kLeft], box.y - box.padding[kTop],
              box.padding[kLeft] + box.width + box.padding[kRight],
              definite_content_height ? box.padding[kTop] + *definite_content_height + box.padding[kBottom] : 0.0f};
}

ContainingBlockScope::ContainingBlockScope(const LayoutBox& box, const css::ComputedStyle* style,
                                           std::optional<float> definite_content_height) {
  positioned_ = is_positioned_style(style);
  auto cbs = containing_blocks.borrow_mut();
  // Both rectangles are saved before the early return below, because the destructor writes them
  // back even for a block that changed nothing.
  saved_absolute_ = cbs->absolute;
  saved_fixed_ = cbs->fixed;
  const bool fixed = provides_fixed_block(style);
  if (!fixed && !positioned_) return;
  const Rect rect = padding_box_rect(box, definite_content_height);
  if (fixed) cbs->fixed = rect;
  if (positioned_) cbs->absolute = rect;
}

// Nested blocks end in the reverse of the order they began, so each one puts back exactly what it
// found. The scope must therefore live and end on the thread that made it, around the layout of
// its descendants.
ContainingBlockScope::~ContainingBlockScope() {
  auto cbs = containing_blocks.borrow_mut();
  cbs->absolute = saved_absolute_;
  cbs->fixed = saved_fixed_;
}

}  // namespace layout
