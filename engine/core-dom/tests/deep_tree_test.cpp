// Page input decides tree depth: every walk must handle a very deep chain
// without recursion (these run on the default 8 MiB test thread stack).
#include <gtest/gtest.h>

#include <memory>

#include "dom/document.h"
#include "dom/text_walk.h"

using dom::NodeId;

namespace {

constexpr size_t kDepth = 200000;

// document > div > div > ... > text "end", with a declarative template at the bottom.
std::unique_ptr<dom::Document> deep_chain(NodeId& deepest) {
  auto d = std::make_unique<dom::Document>();
  NodeId at = d->root();
  for (size_t i = 0; i < kDepth; ++i) {
    NodeId e = d->create_element("div");
    EXPECT_TRUE(d->append_child(at, e));
    at = e;
  }
  deepest = at;
  EXPECT_TRUE(d->append_child(at, d->create_text("end")));
  return d;
}

TEST(DeepTree, WalksUseExplicitStacks) {
  NodeId deepest;
  auto d = deep_chain(deepest);
  std::vector<NodeId> all;
  d->descendants(d->root(), all);
  EXPECT_EQ(all.size(), kDepth + 2);
  EXPECT_EQ(js::text_content_of(*d, d->root()), "end");

  NodeId t = d->create_element("template");
  d->set_attribute(t, "shadowrootmode", "open");
  NodeId contents = d->create_fragment();
  ASSERT_TRUE(d->append_child(t, contents));
  ASSERT_TRUE(d->append_child(deepest, t));
  d->attach_declarative_shadow_roots();
  EXPECT_EQ(d->shadow_root_of(deepest), contents);

  // Deep ancestry walks: focusability, containing shadow root, the cycle check.
  NodeId button = d->create_element("button");
  ASSERT_TRUE(d->append_child(contents, button));
  EXPECT_TRUE(d->is_focusable(button));
  EXPECT_EQ(d->containing_shadow_root(button), contents);
  EXPECT_FALSE(d->append_child(button, 1));
  EXPECT_FALSE(d->active_element());
  d->apply_autofocus();
  EXPECT_FALSE(d->focused());

  d.reset();  // dropping the document must not recurse either
}

}  // namespace
