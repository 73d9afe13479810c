// Images for boxes: CSS image URLs, SVG images and their sizes, snapshots of
// inline SVG with text, and attaching a map's images to boxes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "css/style_document.h"
#include "html/parser.h"
#include "shot/box_images.h"

namespace shot {
namespace {

std::span<const uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::optional<dom::NodeId> element_by_id(const dom::Document& doc, std::string_view id) {
  for (dom::NodeId n = 0; n < doc.size(); ++n)
    if (doc.node(n).is_element() && doc.get_attribute(n, "id") == id) return n;
  return std::nullopt;
}

TEST(CssImageUrls, FirstUrlTextAndWhichPropertyCounts) {
  struct Case {
    const char* value;
    std::optional<std::string> url;
  };
  const Case cases[] = {
      {"url(a.png)", "a.png"},
      {"url( \"b.png\" ) no-repeat", "b.png"},
      {"linear-gradient(red, blue), url('c.png')", "c.png"},
      {"url(\"'d.png'\")", "d.png"},
      {"url(e.png", std::nullopt},
      {"none", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(first_css_url(c.value), c.url) << c.value;

  const dom::Document doc = html::parse_document(
      "<div id=a style=\"background-image:url(x.png)\"></div>"
      "<div id=b style=\"background:url(y.png);background-image:linear-gradient(red,blue)\"></div>"
      "<div id=c style=\"background:url(z.png)\"></div>"
      "<div id=m style=\"-webkit-mask-image:url(m.svg)\"></div>");
  const css::StyleTable styles = css::style_document(doc, "", 800);
  const url::Url base = *url::parse("https://site.test/dir/page.html");
  std::map<dom::NodeId, std::string> found;
  for (const auto& [node, u] : collect_background_urls(styles, base)) found[node] = u.serialize();
  EXPECT_EQ(found[*element_by_id(doc, "a")], "https://site.test/dir/x.png");
  // A background-image without url( hides the background shorthand's URL.
  EXPECT_FALSE(found.contains(*element_by_id(doc, "b")));
  EXPECT_EQ(found[*element_by_id(doc, "c")], "https://site.test/dir/z.png");
  const auto masks = collect_mask_urls(styles, base);
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_EQ(masks[0].second.serialize(), "https://site.test/dir/m.svg");
}

TEST(SvgImages, SizesFollowAttributesThenViewBoxThenTheDefault) {
  struct Case {
    const char* name;
    std::string svg;
    uint32_t w, h;
  };
  const std::string shape = "<rect width='10' height='10' fill='red'/></svg>";
  const Case cases[] = {
      {"attributes", "<svg xmlns='http://www.w3.org/2000/svg' width='200px' height='50'>" + shape, 200, 50},
      {"viewBox", "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 300 150'>" + shape, 300, 150},
      {"neither", "<svg xmlns='http://www.w3.org/2000/svg'>" + shape, 64, 64},
      {"clamped", "<svg xmlns='http://www.w3.org/2000/svg' width='5000' height='10'>" + shape, 1024, 10},
      {"percent falls back", "<svg xmlns='http://www.w3.org/2000/svg' width='50%' viewBox='0 0 30 20'>" + shape, 30, 20},
  };
  for (const Case& c : cases) {
    const std::optional<SessionImage> image = rasterize_svg_image(bytes_of(c.svg));
    ASSERT_TRUE(image) << c.name;
    EXPECT_EQ(image->width, c.w) << c.name;
    EXPECT_EQ(image->height, c.h) << c.name;
    EXPECT_EQ(image->pixels->size(), size_t{c.w} * c.h * 4) << c.name;
  }
  // The red square is drawn.
  const auto drawn = rasterize_svg_image(bytes_of(cases[0].svg));
  EXPECT_EQ((*drawn->pixels)[0], 255);
  EXPECT_EQ((*drawn->pixels)[3], 255);
}

TEST(SvgImages, ImgAttributesWinAndTheSniffWindowHoldsUnlessThePathSaysSvg) {
  const dom::Document page = html::parse_document("<img id=i width=40 height=30><img id=j>");
  const dom::NodeId sized = *element_by_id(page, "i"), plain = *element_by_id(page, "j");
  const url::Url png_url = *url::parse("https://site.test/a.png"), svg_url = *url::parse("https://site.test/a.svg");
  const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='50'></svg>";
  auto sized_image = rasterize_img_svg(page, sized, png_url, bytes_of(svg));
  ASSERT_TRUE(sized_image);
  EXPECT_EQ(sized_image->width, 40u);
  EXPECT_EQ(sized_image->height, 30u);
  const std::string bare = "<svg xmlns='http://www.w3.org/2000/svg'></svg>";
  EXPECT_EQ(rasterize_img_svg(page, plain, png_url, bytes_of(bare))->width, 100u);

  const std::string late = std::string(512, ' ') + svg;
  EXPECT_FALSE(rasterize_svg_image(bytes_of(late)));
  EXPECT_FALSE(rasterize_img_svg(page, plain, png_url, bytes_of(late)));
  EXPECT_TRUE(rasterize_img_svg(page, plain, svg_url, bytes_of(late)));
  EXPECT_TRUE(rasterize_svg_image(bytes_of(std::string(511, ' ') + svg)));

  // Not UTF-8, or no svg element: none.
  EXPECT_FALSE(rasterize_svg_image(bytes_of("<svg \xff>")));
  EXPECT_FALSE(rasterize_img_svg(page, plain, svg_url, bytes_of("<p>no drawing</p>")));
}

TEST(VectorBackgrounds, ConcreteSizeFollowsBackgroundSizeAndWhatTheImageKnows) {
  struct Case {
    const char* name;
    const char* size;  // null: background-size not set
    SvgIntrinsic image;
    float w, h;
  };
  const SvgIntrinsic none{}, ratio_only{std::nullopt, std::nullopt, 0.25f}, sized{40.0f, 20.0f, 2.0f},
      width_only{30.0f, std::nullopt, std::nullopt}, width_ratio{30.0f, std::nullopt, 3.0f};
  const Case cases[] = {
      {"no size, no ratio: the area", nullptr, none, 200, 100},
      {"no size, a ratio: contained", "auto", ratio_only, 25, 100},
      {"both sides known", "auto auto", sized, 40, 20},
      {"one side known, no ratio: the area's other side", "auto", width_only, 30, 100},
      {"one side known and a ratio", "auto", width_ratio, 30, 10},
      {"contain a ratio", "contain", sized, 200, 100},
      {"cover a ratio", "cover", ratio_only, 200, 800},
      {"contain without a ratio: the area", "contain", none, 200, 100},
      {"a width, the height from the ratio", "12px auto", ratio_only, 12, 48},
      {"a width, no ratio: the image's own height, else the area's", "12px", none, 12, 100},
      {"auto and a height, no ratio", "auto 32px", width_only, 30, 32},
      {"two lengths", "50% 10px", none, 100, 10},
      {"the first layer of a list", "10px 20px, cover", none, 10, 20},
  };
  for (const Case& c : cases) {
    const auto size = c.size ? std::optional<std::string_view>(c.size) : std::nullopt;
    const auto [w, h] = background_concrete_size(size, c.image, 200, 100);
    EXPECT_FLOAT_EQ(w, c.w) << c.name;
    EXPECT_FLOAT_EQ(h, c.h) << c.name;
  }
}

TEST(VectorBackgrounds, IntrinsicSizingReadsAttributesAndViewBoxAndPercentagesDrawAgainstTheViewport) {
  const SvgIntrinsic a = svg_intrinsic_sizing("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'></svg>");
  EXPECT_EQ(a.width, 40.0f);
  EXPECT_EQ(a.height, 20.0f);
  EXPECT_EQ(a.ratio, 2.0f);
  const SvgIntrinsic b = svg_intrinsic_sizing("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 4 64'></svg>");
  EXPECT_FALSE(b.width);
  EXPECT_EQ(b.ratio, 0.0625f);
  const SvgIntrinsic c = svg_intrinsic_sizing("<svg xmlns='http://www.w3.org/2000/svg' width='50%'></svg>");
  EXPECT_FALSE(c.width);
  EXPECT_FALSE(c.ratio);
  // A rect of 100% × 50% covers the top half of whatever size it is drawn at.
  const auto drawn = rasterize_svg_at(
      "<svg xmlns='http://www.w3.org/2000/svg'><rect width='100%' height='50%' fill='red'/></svg>", 8, 6);
  ASSERT_TRUE(drawn);
  ASSERT_EQ(drawn->width, 8u);
  ASSERT_EQ(drawn->height, 6u);
  auto alpha = [&](unsigned x, unsigned y) { return (*drawn->pixels)[(y * 8 + x) * 4 + 3]; };
  EXPECT_EQ(alpha(7, 2), 255);
  EXPECT_EQ(alpha(0, 3), 0);
  EXPECT_EQ(alpha(7, 5), 0);
}

// An SVG background with a width and a height of its own but no viewBox
// scales to the size its box draws it at, as browsers draw such an image
// (javadoc's 768 × 768 link icon at 7 × 7); a viewBox of its own still maps
// the picture, and a size out of the image's shape keeps it at one to one
// (the picture is only ever scaled evenly). Each case reads the alpha at a
// point the picture covers and at one it leaves bare.
TEST(VectorBackgrounds, AnImageWithoutViewBoxScalesFromItsOwnSize) {
  struct Case {
    const char* name;
    const char* svg;
    unsigned width, height;         // the size drawn at
    unsigned inside_x, inside_y;    // covered
    unsigned outside_x, outside_y;  // bare
  };
  const Case cases[] = {
      {"a square in the middle",
       "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect x='2.5' y='2.5' width='5' height='5'/></svg>",
       40, 40, 28, 28, 5, 5},
      {"the top right quarter",
       "<svg xmlns='http://www.w3.org/2000/svg' width='10px' height='10px'><rect x='5' width='5' height='5'/></svg>", 40,
       40, 30, 10, 10, 10},
      {"a large icon drawn small",
       "<svg xmlns='http://www.w3.org/2000/svg' width='768' height='768'><path d='M384 0H768V384z'/></svg>", 7, 7, 6, 0, 0,
       6},
      {"a tall image at its shape", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='20'>"
                                    "<rect y='10' width='10' height='10'/></svg>",
       20, 40, 10, 30, 10, 10},
      {"its own viewBox maps it", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10' viewBox='0 0 20 20'>"
                                  "<rect width='10' height='10'/></svg>",
       40, 40, 10, 10, 30, 30},
      {"out of its shape", "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'>"
                           "<rect width='100%' height='50%'/></svg>",
       40, 20, 39, 9, 39, 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto drawn = rasterize_svg_at(c.svg, static_cast<float>(c.width), static_cast<float>(c.height));
    ASSERT_TRUE(drawn);
    ASSERT_EQ(drawn->width, c.width);
    ASSERT_EQ(drawn->height, c.height);
    auto alpha = [&](unsigned x, unsigned y) { return (*drawn->pixels)[(y * c.width + x) * 4 + 3]; };
    EXPECT_EQ(alpha(c.inside_x, c.inside_y), 255);
    EXPECT_EQ(alpha(c.outside_x, c.outside_y), 0);
  }
}

TEST(SvgSnapshots, OnlySvgWithTextIsSnapshottedAndLargerBoxesRedraw) {
  const dom::Document doc = html::parse_document(
      "<svg id=shapes width=30 height=30><rect width=5 height=5 /></svg>"
      "<svg id=text viewBox='0 0 100 100'><g><text x=1 y=10>hi</text></g></svg>"
      "<svg id=span width=50% height=20><text><tspan>a</tspan></text></svg>");
  const dom::NodeId shapes = *element_by_id(doc, "shapes"), text = *element_by_id(doc, "text"),
                    span = *element_by_id(doc, "span");
  EXPECT_FALSE(svg_has_text(doc, shapes));
  EXPECT_TRUE(svg_has_text(doc, text));
  EXPECT_FALSE(svg_has_text(doc, doc.size() + 5));
  EXPECT_EQ(find_svg(doc, doc.root()), shapes);

  SessionImageMap images;
  snapshot_text_svgs(doc, doc.root(), nullptr, images);
  EXPECT_FALSE(images.contains(shapes));
  ASSERT_TRUE(images.contains(text));
  EXPECT_EQ(images[text].width, 100u);
  ASSERT_TRUE(images.contains(span));
  EXPECT_EQ(images[span].width, 100u);  // 50% does not read: no viewBox, so 100
  EXPECT_EQ(images[span].height, 20u);

  struct Case {
    float w, h;
    std::optional<std::pair<uint32_t, uint32_t>> redrawn;
  };
  const Case cases[] = {{120, 120, std::nullopt}, {126, 100, std::pair{126u, 100u}}, {5000, 300, std::pair{2048u, 300u}}};
  for (const Case& c : cases) {
    layout::LayoutBox box;
    box.node = text;
    box.tag = "svg";
    box.width = c.w, box.height = c.h;
    box.image = layout::BoxBitmap{images[text].pixels, 100, 100};
    SessionImageMap redrawn;
    rerender_svg_snapshots(box, doc, nullptr, redrawn);
    ASSERT_EQ(redrawn.contains(text), c.redrawn.has_value()) << c.w;
    if (c.redrawn) {
      EXPECT_EQ(redrawn[text].width, c.redrawn->first);
      EXPECT_EQ(redrawn[text].height, c.redrawn->second);
    }
  }
}

TEST(AttachImages, SlotsTakeTheSharedImageByTheirRules) {
  const SessionImage image{2, 1, std::make_shared<const std::vector<uint8_t>>(8, 7)};
  layout::LayoutBox root;
  root.node = 1;
  layout::LayoutBox& replaced = root.children.emplace_back();
  replaced.node = 2;
  replaced.intrinsic_size = std::pair{2.0f, 1.0f};
  layout::LayoutBox& fragment = root.children.emplace_back();
  fragment.node = 2;  // another box of the same node, without an intrinsic size
  const SessionImageMap images{{1, image}, {2, image}};

  attach_images(root, images);
  EXPECT_FALSE(root.image);
  ASSERT_TRUE(root.children[0].image);
  EXPECT_EQ(root.children[0].image->rgba.get(), image.pixels.get());  // shared, not copied
  EXPECT_FALSE(root.children[1].image);

  attach_background_images(root, images);
  attach_mask_images(root, images);
  EXPECT_TRUE(root.background_image && root.children[1].background_image);
  EXPECT_TRUE(root.mask_image && root.children[1].mask_image);

  layout::LayoutBox untouched = root;
  attach_images(untouched, {});
  EXPECT_EQ(untouched.children[0].image->rgba.get(), image.pixels.get());
}

}  // namespace
}  // namespace shot
