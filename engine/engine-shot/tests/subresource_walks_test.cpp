// The pre-pass lists of style-sheet links, frames and video sources, and the
// frame image's size bounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "css/computed_style.h"
#include "html/parser.h"
#include "shot/html_prepass.h"
#include "shot/load_page.h"

namespace subresource_walks_test {

const url::Url kWalkBase = *url::parse("https://site.test/p/");

// Pins which links survive the walk, in document order. The rel value is split into words and
// compared without case, so 'Alternate StyleSheet' counts; print and the 600px query drop out,
// while a blank media value applies like no media at all. A missing href skips the link, but an
// empty one is kept as "".
TEST(StylesheetLinks, RelMediaAndHref) {
  const dom::Document doc = html::parse_document(
      "<link rel='Alternate StyleSheet' href=alt.css><link rel=stylesheet media=print href=print.css>"
      "<link rel=stylesheet media='(max-width: 600px)' href=narrow.css><link rel=stylesheet media=' ' href=blank.css>"
      "<link rel=stylesheet><link rel=stylesheet href=''><link rel=icon href=i.css><link href=norel.css>"
      "<div><link rel=' stylesheet ' href=deep.css></div>");
  std::vector<std::string> hrefs;
  shot::collect_stylesheet_links(doc, doc.root(), hrefs);
  EXPECT_EQ(hrefs, (std::vector<std::string>{"alt.css", "blank.css", "", "deep.css"}));
}

// Flattens each found frame to a string and drops its node id. The "srcdoc:" prefix keeps the two
// kinds of source apart, so inline markup cannot pass for an address in the comparison.
std::vector<std::string> frame_sources(const std::string& html) {
  const dom::Document doc = html::parse_document(html);
  std::vector<std::pair<dom::NodeId, shot::FrameSource>> found;
  shot::collect_frames(doc, doc.root(), kWalkBase, found);
  std::vector<std::string> out;
  for (const auto& [node, source] : found)
    out.push_back(std::holds_alternative<url::Url>(source) ? std::get<url::Url>(source).serialize()
                                                           : "srcdoc:" + std::get<std::string>(source));
  return out;
}

// Nine frames give three entries. An srcdoc attribute decides the matter even when it is empty,
// and a src that is absent, fails to parse or has a scheme other than http or https adds nothing.
TEST(Frames, SrcdocWinsAndOnlyHttpSourcesCount) {
  EXPECT_EQ(frame_sources("<iframe srcdoc='<b>x</b>' src=f.html></iframe><iframe srcdoc></iframe>"
                          "<iframe src='  JavaScript:void(0)'></iframe><iframe src=about:blank></iframe>"
                          "<iframe src='data:text/html,x'></iframe><iframe src=file:///etc/passwd></iframe>"
                          "<iframe src=f.html></iframe><iframe src=http://[bad></iframe><iframe></iframe>"),
            (std::vector<std::string>{"srcdoc:<b>x</b>", "srcdoc:", "https://site.test/p/f.html"}));
}

std::vector<std::string> video_sources(const std::string& html) {
  const dom::Document doc = html::parse_document(html);
  std::vector<std::pair<dom::NodeId, url::Url>> found;
  shot::collect_video_sources(doc, doc.root(), kWalkBase, found);
  std::vector<std::string> out;
  for (const auto& [node, u] : found) out.push_back(u.serialize());
  return out;
}

// The video's own src beats its children. Without it, the first choice is a source that is WebM by
// its extension in either case or by its type, even when it comes later, and then the first
// source. A source without src gives nothing, and a poster is no substitute.
TEST(VideoSources, SrcThenTheWebmSourceThenTheFirst) {
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"<video src=v.mp4><source src=w.webm></video>", {"https://site.test/p/v.mp4"}},
      {"<video><source src=a.mp4><source src=b.WEBM></video>", {"https://site.test/p/b.WEBM"}},
      {"<video><source src=a.mp4 type=video/mp4></video>", {"https://site.test/p/a.mp4"}},
      {"<video><source src=a.mp4><source src=b type=video/webm></video>", {"https://site.test/p/b"}},
      {"<video><source type=video/webm></video><video poster=p.png></video>", {}},
  };
  for (const auto& [html, want] : cases) EXPECT_EQ(video_sources(html), want) << html;
}

TEST(FrameImage, FillsWithTheBottomLeftPixelAndKeepsToTheBounds) {
  paint::Canvas frame = paint::Canvas::new_white(2, 2);
  const uint8_t red[4] = {255, 0, 0, 255};
  std::copy(red, red + 4, frame.pixels.begin() + static_cast<std::ptrdiff_t>(frame.byte_offset(0, 1)));
  const shot::SessionImage image = shot::frame_image(frame, 3, 4);
  ASSERT_EQ(image.width, 3u);
  ASSERT_EQ(image.height, 4u);
  // Reads the green byte, which is 255 in white and 0 in red, so one channel tells the two apart.
  // The row stride is the requested width of 3, not the canvas width of 2.
  const auto pixel = [&](uint32_t x, uint32_t y) { return (*image.pixels)[(size_t{y} * 3 + x) * 4 + 1]; };
  EXPECT_EQ(pixel(1, 0), 255);  // copied white
  EXPECT_EQ(pixel(0, 1), 0);    // copied red
  EXPECT_EQ(pixel(2, 0), 0);    // filled with the bottom-left red
  EXPECT_EQ(pixel(1, 3), 0);
  // An empty canvas has no bottom-left pixel to fill with, and the image still gets its pixels,
  // with 255 in the green byte.
  EXPECT_EQ(shot::frame_image(paint::Canvas{}, 20, 20).pixels->at(1), 255);
  // Sizes near the 32-bit limit must be cut to the bounds before the pixel buffer is sized from
  // them.
  const shot::SessionImage wide = shot::frame_image(frame, 1u << 31, 16);
  EXPECT_EQ(wide.width, shot::kFrameMaxWidth);
  const shot::SessionImage tall = shot::frame_image(frame, 16, 0xFFFFFFFFu);
  EXPECT_EQ(tall.height, shot::kFrameMaxHeight);
}

// A number must stand directly before "px", with outer spaces allowed, so "px" alone and "abcpx"
// give no value rather than zero. Node 8 has no entry in the table, which gives the same empty
// answer as an unusable value.
TEST(StylePx, PixelValuesOnly) {
  css::StyleTable styles;
  css::ComputedStyle style;
  css::set_property(style.props, "width", " 12.5px ");
  css::set_property(style.props, "height", "3em");
  css::set_property(style.props, "left", "px");
  css::set_property(style.props, "top", "abcpx");
  styles.emplace(7, style);
  EXPECT_EQ(shot::style_px(styles, 7, "width"), 12.5f);
  EXPECT_EQ(shot::style_px(styles, 7, "height"), std::nullopt);
  EXPECT_EQ(shot::style_px(styles, 7, "left"), std::nullopt);
  EXPECT_EQ(shot::style_px(styles, 7, "top"), std::nullopt);
  EXPECT_EQ(shot::style_px(styles, 8, "width"), std::nullopt);
}

}  // namespace subresource_walks_test
