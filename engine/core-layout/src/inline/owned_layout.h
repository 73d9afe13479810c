#pragma once
// Subtrees that one layout owns. An atomic inline box is laid out as a block
// copy of its subtree, kept by its line; the copy is laid out once and never
// again, so its own inline content may move its atomic children into their
// items instead of copying them, and the block flow and floats inside it
// (each laid out once) may hand the same ownership down. Without this every
// level of nested inline-blocks would copy all the levels below it.
#include "layout/layout_box.h"

namespace layout {

// Offers the next layout of `box` the ownership of its subtree while the
// offer lives (only when `owned`); the earlier offer comes back afterwards.
class OwnedLayoutOffer {
 public:
  OwnedLayoutOffer(const LayoutBox& box, bool owned);
  OwnedLayoutOffer(const OwnedLayoutOffer&) = delete;
  OwnedLayoutOffer& operator=(const OwnedLayoutOffer&) = delete;
  ~OwnedLayoutOffer();

 private:
  const LayoutBox* saved_;
};

// True when `box` was offered; the offer is taken.
bool take_owned_layout(const LayoutBox& box);

// While a scope with `owned` set lives, the atomic boxes that collect_words
// meets are moved into their items.
class ConsumingCollectScope {
 public:
  explicit ConsumingCollectScope(bool owned);
  ConsumingCollectScope(const ConsumingCollectScope&) = delete;
  ConsumingCollectScope& operator=(const ConsumingCollectScope&) = delete;
  ~ConsumingCollectScope();

 private:
  bool saved_;
};

// Whether the collection running now may move atomic boxes; `next` replaces it.
bool exchange_consuming_atomic_boxes(bool next);

}  // namespace layout
