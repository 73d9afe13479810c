/*
 * Builds small HTML pages, each with a style sheet, and checks the boxes that layout makes for
 * images, inline SVG, media, frames and form widgets. Several tests walk a table of cases: each
 * row is built into a page, the box is found by its tag or id, and its sizes, flags, text or
 * pixels are compared with the row. The box pointers reach into the page or layout result held by
 * the test, so that object must outlive them. ASSERT checks guard the dereferences and indexing
 * that follow them, since a failing one leaves the whole test, while EXPECT goes on to the next
 * check. The image size store lives outside the page, so the test that fills it also empties it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "box_test_util.h"
#include "laid_page.h"
#include "layout/driver.h"
#include "layout/replaced_elements.h"
#include "layout/svg_readers.h"
#include "layout/text_measure.h"

namespace {

using layout_test::build_page;
using layout_test::find_tag;
using layout_test::outline_children;

// One page and what the box of its first checked tag must carry. An absent size or hint is itself
// an expectation: the box must then have none.
struct SizeCase {
  const char* name;
  const char* html;
  const char* css;
  const char* tag;
  // Width and height in CSS pixels, without padding and border.
  std::optional<std::pair<float, float>> size;
  // An empty string differs from an absent hint: `alt=''` expects the former, an image with no alt
  // the latter.
  std::optional<std::string> hint;
  bool image_missing;
};

// These pages have no doctype and so are in quirks mode, where a failed image with alt text keeps
// a replaced box that has a size. With a standards doctype the alt text rows would lose their
// intrinsic size.
TEST(ReplacedContent, SizesReplacedElements) {
  // A failed image sized by its text has the missing-image icon before it.
  constexpr float kIcon = 16;
  // Measures the trimmed word, although the row's alt is ' Logo ' with spaces: the size ignores
  // them while the hint keeps them.
  const float logo_width =
      kIcon + layout::ApproxTextMeasure().measure("Logo", 20, false, layout::FontFamily::sans_serif());
  // Some sums behind the rows: four mono letters at 20px take 4 x 12 = 48 after the icon, and a
  // 20px font gives a 24px line. In the border-box row, 100 by 50 loses 2 x 4 padding and 2 x 1
  // border each way, leaving 90 by 40. With width 50px and 0 5px padding the content is 40 wide,
  // and the 40:20 attributes give 20 high. A lone width attribute of 200 gives 100 high, but a
  // style width of 300 gives 200. A viewBox of zero height gives no ratio, so the width falls back
  // to 300.
  const SizeCase cases[] = {
      {"bare img", "<img>", "", "img", std::pair{16.0f, 16.0f}, std::nullopt, true},
      {"alt text at 20px", "<img alt=' Logo '>", "img{font-size:20px}", "img", std::pair{logo_width, 24.0f},
       " Logo ", true},
      {"alt text in a mono family", "<img alt=Logo>", "img{font-size:20px;font-family:'Courier Mono'}", "img",
       std::pair{kIcon + 48.0f, 24.0f}, "Logo", true},
      {"alt text with a line height", "<img alt=Logo>", "img{line-height:30px}", "img",
       std::pair{kIcon + layout::ApproxTextMeasure().measure("Logo", 16, false, layout::FontFamily::sans_serif()),
                 30.0f},
       "Logo", true},
      {"empty alt", "<img alt=''>", "", "img", std::pair{0.0f, 0.0f}, "", true},
      {"width attribute only", "<img width=200>", "", "img", std::pair{200.0f, 100.0f}, std::nullopt, true},
      {"px suffixes on attributes", "<img width=10pxpx height=' 20px '>", "", "img", std::pair{10.0f, 20.0f},
       std::nullopt, true},
      {"percent width does not size", "<img width=50%>", "", "img", std::pair{16.0f, 16.0f}, std::nullopt, true},
      {"style width keeps the ratio", "<img>", "img{width:300px}", "img", std::pair{300.0f, 200.0f}, std::nullopt,
       true},
      {"style height in em over the attributes", "<img width=40 height=20>", "img{height:3em;font-size:10px}",
       "img", std::pair{40.0f, 30.0f}, std::nullopt, true},
      // Under border-box the specified sizes, the attributes' included,
      // hold the padding and border; a ratio keeps to the content box.
      {"border-box attributes hold the edges", "<img width=100 height=50>",
       "img{box-sizing:border-box;padding:4px;border:1px solid}", "img", std::pair{90.0f, 40.0f}, std::nullopt, true},
      {"border-box style width over the attributes", "<img width=40 height=20>",
       "img{box-sizing:border-box;width:50px;height:auto;padding:0 5px}", "img", std::pair{40.0f, 20.0f},
       std::nullopt, true},
      {"content-box keeps the sizes", "<img width=100 height=50>", "img{padding:4px;border:1px solid}", "img",
       std::pair{100.0f, 50.0f}, std::nullopt, true},
      {"svg viewBox only", "<svg viewBox='0 0 24 24'><rect/></svg>", "", "svg", std::pair{24.0f, 24.0f}, "svg",
       false},
      {"svg width and viewBox ratio", "<svg width=100 viewBox='0,0,200,100'></svg>", "", "svg",
       std::pair{100.0f, 50.0f}, "svg", false},
      {"svg height and viewBox ratio", "<svg height=10px viewBox='0 0 200 100'></svg>", "", "svg",
       std::pair{20.0f, 10.0f}, "svg", false},
      {"svg style width wins over the attribute", "<svg width=5 height=7></svg>", "svg{width:2em}", "svg",
       std::pair{32.0f, 7.0f}, "svg", false},
      {"svg without sizes", "<svg></svg>", "", "svg", std::pair{300.0f, 150.0f}, "svg", false},
      {"svg of zero size", "<svg width=0 height=0></svg>", "", "svg", std::pair{1.0f, 1.0f}, "svg", false},
      {"svg with a flat viewBox", "<svg viewBox='0 0 10 0' height=5></svg>", "", "svg", std::pair{300.0f, 5.0f},
       "svg", false},
      {"video", "<video width=640px></video>", "", "video", std::pair{640.0f, 150.0f}, "video", false},
      {"audio ignores its attributes", "<audio width=9 height=9></audio>", "", "audio", std::pair{300.0f, 40.0f},
       "audio", false},
      {"canvas", "<canvas height=60></canvas>", "", "canvas", std::pair{300.0f, 60.0f}, std::nullopt, false},
      {"iframe title", "<iframe title=Map></iframe>", "", "iframe", std::pair{300.0f, 150.0f}, "Map", false},
  };
  for (const SizeCase& c : cases) {
    // Names the row in each failure message, as the checks below are the same lines for all rows.
    SCOPED_TRACE(c.name);
    auto page = build_page(c.html, c.css);
    const layout::LayoutBox* box = find_tag(page.root, c.tag);
    ASSERT_NE(box, nullptr);
    // Both sides must agree on having a size before either is read: the block below dereferences
    // the box's size on the strength of the row's.
    ASSERT_EQ(box->intrinsic_size.has_value(), c.size.has_value());
    if (c.size) {
      EXPECT_FLOAT_EQ(box->intrinsic_size->first, c.size->first);
      EXPECT_FLOAT_EQ(box->intrinsic_size->second, c.size->second);
    }
    EXPECT_EQ(box->paint_hint, c.hint);
    EXPECT_EQ(box->image_missing != 0, c.image_missing);
  }
}

// Outside quirks mode a failed image with text is a non-replaced element
// holding the missing-image icon and the text, inline or as a block; quirks
// mode and an image without text keep a replaced box of its size.
TEST(ReplacedContent, FailedImageWithTextIsItsTextOutsideQuirksMode) {
  // This doctype selects limited quirks mode, which must treat a failed image as standards mode
  // does.
  const char* const kTransitional =
      "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
      "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";
  // The markup is a std::string because one row is joined at run time from the doctype and an
  // image.
  struct Case {
    std::string html;
    const char* css;
    std::optional<std::pair<float, float>> size;  // none: shown as its text
  };
  // The pairs of rows differ in one thing each. Floating, absolute positioning and being a flex
  // item all make the image block-level, so it keeps its sized box; relative positioning does not,
  // so the text is shown. An alt of one space counts as no text.
  const Case cases[] = {
      {"<!DOCTYPE html><img width=24 height=24 alt=Home>", "", std::nullopt},
      {"<!DOCTYPE html><img alt=Home>", "img{width:396px;height:69px}", std::nullopt},
      {std::string(kTransitional) + "<img src=x.png width=24 height=24 alt=Home>", "", std::nullopt},
      // A block-level image keeps the box its sizes give, and so does a
      // floated or absolutely positioned one, whose display is blockified.
      {"<!DOCTYPE html><img width=24 height=24 alt=Home>", "img{display:block}", std::pair{24.0f, 24.0f}},
      // An unsized one has no box of its own: at display block it is a
      // block holding its text, in quirks mode too.
      {"<!DOCTYPE html><img alt=Home>", "img{display:block}", std::nullopt},
      {"<img alt=Home>", "img{display:block}", std::nullopt},
      {"<!DOCTYPE html><img width=24 height=24 alt=Home>", "img{float:left}", std::pair{24.0f, 24.0f}},
      {"<!DOCTYPE html><img alt=Home>", "img{position:absolute;width:30px;height:20px}", std::pair{30.0f, 20.0f}},
      {"<!DOCTYPE html><img width=24 height=24 alt=Home>", "img{position:relative}", std::nullopt},
      {"<!DOCTYPE html><div style=display:flex><img width=24 height=24 alt=Home></div>", "", std::pair{24.0f, 24.0f}},
      {"<img width=24 height=24 alt=Home>", "", std::pair{24.0f, 24.0f}},
      {"<!DOCTYPE html><img width=24 height=24>", "", std::pair{24.0f, 24.0f}},
      {"<!DOCTYPE html><img width=24 height=24 alt=' '>", "", std::pair{24.0f, 24.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html + c.css);
    auto page = build_page(c.html, c.css);
    const layout::LayoutBox* box = find_tag(page.root, "img");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->image_missing, 1);
    // A sized row must be a plain replaced box with no children: the alt text must not also appear
    // as boxes. The checks after this block are for the rows shown as text.
    if (c.size) {
      ASSERT_TRUE(box->intrinsic_size.has_value());
      EXPECT_EQ(*box->intrinsic_size, *c.size);
      EXPECT_EQ(box->replaced, 1);
      EXPECT_TRUE(box->children.empty());
      continue;
    }
    EXPECT_FALSE(box->intrinsic_size.has_value());
    EXPECT_EQ(box->replaced, 0);
    // Collects the leaf boxes in document order, however deeply the icon and the text are wrapped.
    // Children are pushed last to first so that the first is popped first; pushed the other way,
    // the text would come before the icon and the checks on leaves[0] and leaves[1] would swap.
    std::vector<const layout::LayoutBox*> leaves;
    std::vector<const layout::LayoutBox*> stack{box};
    while (!stack.empty()) {
      const layout::LayoutBox* b = stack.back();
      stack.pop_back();
      // The image's own box is left out, so an image with no children gives no leaves instead of
      // passing itself off as one.
      if (b->children.empty() && b != box) leaves.push_back(b);
      for (auto it = b->children.rbegin(); it != b->children.rend(); ++it) stack.push_back(&*it);
    }
    ASSERT_EQ(leaves.size(), 2u);
    EXPECT_EQ(leaves[0]->replaced, 1);
    EXPECT_EQ(leaves[0]->inline_alt, 1);
    EXPECT_EQ(leaves[0]->intrinsic_size, (std::pair{16.0f, 16.0f}));
    // The icon is a generated box: it stands for no node of the document, but takes its style from
    // the image's node.
    EXPECT_FALSE(leaves[0]->node.as_optional().has_value());
    EXPECT_EQ(leaves[0]->style_node.as_optional(), box->node.as_optional());
    EXPECT_EQ(leaves[1]->text, std::optional<std::string>("Home"));
  }
}

// The text of a failed image that opens its block flows past the icon and
// breaks as any text does: a narrow box or button holds it below the icon
// on several lines, and it takes no width or height of the image's own.
TEST(ReplacedContent, FailedImageTextWrapsInTheLine) {
  // The expected width and height are those of the border box of the element with id c, the
  // container and not the image.
  struct Case {
    const char* name;
    const char* html;
    // 'aa bb' is five characters with its space, so one line is 16 + 5 x 10 = 66 wide and as high
    // as the icon, 16. In a box 20 or 30 wide neither word fits beside the icon, so the lines are
    // 16, 10 and 10 high, 36 in all.
    float width;
    float height;
  };
  // Ahem at 10px: the icon 16 wide, each letter 10.
  const Case cases[] = {
      {"room for all", "<div id=c><img width=5 height=5 alt='aa bb'></div>", 66, 16},
      {"in a narrow box the text goes below the icon, a word a line",
       "<div id=c style=width:20px><img width=5 height=5 alt='aa bb'></div>", 20, 36},
      {"a narrow button", "<button id=c style='width:30px;padding:0;border:0'><img alt='aa bb'></button>", 30, 36},
      {"an unsized block one is a block of its text", "<div id=c><img style=display:block alt='aa bb'></div>", 66,
       16},
      {"that block wraps in a narrow box", "<div id=c style=width:20px><img style=display:block alt='aa bb'></div>",
       20, 36},
  };
  for (const Case& c : cases) {
    // The doctype keeps the pages out of quirks mode. The containers are absolutely positioned so
    // that they shrink to their content: without that, the div with no width would fill the page
    // and its width would say nothing about the text.
    const auto laid = layout_test::lay_out_page(
        std::string("<!DOCTYPE html>") + c.html,
        "body{margin:0}div,button{font:10px/10px Ahem;position:absolute}img{font:10px/10px Ahem}", 400);
    const layout::LayoutBox* box = layout_test::find_id(laid.doc, laid.result.root, "c");
    ASSERT_NE(box, nullptr) << c.name;
    EXPECT_FLOAT_EQ(box->border_box().width, c.width) << c.name;
    EXPECT_FLOAT_EQ(box->border_box().height, c.height) << c.name;
  }
}

TEST(ReplacedContent, MarksImagesAndWidgetsReplaced) {
  struct FlagCase {
    const char* html;
    const char* tag;
    bool replaced;
  };
  // The first row has alt text yet stays replaced, because the page has no doctype. Its markup is
  // also compared as a string in the loop to pick the row that expects inline_alt, so a change to
  // it must be made in both places. Text and date inputs and selects are laid out as ordinary
  // boxes and expect no flag.
  const FlagCase cases[] = {
      {"<img alt=a>", "img", true},
      {"<svg></svg>", "svg", true},
      {"<video></video>", "video", true},
      {"<iframe></iframe>", "iframe", true},
      {"<progress></progress>", "progress", true},
      {"<meter></meter>", "meter", true},
      {"<input type=checkbox>", "input", true},
      {"<input type=range>", "input", true},
      {"<input type=color>", "input", true},
      {"<input type=file>", "input", true},
      {"<input type=text>", "input", false},
      {"<input type=date>", "input", false},
      {"<select><option>a</select>", "select", false},
      {"<div>text</div>", "div", false},
  };
  for (const FlagCase& c : cases) {
    SCOPED_TRACE(c.html);
    auto page = build_page(c.html);
    const layout::LayoutBox* box = find_tag(page.root, c.tag);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->replaced != 0, c.replaced);
    // Only an inline svg brings its own pixels: its rendered picture.
    EXPECT_EQ(box->image.has_value(), std::string(c.tag) == "svg");
    EXPECT_FALSE(box->background_image || box->mask_image);
    // Only a failed image with text and no size shows that text in the line.
    EXPECT_EQ(box->inline_alt != 0, std::string(c.html) == "<img alt=a>");
    EXPECT_EQ(box->no_decor, 0);
  }
}

TEST(ReplacedContent, InlineSvgKeepsItsRenderedPicture) {
  // The expected picture size in device pixels. A 24 by 24 viewBox is scaled up to 512 by 512, and
  // the default 300 by 150 to 512 by 256, which keeps its 2:1 ratio.
  struct RenderCase {
    const char* html;
    uint32_t width, height;
  };
  // Sizes from the viewBox or the default object size render with the
  // longer side raised to 512; given sizes render as they are.
  const RenderCase cases[] = {
      {"<svg viewBox='0 0 24 24'></svg>", 512, 512},
      {"<svg width=100 viewBox='0 0 200 100'></svg>", 100, 50},
      {"<svg></svg>", 512, 256},
      {"<svg width=0 height=0></svg>", 1, 1},
      {"<svg width=40 height=20></svg>", 40, 20},
  };
  for (const RenderCase& c : cases) {
    SCOPED_TRACE(c.html);
    auto page = build_page(c.html);
    const layout::LayoutBox* box = find_tag(page.root, "svg");
    ASSERT_NE(box, nullptr);
    // Checks the picture and then its pixel buffer, as the lines below read through both.
    ASSERT_TRUE(box->image && box->image->rgba);
    EXPECT_EQ(box->image->width, c.width);
    EXPECT_EQ(box->image->height, c.height);
    // Four bytes a pixel. The width is widened to size_t first so that the product is not computed
    // in 32 bits.
    EXPECT_EQ(box->image->rgba->size(), size_t{c.width} * c.height * 4);
  }
  // The element's colour is the current colour, and its custom properties
  // answer var() while it renders, and only then.
  auto page = build_page("<svg viewBox='0 0 2 1'><rect width='1' height='1' fill='currentColor'/>"
                         "<rect x='1' width='1' height='1' fill='var(--paint)'/></svg>",
                         "svg{color:#00ff00;--paint:#ff0000}");
  const layout::LayoutBox* box = find_tag(page.root, "svg");
  ASSERT_TRUE(box && box->image && box->image->rgba);
  // A reference into the box's own picture, valid while the page is alive.
  const std::vector<uint8_t>& px = *box->image->rgba;
  // Pixels are stored row by row from the top left. The index is not checked, so the point must
  // lie inside the picture.
  auto at = [&](uint32_t x, uint32_t y) {
    const size_t i = (size_t{x} + size_t{y} * box->image->width) * 4;
    return std::array<uint8_t, 4>{px[i], px[i + 1], px[i + 2], px[i + 3]};
  };
  // The 2 by 1 viewBox renders at 512 by 256, so each unit rect covers a 256 pixel square. The two
  // points are the centres of these squares, far from the edge where the colours could blend.
  EXPECT_EQ(at(128, 128), (std::array<uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(at(384, 128), (std::array<uint8_t, 4>{255, 0, 0, 255}));
  // The page is still alive here, which shows that the scope ends with the rendering and not with
  // the page. Left set, it would let a later svg resolve var() from this element.
  EXPECT_FALSE(layout::svg_property_scope());
}

TEST(ReplacedContent, InlineAndFloatedSvgFragmentsCarryThePicture) {
  // Inline layout replaces the svg's box with a fragment of the line (or a
  // float); the fragment paints the same picture.
  const auto laid = layout_test::lay_out_page(
      "<p>a <svg viewBox='0 0 24 24' width=20 height=20><rect width='24' height='24' fill='red'/></svg> b "
      "<svg viewBox='0 0 24 24' width=20 height=20 style='float:left'><rect width='24' height='24' fill='blue'/>"
      "</svg></p>",
      "", 400);
  // Walks the laid-out tree with an explicit stack. The order of the pictures found is not the
  // document's, and the checks below do not depend on it.
  std::vector<const layout::LayoutBox*> pictures, stack{&laid.result.root};
  while (!stack.empty()) {
    const layout::LayoutBox* b = stack.back();
    stack.pop_back();
    // The node is tested before it is dereferenced, since generated boxes have none.
    if (b->node && laid.doc.tag(*b->node) == "svg" && b->replaced) pictures.push_back(b);
    for (const layout::LayoutBox& child : b->children) stack.push_back(&child);
  }
  // One for the inline svg and one for the floated one. More would mean that a box was left in the
  // tree beside its fragment.
  ASSERT_EQ(pictures.size(), 2u);
  for (const layout::LayoutBox* b : pictures) {
    ASSERT_TRUE(b->image && b->image->rgba) << "the svg at " << b->x << "," << b->y;
    EXPECT_EQ(b->image->width, 20u);
    // The pixel at column 10, row 10 of a 20 pixel wide picture: byte (10 + 10 x 20) x 4 = 840.
    const uint8_t* centre = b->image->rgba->data() + (size_t{10} + size_t{10} * 20) * 4;
    EXPECT_EQ(centre[3], 255);
    // Red or blue passes, because the walk does not tell which svg came first.
    EXPECT_TRUE(centre[0] == 255 || centre[2] == 255);
  }
}

// The child text of the svg and video and their ::before and ::after must give no boxes, while the
// img gets its ::before.
TEST(ReplacedContent, EmbeddedElementsHaveNoContentButImagesDo) {
  auto page = build_page("<svg><text>t</text></svg><video>v</video><img alt=a>",
                         "svg::before,video::after,img::before{content:'x'}");
  EXPECT_EQ(outline_children(find_tag(page.root, "svg")), "");
  EXPECT_EQ(outline_children(find_tag(page.root, "video")), "");
  EXPECT_EQ(outline_children(find_tag(page.root, "img")), "I::before[I\"x\"]");
}

TEST(ReplacedContent, ImagesReadTheImageSizeStore) {
  struct StoreCase {
    const char* name;
    const char* css;
    std::pair<float, float> size;
  };
  // The stored size is 400 by 300, so one styled side sets the other at 4:3: a width of 200 gives
  // 150, a height of 30 gives 40.
  const StoreCase cases[] = {
      {"entry alone", "", {400, 300}},
      {"entry with a style width", "img{width:200px}", {200, 150}},
      {"entry with a style height", "img{height:30px}", {40, 30}},
  };
  for (const StoreCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Takes the steps of building a page one by one, because the store is keyed by node id and
    // must be filled between parsing and building the boxes.
    dom::Document doc = html::parse_document("<img>");
    std::vector<dom::NodeId> all;
    doc.descendants(doc.root(), all);
    dom::NodeId img = 0;
    for (dom::NodeId id : all)
      if (doc.tag(id) == "img") img = id;
    layout::set_image_sizes({{img, {400, 300}}});
    css::StyleTable styles = css::style_document(doc, c.css, 800);
    layout::LayoutBox root = layout::build_box_tree(doc, styles);
    // Emptied straight after the build and before the first ASSERT: an early return would
    // otherwise leave the entry behind, and node ids of later documents could match it.
    layout::set_image_sizes({});
    const layout::LayoutBox* box = find_tag(root, "img");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->intrinsic_size);
    EXPECT_FLOAT_EQ(box->intrinsic_size->first, c.size.first);
    EXPECT_FLOAT_EQ(box->intrinsic_size->second, c.size.second);
    // An image with a stored size counts as loaded, unlike the bare images of the other tests.
    EXPECT_EQ(box->image_missing, 0);
  }
}

TEST(ReplacedContent, ReadsViewBoxes) {
  // The first view box comes through the parser and has a fifth number, which is ignored. The
  // others are set on the document directly, under the lower-case name.
  dom::Document doc = html::parse_document("<svg viewBox='0 0 100 50 9'></svg><svg></svg><svg></svg><svg></svg>");
  std::vector<dom::NodeId> all;
  doc.descendants(doc.root(), all);
  std::vector<dom::NodeId> svgs;
  for (dom::NodeId id : all)
    if (doc.tag(id) == "svg") svgs.push_back(id);
  ASSERT_EQ(svgs.size(), 4u);
  // A zero width makes the whole view box invalid, so the reader returns nothing.
  doc.set_attribute(svgs[1], "viewbox", "0 0 0 50");
  // Mixes an exponent, a bare decimal point, signs, commas and spaces. The word is skipped, not an
  // end to the list, so the 3 after it becomes the height.
  doc.set_attribute(svgs[2], "viewbox", "1e1,-.5 +2 abc 3");
  doc.set_attribute(svgs[3], "viewbox", "0 0 10 20");
  auto first = layout::svg_view_box(doc, svgs[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, (std::array<float, 4>{0, 0, 100, 50}));
  EXPECT_FALSE(layout::svg_view_box(doc, svgs[1]));
  auto third = layout::svg_view_box(doc, svgs[2]);
  ASSERT_TRUE(third);
  EXPECT_EQ(*third, (std::array<float, 4>{10, -0.5f, 2, 3}));
  auto lower = layout::svg_view_box(doc, svgs[3]);
  ASSERT_TRUE(lower);
  EXPECT_EQ((*lower)[3], 20);
  // A token must be a number as a whole: '10-5' is dropped, not split into 10 and -5 or cut to 10.
  EXPECT_EQ(layout::parse_number_list("10 abc 20 10-5"), (std::vector<float>{10, 20}));
  EXPECT_TRUE(layout::parse_number_list(" , ,").empty());
}

}  // namespace
