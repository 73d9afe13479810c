#include "shot/render_html.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "layout/driver.h"
#include "paint/png.h"
#include "shot_fonts.h"

namespace shot {
namespace {

using Rgba = std::array<uint8_t, 4>;

constexpr Rgba kWhite = {255, 255, 255, 255};
constexpr Rgba kRed = {255, 0, 0, 255};
constexpr Rgba kBlue = {0, 0, 255, 255};

FontSet builtin_set() { return {builtin_text_font(), builtin_mono_font()}; }

paint::Canvas render(std::string_view html, std::string_view css = "", uint32_t width = 200,
                     const FontSet& fonts = builtin_set(), RenderHtmlOptions options = {}) {
  paint::Canvas canvas;
  layout::run_on_layout_thread([&] { canvas = render_html(html, css, width, fonts, options); });
  return canvas;
}

Rgba pixel(const paint::Canvas& c, uint32_t x, uint32_t y) {
  const size_t at = c.byte_offset(x, y);
  return {c.pixels[at], c.pixels[at + 1], c.pixels[at + 2], c.pixels[at + 3]};
}

// Pixels whose darkest channel is below 128: the ink of text on white.
size_t ink(const paint::Canvas& c) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < c.pixels.size(); i += 4)
    if (std::min({c.pixels[i], c.pixels[i + 1], c.pixels[i + 2]}) < 128) ++n;
  return n;
}

// A data: URL of a w × h PNG of one colour.
std::string png_data_url(uint32_t w, uint32_t h, Rgba colour) {
  std::vector<uint8_t> pixels;
  for (uint32_t i = 0; i < w * h; ++i) pixels.insert(pixels.end(), colour.begin(), colour.end());
  auto png = paint::encode_png(w, h, pixels);
  EXPECT_TRUE(png.has_value());
  return "data:image/png;base64," + testing_fonts::base64_text(*png);
}

std::string svg_data_url(std::string_view fill) {
  const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"20\" height=\"20\"><rect width=\"20\" "
                          "height=\"20\" fill=\"" + std::string(fill) + "\"/></svg>";
  return "data:image/svg+xml;base64," +
         testing_fonts::base64_text(std::vector<uint8_t>(svg.begin(), svg.end()));
}

TEST(RenderHtml, EmptyPageIsAWhiteMinimumHeightCanvas) {
  const paint::Canvas c = render("", "", 300);
  ASSERT_EQ(c.width, 300u);
  ASSERT_EQ(c.height, 64u);
  for (uint32_t y = 0; y < c.height; y += 7)
    for (uint32_t x = 0; x < c.width; x += 13) ASSERT_EQ(pixel(c, x, y), kWhite) << x << "," << y;
}

TEST(RenderHtml, ProbesLandOnTheLaidOutBoxes) {
  const paint::Canvas c = render(
      "<style>body{margin:0} #a{background:#f00;width:100px;height:50px}"
      "#b{margin-left:20px;width:60px;height:30px;border:5px solid #00f;background:#fff}</style>"
      "<div id=a></div><div id=b></div>",
      "", 200);
  // a: 0..100 × 0..50; b's border box: 20..90 × 50..90, its padding box 25..85 × 55..85.
  EXPECT_EQ(c.width, 200u);
  EXPECT_EQ(c.height, 106u);  // bottom 90, plus 16
  EXPECT_EQ(pixel(c, 1, 1), kRed);
  EXPECT_EQ(pixel(c, 99, 49), kRed);
  EXPECT_EQ(pixel(c, 100, 10), kWhite);
  EXPECT_EQ(pixel(c, 22, 52), kBlue);
  EXPECT_EQ(pixel(c, 87, 87), kBlue);
  EXPECT_EQ(pixel(c, 50, 70), kWhite);
  EXPECT_EQ(pixel(c, 10, 70), kWhite);
  EXPECT_EQ(pixel(c, 50, 95), kWhite);
}

TEST(RenderHtml, WindowHeightRasterisesExactlyThatManyRows) {
  const std::string page = "<style>body{margin:0} div{background:#f00;height:300px}</style><div></div>";
  RenderHtmlOptions short_window;
  short_window.window_height = 120;
  const paint::Canvas top = render(page, "", 50, builtin_set(), short_window);
  ASSERT_EQ(top.height, 120u);
  EXPECT_EQ(pixel(top, 10, 119), kRed);
  RenderHtmlOptions tall_window;
  tall_window.window_height = 500;
  const paint::Canvas tall = render(page, "", 50, builtin_set(), tall_window);
  ASSERT_EQ(tall.height, 500u);
  EXPECT_EQ(pixel(tall, 10, 299), kRed);
  EXPECT_EQ(pixel(tall, 10, 400), kWhite);
}

TEST(RenderHtml, OnlyDataImagesAreDrawn) {
  const std::string style = "<style>body{margin:0} img{display:block;width:20px;height:20px}</style>";
  struct Case {
    std::string src;
    bool drawn;
    Rgba colour;
  };
  const Case cases[] = {
      {png_data_url(4, 4, kRed), true, kRed},
      {svg_data_url("#0000ff"), true, kBlue},
      {"red.png", false, kRed},
      {"http://127.0.0.1:1/red.png", false, kRed},
  };
  for (const Case& k : cases) {
    const paint::Canvas c = render(style + "<img src=\"" + k.src + "\">");
    EXPECT_EQ(pixel(c, 10, 10) == k.colour, k.drawn) << k.src.substr(0, 40);
  }
}

// A page's canvases show what its scripts drew: a 2D canvas its recorded
// commands at its attribute size (300 by 150 without attributes), with the
// page's images for drawImage, and a WebGL canvas its drawing buffer. A canvas
// nothing was drawn on keeps the placeholder.
TEST(RenderHtml, CanvasesShowWhatScriptsDrewOnThem) {
  constexpr Rgba kGreen = {0, 255, 0, 255};
  const std::string page =
      "<style>body{margin:0} canvas,img{display:block}</style>"
      "<canvas id=a width=40 height='20px'></canvas><canvas id=b width=40 height=20></canvas>"
      "<img id=i src='" + png_data_url(4, 4, kRed) + "'><canvas id=c width=20 height=20></canvas>"
      "<canvas id=d></canvas><canvas id=e width=20 height=20></canvas>"
      "<script>"
      "var a = document.getElementById('a').getContext('2d'); a.fillStyle = 'red'; a.fillRect(0, 0, 40, 20);"
      " a.fillStyle = 'blue'; a.fillRect(20, 0, 20, 20);"
      "var gl = document.getElementById('b').getContext('webgl'); gl.clearColor(0, 1, 0, 1);"
      " gl.clear(gl.COLOR_BUFFER_BIT);"
      "document.getElementById('c').getContext('2d').drawImage(document.getElementById('i'), 0, 0, 10, 10);"
      "var d = document.getElementById('d').getContext('2d'); d.fillStyle = 'blue'; d.fillRect(0, 0, 300, 150);"
      "</script>";
  const paint::Canvas c = render(page, "", 320);
  EXPECT_EQ(pixel(c, 5, 5), kRed);     // a, left half
  EXPECT_EQ(pixel(c, 30, 5), kBlue);   // a, right half
  EXPECT_EQ(pixel(c, 5, 30), kGreen);  // b, the WebGL clear
  EXPECT_EQ(pixel(c, 2, 42), kRed);    // the image itself (4 px high, at 40)
  EXPECT_EQ(pixel(c, 5, 49), kRed);    // c, the image drawn at 10 by 10 (from 44)
  EXPECT_EQ(pixel(c, 15, 60), kWhite);  // c, beyond the drawn image
  EXPECT_EQ(pixel(c, 299, 64 + 149), kBlue);  // d, 300 by 150 from 64
  EXPECT_NE(pixel(c, 5, 64 + 150 + 5), kBlue);  // e: nothing drawn on it
}

TEST(RenderHtml, OnlyDataBackgroundsAreDrawn) {
  const auto page = [](const std::string& url) {
    return "<style>body{margin:0} div{width:40px;height:40px;background-image:url(" + url + ")}</style><div></div>";
  };
  EXPECT_EQ(pixel(render(page(png_data_url(8, 8, kRed))), 30, 30), kRed);
  EXPECT_EQ(pixel(render(page(svg_data_url("#0000ff"))), 5, 5), kBlue);
  EXPECT_EQ(pixel(render(page("http://127.0.0.1:1/red.png")), 30, 30), kWhite);
  EXPECT_EQ(pixel(render(page("red.png")), 30, 30), kWhite);
}

TEST(RenderHtml, GivenCssComesAfterThePagesOwn) {
  const std::string page =
      "<style>body{margin:0} p{margin:0;color:#00f;background:#00f;font-size:40px}</style><p>Hello</p>";
  const paint::Canvas own = render(page);
  EXPECT_EQ(pixel(own, 150, 20), kBlue);
  const paint::Canvas given = render(page, "p{color:#f00;background:#f00}");
  EXPECT_EQ(pixel(given, 150, 20), kRed);
}

TEST(RenderHtml, FourthFontFileIsParsedWithoutATextScan) {
  const std::string page = "<p style=\"font-size:40px\">\xCE\xB1\xCE\xB2\xCE\xB3</p>";  // αβγ
  FontSet three = {builtin_text_font(), builtin_mono_font(), builtin_text_font()};
  FontSet four = three;
  four.push_back(testing_fonts::file_bytes(testing_fonts::made_web_font("greek.ttc")));
  const paint::Canvas without = render(page, "", 200, three);
  const paint::Canvas with = render(page, "", 200, four);
  EXPECT_GT(ink(with), 100u);
  EXPECT_NE(with.pixels, without.pixels);
}

TEST(RenderHtml, TheRenderSetDrawsAsTheFullSetDoes) {
  if (!system_cjk_font_bytes()) GTEST_SKIP() << "fonts-noto-cjk is not installed (scripts/install-deps.sh)";
  RenderHtmlOptions system;
  system.system_fonts = true;
  const FontSet full = load_font_set();
  const FontSet lazy = load_render_font_set();
  for (const std::string page : {"<p style=\"font-size:30px\">\xE4\xB8\xAD\xE6\x96\x87 and Latin</p>",
                                 "<p style=\"font-family:serif\">Latin only</p><pre>mono</pre>"}) {
    const paint::Canvas a = render(page, "", 200, full, system);
    EXPECT_GT(ink(a), 100u) << page;
    EXPECT_EQ(render(page, "", 200, lazy, system).pixels, a.pixels) << page;
  }
}

TEST(RenderHtml, DataWebFontDrawsItsFamily) {
  const std::string face = "@font-face{font-family:Greek;src:url(" + testing_fonts::web_font_data_url("greek.ttf") +
                           ")}";
  const std::string page = "<style>" + face + "</style><p style=\"font:40px Greek\">\xCE\xB1\xCE\xB2</p>";
  const paint::Canvas c = render(page);
  EXPECT_GT(ink(c), 100u);
  EXPECT_NE(c.pixels, render("<p style=\"font:40px Greek\">\xCE\xB1\xCE\xB2</p>").pixels);
}

TEST(RenderHtml, CountersAreHandedBack) {
  TextMeasurer::Counters counters;
  RenderHtmlOptions options;
  options.counters = &counters;
  render("<p>one two one two one two</p>", "", 200, builtin_set(), options);
  EXPECT_GT(counters.measure_calls, 0u);
  EXPECT_GT(counters.width_hits, 0u);
}

TEST(RenderHtml, SystemFontsOptionDrawsNamedFamilies) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"))
    GTEST_SKIP() << "fonts-dejavu-core is not installed (scripts/install-deps.sh)";
  const std::string page = "<p style=\"font:40px 'DejaVu Sans'\">Hello</p>";
  RenderHtmlOptions system;
  system.system_fonts = true;
  const paint::Canvas off = render(page);
  const paint::Canvas on = render(page, "", 200, builtin_set(), system);
  EXPECT_GT(ink(on), 100u);
  EXPECT_NE(on.pixels, off.pixels);
  // The entry leaves the option off by default: the same page again draws as before.
  EXPECT_EQ(render(page).pixels, off.pixels);
}

TEST(RenderHtmlDeathTest, AFontSetOfWhichNothingParsesStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const FontSet junk = {{1, 2, 3, 4}, {}};
  EXPECT_DEATH(render("<p>text</p>", "", 100, junk), "no parsable fonts");
}

TEST(RenderHtml, PaintHtmlIsTheSameRender) {
  const std::string page = "<h1>Title</h1><p>Some <b>text</b></p>";
  paint::Canvas a;
  layout::run_on_layout_thread([&] { a = paint_html(page, "", 240, builtin_set()); });
  EXPECT_EQ(a.pixels, render(page, "", 240).pixels);
}

}  // namespace
}  // namespace shot
