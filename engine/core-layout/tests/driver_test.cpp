/*
 * Tests the layout driver: the state a layout leaves behind for later queries, the measuring of
 * size containers, and the call counters with their runaway guard. Several results are read
 * through free functions such as root_font_size and layout_parent after the layout has returned,
 * so each check must follow the layout it is about. Counter tests run their body through
 * run_on_layout_thread to start from zero and copy results out through captured variables.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "css/container_query.h"
#include "css/style_document.h"
#include "html/parser.h"
#include "layout/driver.h"
#include "layout/length.h"
#include "lib/layout_switches.h"

namespace {

using layout::ApproxTextMeasure;

TEST(Driver, EmptyDocumentGivesTheRootAlone) {
  dom::Document doc;
  const ApproxTextMeasure m;
  auto root = layout::style_and_layout_box(doc, "", 1280, m);
  ASSERT_TRUE(root);
  EXPECT_EQ(*root->tag, "#document");
  EXPECT_EQ(root->kind, layout::BoxKind::Block);
  EXPECT_TRUE(root->children.empty());
  EXPECT_EQ(root->width, 1280);
  EXPECT_EQ(layout::viewport_size().second, 800.0f);
  // The viewport height is set by each layout. A width of 0 still gives a height of 1, so it never
  // reaches 0 here.
  ASSERT_TRUE(layout::style_and_layout_box(doc, "", 0, m));
  EXPECT_EQ(layout::viewport_size().second, 1.0f);
}

TEST(Driver, RootFontSizeComesFromTheHtmlElement) {
  const ApproxTextMeasure m;
  dom::Document doc = html::parse_document("<p>x</p>");
  ASSERT_TRUE(layout::style_and_layout(doc, "html { font-size: 20px }", 800, m));
  EXPECT_EQ(layout::root_font_size(), 20.0f);
  // rem takes the root size of the last layout, 2 × 20 = 40; the 16 passed in is the em size and
  // must not matter.
  EXPECT_EQ(layout::eval_length("2rem", 16, 0), 40.0f);
  ASSERT_TRUE(layout::style_and_layout(doc, "", 800, m));
  // Without the html rule the size goes back to 16, which shows that the 20 of the layout before
  // is not carried over.
  EXPECT_EQ(layout::root_font_size(), 16.0f);
  ASSERT_TRUE(layout::style_and_layout(doc, "html { font-size: larger }", 800, m));
  // One step larger is 16 × 1.2 = 19.2, which has no exact float, hence the tolerant comparison.
  EXPECT_FLOAT_EQ(layout::root_font_size(), 19.2f);
}

TEST(Driver, RemembersParentsAndImageSizes) {
  const ApproxTextMeasure m;
  dom::Document doc = html::parse_document("<div><img></div>");
  ASSERT_TRUE(layout::style_and_layout(doc, "", 800, m));
  std::vector<dom::NodeId> all;
  doc.descendants(doc.root(), all);
  // The root is left out because it has no parent to compare; its empty answer is checked on its
  // own below.
  for (dom::NodeId id : all)
    if (id != doc.root()) EXPECT_EQ(layout::layout_parent(id), doc.parent(id)) << id;
  EXPECT_EQ(layout::layout_parent(doc.root()), std::nullopt);
  layout::set_image_sizes({{7, {40.0f, 30.0f}}});
  EXPECT_EQ(layout::image_size(7), (std::pair<float, float>{40, 30}));
  EXPECT_EQ(layout::image_size(8), std::nullopt);
  // Setting the sizes replaces the whole table, so an empty one forgets node 7. It also leaves no
  // image sizes behind for tests that follow.
  layout::set_image_sizes({});
  EXPECT_EQ(layout::image_size(7), std::nullopt);
}

TEST(Driver, MeasuresSizeContainersOnly) {
  dom::Document doc = html::parse_document(
      "<div id=a></div><div id=b></div><div id=c></div><div id=d></div><div id=e></div>");
  // Three of the five should count: a by its type, b by the type after the slash, and e because
  // the keyword is matched without regard to case. The shorthand of c holds a name alone, and d is
  // explicitly normal.
  css::StyleTable styles = css::style_document(doc,
                                               "#a { container-type: inline-size }"
                                               "#b { container: card / inline-size }"
                                               "#c { container: inline-size }"
                                               "#d { container-type: normal }"
                                               "#e { container-type: SIZE }",
                                               800);
  layout::LayoutBox root;
  std::vector<dom::NodeId> all;
  doc.descendants(doc.root(), all);
  std::map<std::string, dom::NodeId> by_id;
  for (dom::NodeId id : all)
    if (auto v = doc.get_attribute(id, "id")) {
      by_id[std::string(*v)] = id;
      layout::LayoutBox b;
      b.node = id;
      // The boxes are made by hand. Using the node id as the width gives each box a different
      // size, so a size stored under the wrong node would show.
      b.width = static_cast<float>(id);
      b.height = 5;
      root.children.push_back(std::move(b));
    }
  layout::ContainerSizeMap sizes;
  layout::measure_containers(root, styles, sizes);
  EXPECT_EQ(sizes.size(), 3u);
  EXPECT_TRUE(sizes.count(by_id["a"]));
  EXPECT_TRUE(sizes.count(by_id["b"]));
  EXPECT_TRUE(sizes.count(by_id["e"]));
  // Indexing a map inserts missing keys, so the count and the lookups are checked before this
  // line.
  EXPECT_EQ(sizes[by_id["a"]], (std::pair<float, float>{static_cast<float>(by_id["a"]), 5}));
}

TEST(Driver, StatisticsLine) {
  std::string before = layout::layout_stats_line();
  EXPECT_TRUE(before.starts_with("[layout-stats] layout_block calls="));
  EXPECT_TRUE(before.ends_with("\n"));
  // Fresh thread, fresh totals.
  std::string line;
  layout::run_on_layout_thread([&] {
    // Box 0 adds to the calls but not to the boxes. The four calls therefore give two boxes, 5 and
    // 2; the second call for 5 is the one redundant relayout and makes the maximum 2.
    layout::record_layout_call(0);
    layout::record_layout_call(5);
    layout::record_layout_call(5);
    layout::record_layout_call(2);
    layout::record_collect_words_call();
    line = layout::layout_stats_line();
  });
  // The line is read here without further waiting, so run_on_layout_thread must not return before
  // its callback has finished.
  EXPECT_EQ(line, "[layout-stats] layout_block calls=4 collect_words=1 boxes=2 redundant-relayouts=1 max-per-box=2\n");
}

TEST(Driver, RunawayGuardCountsOneLayoutAndAborts) {
  layout::run_on_layout_thread([] {
    testing::internal::CaptureStderr();
    // The message comes with the millionth call, so the loop makes exactly that many. The width
    // 12.25 is a tie at one decimal and prints as 12.2.
    for (int i = 0; i < 1'000'000; ++i) layout::count_guarded_call(std::string("div"), 3, 2, 12.25f);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "[layout-guard] 1M calls; tag=Some(\"div\") node=Some(3) children=2 w=12.2\n");
    // This brings the total to 29,999,999, one short of the limit, so that the next call is the
    // one that throws.
    for (int i = 1'000'000; i < 29'999'999; ++i) layout::count_guarded_call(std::nullopt, std::nullopt, 0, 0);
    try {
      layout::count_guarded_call(std::string("p"), std::nullopt, 0, 0);
      ADD_FAILURE() << "no abort at 30M";
    } catch (const layout::LayoutAborted& e) {
      EXPECT_STREQ(e.what(), "[layout-guard] runaway layout: 30M calls at tag=Some(\"p\")");
    }
    // A new layout starts the count afresh.
    dom::Document doc;
    const ApproxTextMeasure m;
    testing::internal::CaptureStderr();
    // The count is again one short of the limit. Were it not reset by layout_document, the next
    // guarded call would throw.
    for (int i = 0; i < 29'999'999; ++i) layout::count_guarded_call(std::nullopt, std::nullopt, 0, 0);
    ASSERT_TRUE(layout::layout_document(doc, {}, 100, m));
    EXPECT_NO_THROW(layout::count_guarded_call(std::nullopt, std::nullopt, 0, 0));
    testing::internal::GetCapturedStderr();
  });
}

}  // namespace

namespace {

// Walks the tree with its own stack and returns the width of the first box whose element has this
// id. A missing box gives -1, which matches no expected width and so fails the comparison.
float width_of(const dom::Document& doc, const layout::LayoutBox& root, std::string_view id) {
  std::vector<const layout::LayoutBox*> stack{&root};
  while (!stack.empty()) {
    const layout::LayoutBox* b = stack.back();
    stack.pop_back();
    if (b->node && doc.get_attribute(*b->node, "id") == id) return b->width;
    for (const auto& c : b->children) stack.push_back(&c);
  }
  return -1;
}

TEST(Driver, ContainerRulesSeeTheMeasuredSizes) {
  const ApproxTextMeasure m;
  struct Case {
    const char* container;
    float inner_width;
  };
  // The container is 300px wide, so the max-width condition of 400px holds as soon as its size is
  // known. The paragraph is then 50px wide; otherwise it fills the 300px.
  const char* rules = "#c{width:300px} @container (max-width: 400px) { #in { width: 50px } }";
  const Case cases[] = {
      {"container-type: inline-size", 50},
      {"container: card / inline-size", 50},
      {"container: inline-size", 300},  // a name only: no size container, one pass
      {"container-type: normal", 300},
  };
  for (const Case& c : cases) {
    dom::Document doc = html::parse_document("<div id=c><p id=in>x</p></div>");
    auto laid = layout::style_and_layout(doc, std::string(rules) + " #c{" + c.container + "}", 800, m);
    ASSERT_TRUE(laid);
    EXPECT_EQ(width_of(doc, laid->root, "in"), c.inner_width) << c.container;
    std::vector<dom::NodeId> all;
    doc.descendants(doc.root(), all);
    // Measured sizes are wanted only while the styles are worked out again. Left in place, they
    // could answer container queries for another document that uses the same node ids.
    for (dom::NodeId id : all) EXPECT_FALSE(css::container_size(id)) << "sizes left installed";
  }
  // A named query needs that name.
  dom::Document doc = html::parse_document("<div id=c><p id=in>x</p></div>");
  // The width condition would hold, 300 being under 400, but the container is called card and the
  // query asks for other, so the rule must not apply.
  auto laid = layout::style_and_layout(
      doc, "#c{width:300px;container: card / inline-size} @container other (max-width: 400px) { #in { width: 50px } }",
      800, m);
  ASSERT_TRUE(laid);
  EXPECT_EQ(width_of(doc, laid->root, "in"), 300);
}

}  // namespace
