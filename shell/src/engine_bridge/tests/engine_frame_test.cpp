/*
 * Pins the JSON text that frames and selection replies turn into, mostly as whole strings, so a
 * changed key order, number form or escape fails here. The frame tests start from a bare frame or
 * from raw RGBA bytes, set fields and serialise. The link test feeds page rectangles to the band
 * filter and compares the targets that survive.
 */
#include "engine_bridge/engine_frame.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine_bridge/engine_request.h"
#include "engine_bridge/frame_reply.h"

namespace {

using engine_bridge::BandState;
using engine_bridge::EngineFrame;

TEST(EngineFrame, BareFrameSerialisesExactly) {
  EXPECT_EQ(EngineFrame::bare().serialize(),
            R"({"pngBase64":"","width":0,"height":0,"engine":"Ombrix","links":[],"videoMs":0.0,"pageHeight":0,)"
            R"("bandY":0.0,"unchanged":true})");
}

TEST(EngineFrame, WritesNavHrefOnlyWhenPresentAndRealsInTheirShortestForm) {
  EngineFrame f = EngineFrame::bare();
  f.unchanged = false;
  f.width = 3;
  f.height = 2;
  f.page_height = 900;
  f.band_y = 0.1f;
  f.video_ms = 1.0 / 3.0;
  f.links.push_back({8.5f, 0.1f, 24, 17.257812f, "https://a.test/?q=\"x\""});
  f.nav_href = "https://a.test/";
  EXPECT_EQ(f.serialize(),
            R"({"pngBase64":"","width":3,"height":2,"engine":"Ombrix","links":[{"x":8.5,"y":0.1,"width":24.0,)"
            R"("height":17.257812,"href":"https://a.test/?q=\"x\""}],"navHref":"https://a.test/",)"
            R"("videoMs":0.3333333333333333,"pageHeight":900,"bandY":0.1,"unchanged":false})");
  // JSON has no NaN, so null keeps the text parsable.
  f.band_y = NAN;
  EXPECT_NE(f.serialize().find(R"("bandY":null)"), std::string::npos);
}

TEST(EngineFrame, MakesAStandardBase64Png) {
  std::vector<uint8_t> rgba(2 * 1 * 4, 255);
  auto f = EngineFrame::make(rgba, 2, 1, "Ombrix");
  ASSERT_TRUE(f.has_value()) << f.error();
  EXPECT_TRUE(f->png_base64.starts_with("iVBORw0KGgo"));  // the PNG signature
  EXPECT_EQ(f->png_base64.size() % 4, 0u);
  EXPECT_EQ(f->png_base64.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
            std::string::npos);
  EXPECT_EQ(f->page_height, 1u);
  EXPECT_FALSE(f->unchanged);
  // Built in place or copied, the JSON is the same.
  f->links.push_back({1, 2, 3, 4, "h"});
  f->nav_href = "n";
  // The copy is written first because into_json consumes the frame.
  const std::string copied = f->serialize();
  EXPECT_EQ(std::move(*f).into_json(), copied);
}

TEST(FrameLinks, KeepsTheLinksThatMeetTheBandVertically) {
  struct Case {
    const char* what;
    float y, height;
    bool kept;
  };
  // The band runs from 100 to 300 and both edges count: 80 + 20 = 100 touches it, 80 + 19.5 = 99.5
  // does not.
  const Case cases[] = {
      {"starts above and reaches in", 50, 60, true},
      {"ends exactly at the top", 80, 20, true},
      {"ends just above", 80, 19.5f, false},
      {"starts exactly at the bottom edge", 300, 10, true},
      {"starts below", 300.5f, 10, false},
      {"inside", 150, 10, true},
      {"NaN y", NAN, 10, false},
  };
  std::vector<shot::PageLink> links;
  for (const Case& c : cases) links.push_back({c.what, {4, c.y, 30, c.height}});
  // Vertically inside the band but absent from the wanted list, so a NaN x must drop a link too.
  links.push_back({"NaN x", {NAN, 150, 30, 10}});
  const std::optional<BandState> band = BandState{100, 200};
  auto kept = engine_bridge::frame_links(links, band);
  std::vector<std::string> got, want;
  for (const auto& l : kept) got.push_back(l.href);
  for (const Case& c : cases)
    if (c.kept) want.push_back(c.what);
  EXPECT_EQ(got, want);
  // Rectangles stay in page coordinates.
  ASSERT_FALSE(kept.empty());
  // Relative to the band's top this would be 50 - 100 = -50.
  EXPECT_EQ(kept[0].y, 50);
  // Without a band every link is kept, in order.
  EXPECT_EQ(engine_bridge::frame_links(links, std::nullopt).size(), links.size());
}

TEST(SelectionReply, SerialisesTextContextAndRects) {
  engine_bridge::SelectionReply r{"a \"b\"", "line", {{8, 8.371094f, 24.890625f, 17.257812f}, {0, 30, 1, 2}}};
  EXPECT_EQ(r.serialize(),
            R"({"text":"a \"b\"","context":"line","rects":[[8.0,8.371094,24.890625,17.257812],[0.0,30.0,1.0,2.0]]})");
  EXPECT_EQ(engine_bridge::SelectionReply{}.serialize(), R"({"text":"","context":"","rects":[]})");
}

}  // namespace
