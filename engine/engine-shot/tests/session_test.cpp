// Live sessions: refresh only on change, hover rules and the hovered chain,
// selection over painted text, clicks with their link targets and form
// effects, resize, video ticks, bands from the tile cache with their
// clamping, the whole-page repaint, console evaluation, and the images a
// URL page's canvases may read back.
#include "shot/session.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../core-demux/tests/clip_fixtures.h"
#include "base/json.h"
#include "css/pseudo_class.h"
#include "js/value.h"
#include "layout/driver.h"
#include "loader_sites.h"
#include "paint/rasterize.h"
#include "shot/local_file_url.h"

namespace shot::session_test {

using Rgba = std::array<uint8_t, 4>;

FontSet builtin_set() { return {builtin_text_font(), builtin_mono_font()}; }

// Every session lives and dies on one thread with layout's stack.
template <class Body>
void on_engine_thread(Body body) {
  layout::run_on_layout_thread([&] { body(); });
}

Session open_page(std::string_view html, std::string_view css = "", uint32_t width = 200) {
  base::Result<Session> s = Session::open_html(html, css, width, builtin_set());
  base::check(s.has_value(), "the built-in faces parse");
  return std::move(*s);
}

Session open_location(const std::string& url, uint32_t width = 200) {
  base::Result<Session> s = Session::open_url(url, width, builtin_set());
  if (!s) ADD_FAILURE() << s.error();
  base::check(s.has_value(), "the page loads");
  return std::move(*s);
}

dom::NodeId element_with_id(const Session& s, std::string_view id) {
  auto doc = s.document()->borrow();
  for (dom::NodeId n = 0; n < doc->size(); ++n)
    if (doc->node(n).element() && doc->get_attribute(n, "id") == id) return n;
  ADD_FAILURE() << "no element #" << id;
  return 0;
}

std::optional<std::string> attribute(const Session& s, std::string_view id, std::string_view name) {
  const dom::NodeId n = element_with_id(s, id);
  auto doc = s.document()->borrow();
  auto value = doc->get_attribute(n, name);
  return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

// A text control's value as typing left it (never its value attribute).
std::optional<std::string> control_value(const Session& s, std::string_view id) {
  const dom::NodeId n = element_with_id(s, id);
  auto doc = s.document()->borrow();
  auto value = doc->input_value(n);
  return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

// The centre of the element's painted box.
std::pair<float, float> centre_of(const Session& s, std::string_view id) {
  const layout::Rect& r = s.paint_state()->geometry.at(element_with_id(s, id));
  return {r.x + r.width / 2, r.y + r.height / 2};
}

Rgba pixel(const paint::Canvas& c, uint32_t x, uint32_t y) {
  const size_t at = c.byte_offset(x, y);
  return {c.pixels[at], c.pixels[at + 1], c.pixels[at + 2], c.pixels[at + 3]};
}

std::filesystem::path scratch_folder(const std::string& name) {
  auto dir = std::filesystem::path(::testing::TempDir()) / ("ombrix-session-" + name + "-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir;
}

std::string write_page(const std::filesystem::path& dir, const std::string& name, const std::string& text) {
  std::ofstream(dir / name, std::ios::binary) << text;
  return *file_url_of_path((dir / name).string());
}

TEST(SessionRefresh, RunsOnlyWhenTheDocumentCssWidthOrDirtyFlagChanged) {
  on_engine_thread([] {
    Session s = open_page("<p id=p>hello</p>");
    EXPECT_FALSE(s.paint_state().has_value());  // nothing is laid out before the first refresh
    s.refresh();
    ASSERT_TRUE(s.paint_state().has_value());
    EXPECT_EQ(s.counters().layouts, 1u);
    const FrameStamp painted = s.frame_stamp();
    s.refresh();
    s.links();
    s.select_text(0, 0, 10, 10);
    EXPECT_EQ(s.counters().layouts, 1u);
    EXPECT_EQ(s.frame_stamp(), painted);

    // A band twice at the same top: the second rasterises no row.
    s.render_band(0, 50);
    EXPECT_EQ(s.counters().tile_rows, 1u);
    s.render_band(0, 50);
    EXPECT_EQ(s.counters().tile_rows, 1u);
    EXPECT_EQ(s.counters().layouts, 1u);

    // A script change of the document is seen by the next refresh.
    ASSERT_TRUE(s.eval("document.getElementById('p').textContent = 'changed'; 1").has_value());
    EXPECT_NE(s.frame_stamp(), painted);
    s.render_band(0, 50);
    EXPECT_EQ(s.counters().layouts, 2u);
    EXPECT_EQ(s.counters().tile_rows, 2u);  // new content: the row is drawn again
  });
}

TEST(SessionRefresh, PageHeightFollowsTheContentWithinItsBounds) {
  on_engine_thread([] {
    struct Case {
      const char* html;
      uint32_t want;
    };
    const Case cases[] = {
        {"<body style=margin:0><div style=height:10px></div>", 64},
        {"<body style=margin:0><div style=height:1000px></div>", 1016},
        {"<body style=margin:0><div style=height:600000px></div>", 500000},
    };
    for (const Case& c : cases) {
      Session s = open_page(c.html);
      s.refresh();
      EXPECT_EQ(s.page_height(), c.want) << c.html;
    }
  });
}

TEST(HoverRuleScan, SimpleCompoundsBecomeRulesAndTheRestMarkTheScanComplex) {
  struct Case {
    const char* css;
    size_t rules;
    std::optional<std::string> tag, id;
    std::vector<std::string> classes;
    bool complex;
  };
  const Case cases[] = {
      {"a.nav:hover{}", 1, "a", std::nullopt, {"nav"}, false},
      {"A:hover{}", 1, "a", std::nullopt, {}, false},
      {"#x:hover{}", 1, std::nullopt, "x", {}, false},
      {"ul > li.a.b:hover{}", 1, "li", std::nullopt, {"a", "b"}, false},
      {"#x#y:hover{}", 1, std::nullopt, "y", {}, false},
      {"li:not(:hover){}", 0, {}, {}, {}, true},
      {"a:hover.b{}", 0, {}, {}, {}, true},
      {"*:hover{}", 0, {}, {}, {}, true},
      {":hover{}", 0, {}, {}, {}, true},
      {"a:focus:hover{}", 0, {}, {}, {}, true},
      {"a[href]:hover{}", 0, {}, {}, {}, true},
      {"a.:hover{}", 0, {}, {}, {}, true},
      {"\xC3\xA9:hover{}", 0, {}, {}, {}, true},
  };
  for (const Case& c : cases) {
    const HoverRuleScan scan = scan_hover_rules(c.css);
    EXPECT_TRUE(scan.has_hover_rules) << c.css;
    EXPECT_EQ(scan.complex_hover, c.complex) << c.css;
    ASSERT_EQ(scan.rules.size(), c.rules) << c.css;
    if (c.rules == 0) continue;
    EXPECT_EQ(scan.rules[0].tag, c.tag) << c.css;
    EXPECT_EQ(scan.rules[0].id, c.id) << c.css;
    EXPECT_EQ(scan.rules[0].classes, c.classes) << c.css;
  }
  const HoverRuleScan none = scan_hover_rules("a:focus{color:red} p.hover{}");
  EXPECT_FALSE(none.has_hover_rules);
  EXPECT_FALSE(none.complex_hover);
  EXPECT_TRUE(none.rules.empty());
  // Each occurrence is scanned: a simple one beside a complex one.
  const HoverRuleScan both = scan_hover_rules("p:hover{} div:not(:hover){}");
  EXPECT_EQ(both.rules.size(), 1u);
  EXPECT_TRUE(both.complex_hover);
}

TEST(SessionHover, APageWithoutHoverRulesNeverAsksForARepaint) {
  on_engine_thread([] {
    Session s = open_page("<p id=p>text</p>", "p{color:red}");
    s.refresh();
    const auto [x, y] = centre_of(s, "p");
    EXPECT_FALSE(s.hover(x, y));
    EXPECT_TRUE(s.hover_chain().empty());
    EXPECT_FALSE(s.dirty());
  });
}

TEST(SessionHover, TheChainChangesRepaintOnlyWhenARuleCanMatchIt) {
  on_engine_thread([] {
    Session s = open_page(
        "<body style=margin:0><a href=x id=link style=display:block><span id=one>one</span> <span id=two>two</span></a>"
        "<div id=plain>plain</div><div id=other>other</div>",
        "a:hover{color:#f00} .never:hover{color:#00f}");
    s.refresh();
    const auto one = centre_of(s, "one"), two = centre_of(s, "two");
    const auto plain = centre_of(s, "plain"), other = centre_of(s, "other");

    // Into the link: the new chain holds the a.
    EXPECT_TRUE(s.hover(one.first, one.second));
    EXPECT_EQ(s.hover_chain().front(), element_with_id(s, "one"));
    EXPECT_EQ(s.hover_chain().back(), 0u);  // up to the document node
    EXPECT_TRUE(s.dirty());
    // Between two children of the link: the link is in both chains.
    EXPECT_TRUE(s.hover(two.first, two.second));
    // The same chain again: nothing to do.
    s.refresh();
    EXPECT_FALSE(s.hover(two.first, two.second));
    EXPECT_FALSE(s.dirty());
    // Out of the link: the old chain matched.
    EXPECT_TRUE(s.hover(plain.first, plain.second));
    s.refresh();
    // Between two elements no rule matches: the chain moves, nothing repaints.
    EXPECT_FALSE(s.hover(other.first, other.second));
    const dom::NodeId hovered = s.hover_chain().front();
    EXPECT_EQ(hovered, element_with_id(s, "other"));
    EXPECT_FALSE(s.dirty());
    EXPECT_TRUE(css::is_hovered(hovered));
    // The next page on the thread starts with nothing hovered.
    Session next = open_page("<div>a</div><div>b</div><div>c</div><div>d</div>");
    EXPECT_FALSE(css::is_hovered(hovered));
  });
}

TEST(SessionHover, AComplexHoverRuleRepaintsOnEveryChainChange) {
  on_engine_thread([] {
    Session s = open_page("<div id=a>a</div><div id=b>b</div>", "div:not(:hover){color:#00f}");
    s.refresh();
    ASSERT_TRUE(s.paint_state()->complex_hover);
    const auto a = centre_of(s, "a"), b = centre_of(s, "b");
    EXPECT_TRUE(s.hover(a.first, a.second));
    EXPECT_TRUE(s.hover(b.first, b.second));
  });
}

TEST(SessionBand, AHoverThatRecoloursKeepsTheTileCacheButDrawsItsRowsAgain) {
  on_engine_thread([] {
    Session s = open_page("<body style=margin:0><div id=box style='width:50px;height:50px'></div>",
                          "#box{background:#00f} #box:hover{background:#f00}");
    BandImage before = s.render_band(0, 100);
    EXPECT_EQ(pixel(before.canvas, 10, 10), (Rgba{0, 0, 255, 255}));
    const uint64_t fingerprint = s.tiles()->fingerprint();
    ASSERT_TRUE(s.hover(10, 10));
    BandImage after = s.render_band(0, 100);
    EXPECT_EQ(pixel(after.canvas, 10, 10), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(s.tiles()->width(), 200u);
    EXPECT_NE(s.tiles()->fingerprint(), fingerprint);
    EXPECT_EQ(s.counters().tile_rows, 2u);
  });
}

TEST(SessionBand, BandsAreClampedToThePage) {
  on_engine_thread([] {
    Session s = open_page("<body style=margin:0><div style=height:1000px></div>");
    struct Case {
      float top;
      uint32_t height;
      float want_top;
      uint32_t want_height;
    };
    const Case cases[] = {
        {-50, 100, 0, 100},       // above the page
        {5000, 100, 916, 100},    // past the end: the band ends at the bottom
        {10, 0, 10, 1},           // no height: one row
        {300, 5000, 0, 1016},     // taller than the page: the page
        {std::nanf(""), 20, 0, 20},
    };
    for (const Case& c : cases) {
      BandImage band = s.render_band(c.top, c.height);
      EXPECT_EQ(band.top, c.want_top) << c.top << " " << c.height;
      EXPECT_EQ(band.canvas.height, c.want_height) << c.top << " " << c.height;
      EXPECT_EQ(band.canvas.width, 200u);
      EXPECT_EQ(band.page_height, 1016u);
    }
  });
}

TEST(SessionBand, BandsReachPastTheRepaintLimitAndMatchADirectRaster) {
  on_engine_thread([] {
    // Stripes of 100 px in four colours down a 30000-px page.
    std::string html = "<body style=margin:0>";
    const char* colours[] = {"#f00", "#0f0", "#00f", "#ff0"};
    for (int i = 0; i < 300; ++i) html += std::string("<div style='height:100px;background:") + colours[i % 4] + "'></div>";
    Session s = open_page(html);
    EXPECT_EQ(s.repaint().height, 20000u);
    BandImage last = s.render_band(40000, 100);
    EXPECT_EQ(s.page_height(), 30016u);
    EXPECT_EQ(last.top, 29916.0f);
    EXPECT_EQ(last.canvas.height, 100u);
    // A band across a tile-row border gives the pixels of the page itself.
    BandImage band = s.render_band(1000, 60);
    const paint::Canvas whole = s.repaint();
    for (uint32_t y = 0; y < 60; y += 3)
      ASSERT_EQ(pixel(band.canvas, 5, y), pixel(whole, 5, 1000 + y)) << y;
    // Only the band's rows and two on each side stay cached.
    EXPECT_TRUE(s.tiles()->has_tile(1));
    EXPECT_TRUE(s.tiles()->has_tile(2));
    EXPECT_FALSE(s.tiles()->has_tile(58));
    s.render_band(2000, 60);  // rows 3 and 4: rows 1 and 2 are near enough to stay
    EXPECT_EQ(s.tiles()->tile_count(), 4u);
    s.render_band(4000, 60);  // row 7 alone
    EXPECT_EQ(s.tiles()->tile_count(), 1u);
    EXPECT_TRUE(s.tiles()->has_tile(7));
    // A band height beyond the band limit is cut to it.
    EXPECT_EQ(s.render_band(0, 20000).canvas.height, kMaxBandHeight);
  });
}

TEST(SessionResize, TheNewWidthComesBeforeTheRefreshAndTheOldTilesGo) {
  on_engine_thread([] {
    Session s = open_page("<body style=margin:0><div id=full>x</div>");
    s.render_band(0, 50);
    EXPECT_EQ(s.paint_state()->geometry.at(element_with_id(s, "full")).width, 200.0f);
    s.resize(320, 100);
    // The refresh inside resize laid out at the new width.
    EXPECT_EQ(s.counters().layouts, 2u);
    EXPECT_EQ(s.frame_stamp().width, 320u);
    EXPECT_EQ(s.paint_state()->geometry.at(element_with_id(s, "full")).width, 320.0f);
    EXPECT_EQ(s.render_band(0, 50).canvas.width, 320u);
    EXPECT_EQ(s.tiles()->width(), 320u);
    s.resize(0, 0);
    EXPECT_EQ(s.width(), 1u);
  });
}

TEST(TextSelection, LinesAreWidenedAndPointsOrdered) {
  // Three lines of three runs, 10 px high, 20 px apart.
  std::vector<TextRun> runs;
  for (int line = 0; line < 3; ++line)
    for (int col = 0; col < 3; ++col)
      runs.push_back(TextRun{paint::Rect{col * 50.0f, line * 20.0f, 40, 10},
                             std::string(1, static_cast<char>('a' + col)) + std::to_string(line + 1)});
  // Shuffled input comes out in reading order.
  std::vector<TextRun> shuffled(runs.rbegin(), runs.rend());

  SelectionText across = select_runs(shuffled, 60, 5, 30, 45);
  EXPECT_EQ(across.text, "b1 c1\na2 b2 c2\na3");
  EXPECT_EQ(across.context, "a1 b1 c1\na2 b2 c2\na3 b3 c3");
  ASSERT_EQ(across.rects.size(), 6u);
  EXPECT_EQ(across.rects[0].x, 50.0f);
  EXPECT_EQ(across.rects[5].y, 40.0f);
  // The points given end first select the same.
  EXPECT_EQ(select_runs(runs, 30, 45, 60, 5).text, across.text);

  // On one line: 5 px apart in y, x decides the order; 7 px apart, y does.
  EXPECT_EQ(select_runs(runs, 55, 6, 105, 1).text, "b1 c1");
  EXPECT_EQ(select_runs(runs, 105, 6, 55, 1).text, "b1 c1");
  EXPECT_EQ(select_runs(runs, 55, 8, 105, 1).text, "");

  // A 10-px run widens by 4 px, a 4-px run by the minimum of 2.
  const std::vector<TextRun> tall = {TextRun{paint::Rect{0, 100, 40, 10}, "tall"}};
  EXPECT_EQ(select_runs(tall, 0, 90, 30, 96).context, "tall");
  EXPECT_EQ(select_runs(tall, 0, 90, 30, 95.5f).context, "");
  EXPECT_EQ(select_runs(tall, 0, 114, 30, 120).context, "tall");
  EXPECT_EQ(select_runs(tall, 0, 114.5f, 30, 120).context, "");
  const std::vector<TextRun> small = {TextRun{paint::Rect{0, 100, 40, 4}, "small"}};
  EXPECT_EQ(select_runs(small, 0, 90, 30, 98).context, "small");
  EXPECT_EQ(select_runs(small, 0, 90, 30, 97.5f).context, "");
}

TEST(TextSelection, TextsAreCutInCharactersAndJoinedWithCollapsedSpace) {
  std::string long_text;
  for (int i = 0; i < 6000; ++i) long_text += "\xC3\xA9";  // é, two bytes each
  const SelectionText cut = select_runs({TextRun{paint::Rect{0, 0, 100, 10}, long_text}}, 0, 5, 100, 5);
  EXPECT_EQ(cut.text.size(), 10000u);
  EXPECT_EQ(cut.context.size(), 2400u);

  const std::vector<TextRun> runs = {
      TextRun{paint::Rect{0, 0, 10, 10}, "  one\t\ttwo "},
      TextRun{paint::Rect{20, 2, 10, 10}, "three"},
      TextRun{paint::Rect{0, 20, 10, 10}, "\xE2\x80\x83" "four"},  // an em space, trimmed
  };
  EXPECT_EQ(join_text_runs(runs), "one two three\nfour");
  EXPECT_EQ(select_runs({}, 0, 0, 10, 10).text, "");
}

TEST(TextSelection, OnlyTextOutsideTransformedAndBlendedGroupsIsSelectable) {
  auto text = [](const char* t) {
    paint::Text item;
    item.rect = {0, 0, 10, 10};
    item.text = t;
    return paint::DisplayItem(item);
  };
  paint::DisplayList list;
  list.push_back(text("plain"));
  list.push_back(text("   "));
  paint::Clipped clipped;
  clipped.list.push_back(text("clipped"));
  paint::Filtered filtered;
  filtered.list.push_back(paint::DisplayItem(clipped));
  list.push_back(paint::DisplayItem(filtered));
  paint::Transformed transformed;
  transformed.list.push_back(text("turned"));
  list.push_back(paint::DisplayItem(transformed));
  paint::Blended blended;
  blended.list.push_back(text("blended"));
  list.push_back(paint::DisplayItem(blended));
  list.push_back(text("last"));
  std::vector<std::string> texts;
  for (const TextRun& run : collect_text_runs(list)) texts.push_back(run.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"plain", "clipped", "last"}));
}

TEST(SessionSelection, SelectsThePaintedText) {
  on_engine_thread([] {
    Session s = open_page("<body style=margin:0><p id=a style=margin:0>first line</p><p id=b style=margin:0>second</p>");
    s.refresh();
    const layout::Rect& a = s.paint_state()->geometry.at(element_with_id(s, "a"));
    const layout::Rect& b = s.paint_state()->geometry.at(element_with_id(s, "b"));
    const SelectionText both = s.select_text(0, a.y + 2, b.width, b.y + b.height - 2);
    EXPECT_EQ(both.text, "first line\nsecond");
    EXPECT_EQ(s.select_text(0, b.y + b.height - 4, b.width, b.y + b.height - 2).text, "second");
  });
}

TEST(SessionClick, AnswersTheLinkTargetAndDeliversFormEffects) {
  on_engine_thread([] {
    Session s = open_page(
        "<body style=margin:0><a id=link href='next.html?q=1' style='display:block;height:20px'>go</a>"
        "<div id=none style=height:20px>none</div><input id=box type=checkbox><input id=field>");
    s.refresh();
    const auto link = centre_of(s, "link"), none = centre_of(s, "none");
    EXPECT_EQ(s.click(link.first, link.second), "next.html?q=1");  // as written: no page URL
    EXPECT_EQ(s.click(none.first, none.second), std::nullopt);
    EXPECT_EQ(s.click(-10, -10), std::nullopt);

    const auto box = centre_of(s, "box");
    const FrameStamp before = s.frame_stamp();
    EXPECT_EQ(s.click(box.first, box.second), std::nullopt);
    EXPECT_TRUE(attribute(s, "box", "checked").has_value());
    EXPECT_NE(s.frame_stamp().mutations, before.mutations);
    s.click(box.first, box.second);
    EXPECT_FALSE(attribute(s, "box", "checked").has_value());

    // A key while the checkbox has the focus changes nothing.
    s.refresh();
    const FrameStamp idle = s.frame_stamp();
    s.key("x");
    EXPECT_EQ(s.frame_stamp(), idle);

    // A click focuses the field; keys then edit its value.
    const auto field = centre_of(s, "field");
    s.click(field.first, field.second);
    {
      auto doc = s.document()->borrow();
      EXPECT_EQ(doc->focused(), element_with_id(s, "field"));
    }
    for (const char* k : {"a", "b", "\xC3\xA9", "Backspace", "Shift", "c"}) s.key(k);
    EXPECT_EQ(control_value(s, "field"), "abc");
    s.input_text(field.first, field.second, "typed");
    EXPECT_EQ(control_value(s, "field"), "typed");
    EXPECT_FALSE(attribute(s, "field", "value").has_value());
  });
}

TEST(SessionClick, AUrlPageResolvesItsLinksAndDropsThoseThatDoNotParse) {
  const auto dir = scratch_folder("links");
  const std::string url = write_page(
      dir, "page.html",
      "<body style=margin:0><a id=rel href='sub/next.html' style='display:block;height:20px'>go</a>"
      "<a id=bad href='http://[oops' style='display:block;height:20px'>bad</a>");
  on_engine_thread([&] {
    Session s = open_location(url);
    s.refresh();
    const auto rel = centre_of(s, "rel"), bad = centre_of(s, "bad");
    const std::string want = *file_url_of_path((dir / "sub" / "next.html").string());
    EXPECT_EQ(s.click(rel.first, rel.second), want);
    EXPECT_EQ(s.click(bad.first, bad.second), std::nullopt);
    const std::vector<PageLink> links = s.links();
    ASSERT_FALSE(links.empty());
    for (const PageLink& link : links) EXPECT_EQ(link.href, want);
  });
  on_engine_thread([] {
    Session s = open_page("<a href=rel.html>x</a>");
    const std::vector<PageLink> links = s.links();
    ASSERT_FALSE(links.empty());
    EXPECT_EQ(links[0].href, "rel.html");
  });
}

TEST(SessionScripts, EvalRunsInThePageRealmAndPumpPicksUpNewSheets) {
  const auto dir = scratch_folder("sheets");
  std::ofstream(dir / "late.css") << "#box{height:300px}";
  const std::string url = write_page(dir, "page.html",
                                     "<body style=margin:0><div id=box style=width:10px></div>"
                                     "<script>var answer = 6 * 7;</script>");
  on_engine_thread([&] {
    Session s = open_location(url);
    EXPECT_EQ(s.eval("answer").value_or(""), "42");
    EXPECT_EQ(s.eval("1 + 2").value_or(""), "3");
    const base::Result<std::string> thrown = s.eval("throw new Error('boom')");
    ASSERT_FALSE(thrown.has_value());
    EXPECT_TRUE(thrown.error().starts_with("Uncaught ")) << thrown.error();
    EXPECT_NE(thrown.error().find("boom"), std::string::npos) << thrown.error();
    const base::Result<std::string> broken = s.eval("(");
    ASSERT_FALSE(broken.has_value());
    EXPECT_FALSE(broken.error().starts_with("Uncaught ")) << broken.error();

    s.refresh();
    EXPECT_EQ(s.page_height(), 64u);
    // A stylesheet link added to the document, as a script adds one: the
    // next pump fetches it once, and the refresh after lays out with it.
    const dom::NodeId box = element_with_id(s, "box");
    {
      auto doc = s.document()->borrow_mut();
      const dom::NodeId link = doc->create_element("link");
      doc->set_attribute(link, "rel", "stylesheet");
      doc->set_attribute(link, "href", "late.css");
      ASSERT_TRUE(doc->append_child(box, link).has_value());
    }
    s.pump();
    const std::string css = s.author_css();
    EXPECT_NE(css.find("300px"), std::string::npos);
    s.refresh();
    EXPECT_EQ(s.page_height(), 316u);
    s.pump();
    EXPECT_EQ(s.author_css(), css);
  });
}

TEST(SessionDevtools, InspectSeesTheDocumentAsItStandsAndLeavesThePaintStateAlone) {
  on_engine_thread([] {
    Session s = open_page("<body style=margin:0><div id=a style=height:100px></div>"
                          "<script>console.log('opened')</script>");
    s.refresh();
    const uint32_t height_before = s.page_height();
    // A paragraph added after the last paint, as a script adds one.
    const dom::NodeId a = element_with_id(s, "a");
    {
      auto doc = s.document()->borrow_mut();
      const dom::NodeId p = doc->create_element("p");
      doc->set_attribute(p, "id", "late");
      doc->set_attribute(p, "style", "margin:0;height:30px");
      ASSERT_TRUE(doc->append_child(a, p).has_value());
    }
    const std::string json = s.inspect_json();
    const auto parsed = base::parse_json(json);
    ASSERT_TRUE(parsed.has_value()) << json;
    // The paragraph is there with the box its style gives.
    bool found = false;
    for (const base::JsonValue& node : parsed->find("nodes")->array) {
      const base::JsonValue* attrs = node.find("attrs");
      if (!attrs || !attrs->find("id") || attrs->find("id")->string != "late") continue;
      found = true;
      const base::JsonValue* content = node.find("box")->find("content");
      ASSERT_EQ(content->array.size(), 4u);
      EXPECT_EQ(content->array[3].number, 30);
    }
    EXPECT_TRUE(found) << json;
    // The session's own layout stays the one it painted.
    EXPECT_EQ(s.page_height(), height_before);
    EXPECT_NE(s.devtools_json().find("\"text\":\"opened\""), std::string::npos) << s.devtools_json();
  });
}

TEST(SessionVideo, ATickRepaintsOnlyWhenAFrameChanged) {
  const std::string clip = clip_fixtures::vp8_webm(64, 48, 1.0, 5, 25);
  const auto dir = std::filesystem::path(clip).parent_path();
  const std::string url = write_page(dir, "video.html",
                                     "<body style=margin:0><video id=v src='" +
                                         std::filesystem::path(clip).filename().string() + "' width=64 height=48>");
  on_engine_thread([&] {
    Session s = open_location(url);
    EXPECT_EQ(s.video_duration_ms(), 960.0);
    const dom::NodeId video = element_with_id(s, "v");
    ASSERT_TRUE(s.images().contains(video));
    const auto first = s.images().at(video).pixels;
    s.refresh();
    EXPECT_TRUE(s.tick(0));  // frame 0 is shown already
    EXPECT_FALSE(s.dirty());
    EXPECT_TRUE(s.tick(500));
    EXPECT_TRUE(s.dirty());
    EXPECT_NE(*s.images().at(video).pixels, *first);
    s.refresh();
    EXPECT_TRUE(s.tick(510));  // still frame 12
    EXPECT_FALSE(s.dirty());
    const uint64_t layouts = s.counters().layouts;
    s.refresh();
    EXPECT_EQ(s.counters().layouts, layouts);
  });
  on_engine_thread([] {
    Session s = open_page("<p>no video</p>");
    EXPECT_FALSE(s.tick(100));
    EXPECT_FALSE(s.dirty());
    EXPECT_EQ(s.video_duration_ms(), 0.0);
  });
}

class SessionCanvasImages : public loader_sites::ScriptedSiteSuite {};

TEST_F(SessionCanvasImages, OnlyImagesThePageMayReadAreReadable) {
  loader_sites::ScriptedSite other;
  ASSERT_TRUE(other.started());
  site->write_png("same.png", 4, 4, {255, 0, 0, 255});
  other.write_png("cross.png", 4, 4, {0, 255, 0, 255});
  const std::string origin = "http%3A%2F%2F127.0.0.1%3A" + std::to_string(site->port());
  const std::string elsewhere = "http%3A%2F%2F127.0.0.1%3A" + std::to_string(other.port() + 1);
  const std::string png =
      "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
  site->write("canvas.html", "<canvas></canvas><img id=same src=same.png><img id=cross src=" + other.url("/cross.png") +
                                 "><img id=granted src=" + other.url("/cors/" + origin + "/cross.png") +
                                 "><img id=star src=" + other.url("/cors/*/cross.png") +
                                 "><img id=wrong src=" + other.url("/cors/" + elsewhere + "/cross.png") +
                                 "><img id=data src=" + png + ">");
  site->write("plain.html", "<img id=same src=same.png>");
  on_engine_thread([&] {
    Session s = open_location(site->url("/canvas.html"));
    std::map<std::string, bool> readable;
    for (const CanvasImage& image : s.canvas_images()) {
      auto doc = s.document()->borrow();
      readable[std::string(doc->get_attribute(image.node, "id").value_or("?"))] = image.readable;
    }
    EXPECT_EQ(readable, (std::map<std::string, bool>{
                            {"cross", false}, {"data", true}, {"granted", true}, {"same", true}, {"star", true},
                            {"wrong", false}}));
    // Every image still draws into the page.
    EXPECT_EQ(s.images().size(), 6u);
  });
  on_engine_thread([&] {
    Session s = open_location(site->url("/plain.html"));
    EXPECT_TRUE(s.canvas_images().empty());
    EXPECT_EQ(s.images().size(), 1u);
  });
}

// A session's page goes with the session: listeners and expandos in a cycle
// with the page's objects are freed when it closes, not kept for the
// thread's next page.
TEST(SessionEnd, ThePagesCyclesGoWhenTheSessionCloses) {
  on_engine_thread([] {
    auto cells_after = [](std::string_view html) {
      { Session s = open_page(html); }
      return js::live_heap_cells();
    };
    // The same names without the cycles: names stay interned for the thread.
    const size_t plain = cells_after(
        "<p id=p>x</p><script>var o = {}, self = 'foo', held; function f() {}"
        " addEventListener('foo', function () {}); document.getElementById('p').held = 1;</script>");
    for (std::string_view page : {
             "<p id=p>x</p><script>var o = {}; o.self = o;</script>",
             "<p id=p>x</p><script>function f() {} f.f = f; addEventListener('foo', f);</script>",
             "<p id=p>x</p><script>var o = {}; o.self = o; document.getElementById('p').held = o;</script>",
         })
      EXPECT_EQ(cells_after(page), plain) << page;
  });
}

}  // namespace shot::session_test
