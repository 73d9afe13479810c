// The box record: deep copies, and release without recursion.
#include "layout/layout_box.h"

#include "lib/box_prefetch.h"

namespace layout {

namespace {

bool has_subtree(const LayoutBox& box) { return !box.children.empty() || box.extra_children; }

}  // namespace

constexpr const char* kBoxKindNames[3][2] = {{"Block", "block"}, {"Inline", "inline"}, {"Anonymous", "anonymous"}};

const char* box_kind_name(BoxKind kind) { return kBoxKindNames[static_cast<int>(kind) % 3][0]; }

const char* box_kind_lower_name(BoxKind kind) { return kBoxKindNames[static_cast<int>(kind) % 3][1]; }

LayoutBox::LayoutBox(const LayoutBox& other) = default;
LayoutBox& LayoutBox::operator=(const LayoutBox& other) {
  if (this != &other) {
    LayoutBox copy(other);
    *this = std::move(copy);
  }
  return *this;
}

LayoutBox& LayoutBox::operator=(LayoutBox&& other) noexcept {
  if (this == &other) return *this;
  // `other` may live inside this subtree: take it out first, then release the
  // old subtree (iteratively), then move the taken fields in.
  LayoutBox taken(std::move(other));
  {
    LayoutBox old_children;
    old_children.children = std::move(children);
    old_children.extra_children = std::move(extra_children);
  }
  LayoutBox& other_fields = taken;
  node = other_fields.node;
  style_node = other_fields.style_node;
  inline_containing_block = other_fields.inline_containing_block;
  children = std::move(other_fields.children);
  tag = std::move(other_fields.tag);
  text = std::move(other_fields.text);
  paint_hint = std::move(other_fields.paint_hint);
  baseline = other_fields.baseline;
  first_baseline = other_fields.first_baseline;
  x = other_fields.x;
  y = other_fields.y;
  width = other_fields.width;
  height = other_fields.height;
  for (int i = 0; i < 4; ++i) {
    padding[i] = other_fields.padding[i];
    border[i] = other_fields.border[i];
    margin[i] = other_fields.margin[i];
  }
  colspan = other_fields.colspan;
  rowspan = other_fields.rowspan;
  payload_a = std::move(other_fields.payload_a);
  list_ordinal = other_fields.list_ordinal;
  extra_children = std::move(other_fields.extra_children);
  intrinsic_size = other_fields.intrinsic_size;
  font_size = other_fields.font_size;
  inline_fade = other_fields.inline_fade;
  box_id = other_fields.box_id;
  flex_sized = other_fields.flex_sized;
  image_missing = other_fields.image_missing;
  preformatted = other_fields.preformatted;
  no_probe_memo = other_fields.no_probe_memo;
  own_block_fragment = other_fields.own_block_fragment;
  space_before = other_fields.space_before;
  preformatted_wrap = other_fields.preformatted_wrap;
  kind = other_fields.kind;
  background_image = std::move(other_fields.background_image);
  mask_image = std::move(other_fields.mask_image);
  image = std::move(other_fields.image);
  replaced = other_fields.replaced;
  inline_alt = other_fields.inline_alt;
  inline_underline = other_fields.inline_underline;
  no_decor = other_fields.no_decor;
  table_part = other_fields.table_part;
  children_adjoin_memo = other_fields.children_adjoin_memo;
  return *this;
}

LayoutBox::~LayoutBox() {
  if (!has_subtree(*this)) return;
  // Depth first, by pointer: a box's lists are released once no child in
  // them holds a list of its own, so each release meets leaves only, while
  // the boxes it checked are still in cache, and no box is moved. Last
  // children first: the end of a tree just laid out is what the cache holds.
  struct Visit {
    LayoutBox* box;
    std::size_t left;  // children not yet checked: the parked ones, then the own ones, from the back
  };
  auto unchecked = [](const LayoutBox& box) {
    return box.children.size() + (box.extra_children ? box.extra_children->size() : 0);
  };
  std::vector<Visit> stack{{this, unchecked(*this)}};
  while (!stack.empty()) {
    Visit& visit = stack.back();
    LayoutBox& box = *visit.box;
    const std::size_t own = box.children.size();
    LayoutBox* inner = nullptr;
    while (visit.left > 0 && !inner) {
      const std::size_t i = --visit.left;
      const bool in_own = i < own;
      const std::span<LayoutBox> list = in_own ? std::span<LayoutBox>(box.children) : *box.extra_children;
      const std::size_t at = in_own ? i : i - own;
      // Checked here, then released with its list: both read the box.
      if (const LayoutBox* next = box_behind(list, at)) prefetch_box(*next);
      LayoutBox& child = list[at];
      if (has_subtree(child)) inner = &child;
    }
    if (inner) {
      stack.push_back({inner, unchecked(*inner)});
      continue;
    }
    std::vector<LayoutBox>().swap(box.children);
    box.extra_children.reset();
    stack.pop_back();
  }
}

Rect LayoutBox::border_box() const {
  return {x - padding[kLeft] - border[kLeft], y - padding[kTop] - border[kTop],
          width + padding[kLeft] + padding[kRight] + border[kLeft] + border[kRight],
          height + padding[kTop] + padding[kBottom] + border[kTop] + border[kBottom]};
}

}  // namespace layout
