// Embedded frames of a loaded page: at most four rendered, each at its own
// size, one level deep, a frame page shorter than its element filled with
// the colour of its last row.
#include <gtest/gtest.h>

#include <string>

#include "layout/driver.h"
#include "loader_sites.h"
#include "shot/load_page.h"

namespace page_frames_test {

class PageFrames : public loader_sites::ScriptedSiteSuite {
 protected:
  static shot::LoadedPage load(const std::string& path) {
    shot::LoadedPage out;
    layout::run_on_layout_thread([&] {
      auto page = shot::load_page(site->url(path), 800);
      ASSERT_TRUE(page) << page.error();
      out = std::move(*page);
    });
    return out;
  }
  // The image of each <iframe> by its id, as "WxH" or "-".
  static std::vector<std::string> frame_sizes(const shot::LoadedPage& page) {
    std::vector<std::string> out;
    auto doc = page.document->borrow();
    std::vector<size_t> all;
    doc->descendants(doc->root(), all);
    for (size_t n : all) {
      if (doc->tag(n) != "iframe") continue;
      auto it = page.images.find(n);
      out.push_back(it == page.images.end() ? "-"
                                            : std::to_string(it->second.width) + "x" + std::to_string(it->second.height));
    }
    return out;
  }
  static std::array<uint8_t, 4> pixel(const shot::SessionImage& image, uint32_t x, uint32_t y) {
    const size_t at = (size_t{y} * image.width + x) * 4;
    return {(*image.pixels)[at], (*image.pixels)[at + 1], (*image.pixels)[at + 2], (*image.pixels)[at + 3]};
  }
};

TEST_F(PageFrames, AtMostFourFramesEachAtItsSizeAndTooSmallOnesSkipped) {
  site->write("frames/red.html", "<style>html,body{margin:0;background:#f00}</style><p>red</p>");
  site->write("frames/page.html",
              "<iframe src=red.html width=10></iframe><iframe src=red.html></iframe>"
              "<iframe src=red.html style='width:120px;height:40px'></iframe><iframe srcdoc='<p>doc</p>' "
              "height=60px></iframe><iframe src=red.html></iframe>");
  const shot::LoadedPage page = load("/frames/page.html");
  // The first is 10 px wide (skipped, yet one of the four); the fifth is past the four.
  EXPECT_EQ(frame_sizes(page), (std::vector<std::string>{"-", "300x150", "120x40", "300x60", "-"}));
}

TEST_F(PageFrames, AShortFramePageIsFilledAndFramesInFramesStayEmpty) {
  site->write("nest/short.html",
              "<style>html,body{margin:0;background:#fff}div{height:20px;background:#00f}</style><div></div>");
  site->write("nest/inner.html", "<style>html,body{margin:0}</style><iframe src=short.html></iframe>");
  site->write("nest/page.html", "<iframe id=s src=short.html width=200 height=300></iframe>"
                                "<iframe id=n src=inner.html></iframe>");
  const shot::LoadedPage page = load("/nest/page.html");
  auto doc = page.document->borrow();
  std::vector<size_t> all;
  doc->descendants(doc->root(), all);
  const shot::SessionImage* short_frame = nullptr;
  for (size_t n : all)
    if (doc->get_attribute(n, "id") == "s" && page.images.contains(n)) short_frame = &page.images.at(n);
  ASSERT_NE(short_frame, nullptr);
  EXPECT_EQ(short_frame->width, 200u);
  EXPECT_EQ(short_frame->height, 300u);
  EXPECT_EQ(pixel(*short_frame, 5, 5), (std::array<uint8_t, 4>{0, 0, 255, 255}));
  // Below the frame page's own height: the colour of its last row (white).
  EXPECT_EQ(pixel(*short_frame, 5, 290), (std::array<uint8_t, 4>{255, 255, 255, 255}));
  // The nested frame's page loaded no frame of its own: short.html was
  // fetched once, for the outer page.
  EXPECT_EQ(page.images.size(), 2u);
  EXPECT_EQ(site->count("/nest/inner.html"), 1);
  EXPECT_EQ(site->count("/nest/short.html"), 1);
}

}  // namespace page_frames_test
