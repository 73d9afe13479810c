/*
 * Lays out small pages and checks which box lies under a point, which links a page exposes, and
 * where those links lead. Raw hrefs are reported as written; resolving them against the page or
 * its base element is a separate step that drops schemes other than http and https. The point
 * queries and the link lists are run on the same laid out pages, so both views of a link can be
 * compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "laid_page.h"
#include "layout/hit_test.h"
#include "layout/links.h"

namespace {

using layout_test::Laid;
using layout_test::lay_out_page;

// Turns a hit into text the tables can compare: the id where there is one, otherwise the tag name.
// A miss and a node that is not an element get their own words, so they cannot be mistaken for
// each other.
std::string id_of(const dom::Document& doc, std::optional<layout::NodeId> node) {
  if (!node) return "none";
  auto element = layout::node_element(doc, *node);
  if (!element) return "non-element";
  return std::string(doc.get_attribute(*element, "id").value_or(doc.tag(*element)));
}

TEST(HitTest, EdgesSizesAndHostilePoints) {
  // Outer and inner both cover x from 10 to 110 and y from 0 to 50, and #after follows from y 50
  // to 60. The body margin is cleared so that these numbers are also page coordinates.
  Laid laid = lay_out_page("<div id=outer><div id=inner></div></div><div id=after></div>",
                           "body{margin:0} #outer{margin-left:10px;width:100px;height:50px} #inner{height:50px}"
                           "#after{height:10px}",
                           800);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float x, y;
    const char* want;
  };
  // A box includes its left and top edges but not its right and bottom ones, so neighbours never
  // share a point: y = 50 already belongs to #after. NaN and infinite coordinates must miss
  // everything.
  const Case cases[] = {
      {10, 0, "inner"},                              // left and top edges hit; the inner of two equal boxes wins
      {109.99f, 49.99f, "inner"}, {110, 0, "body"},  // the right edge does not hit; body and html tie, body comes later
      {9.99f, 0, "body"},         {50, 50, "after"},  // the bottom edge does not hit
      {50, 60, "none"},           {NAN, 10, "none"},      {10, NAN, "none"},   {inf, 0, "none"},
      {-inf, -inf, "none"},       {1e30f, 1e30f, "none"}, {-1e30f, 5, "none"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(id_of(laid.doc, layout::hit_test(laid.result.root, c.x, c.y)), c.want) << c.x << "," << c.y;
}

TEST(Links, RawHrefsAndLinkBoxes) {
  // The text line fills y 0 to 16 and the two thin blocks 16 to 56. The a.pb element has no height
  // of its own, but its ::before box covers 56 to 86, and #plain starts at 96 because of its
  // margin.
  Laid laid = lay_out_page(
      "<a id=text href='rel/page.html'>ab</a>"
      "<a id=thin href='thin' style='display:block;width:0.5px;height:20px'></a>"
      "<a id=narrow href='narrow' style='display:block;width:0.6px;height:20px'></a>"
      "<a class=pb href='javascript:void(0)'></a>"
      "<a id=plain>no href</a>",
      "body{margin:0;font:16px/16px Ahem} a.pb{display:block;height:0} #plain{display:block;margin-top:40px}"
      "a.pb::before{content:'';display:block;width:30px;height:30px}",
      800);
  std::vector<std::string> hrefs;
  for (const layout::LinkRecord& link : layout::collect_links(laid.result.root, laid.doc)) {
    // One link can yield several records, so repeats in a row are folded into one entry before the
    // order is compared.
    if (hrefs.empty() || hrefs.back() != link.href) hrefs.push_back(link.href);
    // A box has to be wider than half a pixel to count, which drops the 0.5px link and keeps the
    // 0.6px one.
    EXPECT_GT(link.rect.width, 0.5f);
  }
  // A link over a pseudo-element's box counts: the box belongs to the link.
  EXPECT_EQ(hrefs, (std::vector<std::string>{"rel/page.html", "narrow", "javascript:void(0)"}));
  EXPECT_EQ(layout::element_href_at(laid.result.root, laid.doc, 5, 5), "rel/page.html");
  // This point is 10px into the ::before box. The href comes back raw, since schemes are not
  // filtered at this stage.
  EXPECT_EQ(layout::element_href_at(laid.result.root, laid.doc, 5, 16 + 40 + 10), "javascript:void(0)");
  // Here y is 91, below the ::before box and above #plain, so there is no link under the point.
  EXPECT_EQ(layout::element_href_at(laid.result.root, laid.doc, 5, 16 + 40 + 30 + 5), std::nullopt);
  EXPECT_EQ(layout::element_href_at(laid.result.root, laid.doc, NAN, 5), std::nullopt);
}

TEST(Links, ResolvedAgainstTheDocumentAndOnlyHttp) {
  // The query is there to show that a lone fragment keeps it, while a relative path replaces both
  // file name and query.
  const url::Url page = *url::parse("https://example.com/dir/page.html?q=1");
  struct Case {
    const char* href;
    std::optional<std::string> want;
  };
  // URL parsing trims outer spaces, removes tabs and lowercases the scheme. The scheme must
  // therefore be judged on the parsed URL, because a test on the raw text would miss "
  // JavaScript:" and "java\tscript:".
  const Case cases[] = {
      {"a.html", "https://example.com/dir/a.html"},
      {"../up", "https://example.com/up"},
      {"", "https://example.com/dir/page.html?q=1"},
      {"#frag", "https://example.com/dir/page.html?q=1#frag"},
      {"//other.test/x", "https://other.test/x"},
      {"  http://plain.test/ ", "http://plain.test/"},
      {"HTTPS://Upper.Test/", "https://upper.test/"},
      {"javascript:alert(1)", std::nullopt},
      {" JavaScript:alert(1)", std::nullopt},
      {"java\tscript:alert(1)", std::nullopt},
      {"data:text/html,<b>x</b>", std::nullopt},
      {"file:///etc/passwd", std::nullopt},
      {"ftp://files.test/", std::nullopt},
      {"ombrix://settings", std::nullopt},
      {"http://[::1", std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = layout::resolve_link_url(c.href, page);
    EXPECT_EQ(got ? std::optional<std::string>(got->serialize()) : std::nullopt, c.want) << c.href;
  }

  // The base element takes precedence over the page address, so x.html resolves under /root/ on
  // the other host.
  Laid laid = lay_out_page("<base href='https://cdn.test/root/'><a href='x.html'>ab</a><a href='vbscript:x'>cd</a>",
                           "body{margin:0;font:16px/16px Ahem} a{display:block}", 800);
  auto links = layout::collect_resolved_links(laid.result.root, laid.doc, page);
  // Calling front() or back() on an empty list is undefined, so the size is settled first. It is a
  // lower bound because a link may have more than one record.
  ASSERT_GE(links.size(), 2u);
  EXPECT_EQ(links.front().href, "x.html");
  EXPECT_EQ(links.front().url, "https://cdn.test/root/x.html");
  EXPECT_EQ(links.back().href, "vbscript:x");
  // A link that cannot be followed stays in the list with its raw href and simply has no url.
  EXPECT_EQ(links.back().url, std::nullopt);
  auto clicked = layout::resolved_link_at(laid.result.root, laid.doc, page, 5, 5);
  ASSERT_TRUE(clicked);
  EXPECT_EQ(clicked->serialize(), "https://cdn.test/root/x.html");
  // The second link does lie at y = 20, on the line from 16 to 32, but its scheme does not resolve
  // and the click gets nothing.
  EXPECT_EQ(layout::resolved_link_at(laid.result.root, laid.doc, page, 5, 20), std::nullopt);
}

TEST(Links, DeepLinkAncestryIsWalkedOnce) {
  layout::run_on_layout_thread([] {
    // The text sits a thousand spans below its link, so its href can be found only by climbing
    // through all those ancestors. The tags are left open, and the HTML parser closes them at the
    // end of input.
    std::string html = "<a href=deep>";
    for (int i = 0; i < 1000; ++i) html += "<span>";
    html += "x";
    Laid laid = lay_out_page(html, "", 800);
    auto links = layout::collect_links(laid.result.root, laid.doc);
    // A failed ASSERT returns from the lambda alone, which is enough here because nothing follows
    // it in the test.
    ASSERT_FALSE(links.empty());
    for (const auto& link : links) EXPECT_EQ(link.href, "deep");
  });
}

}  // namespace
