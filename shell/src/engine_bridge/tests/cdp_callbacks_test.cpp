#include "engine_bridge/cdp_callbacks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <thread>

#include "base/json.h"
#include "engine_bridge/call_engine.h"
#include "engine_bridge/engine_thread.h"
#include "joined_engine.h"
#include "security/digest.h"

namespace {

using engine_bridge::inline_document_of;

TEST(InlineDocument, BlankDataAndOtherUrls) {
  struct Case {
    const char* url;
    std::optional<std::string> html;
  };
  const std::string blank(engine_bridge::kBlankDocument);
  const Case cases[] = {
      {"", blank},
      {"about:blank", blank},
      {"ABOUT:BLANK", std::nullopt},
      {"data:text/html,%3Ch1%3Ehi%3c%2fh1%3e", "<h1>hi</h1>"},
      {"data:text/html,100%", "100%"},
      {"data:text/html,50%zz%4", "50%zz%4"},
      {"data:text/html,%C3%A9%FF%C3", "\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"data:text/html,", ""},
      {"data:text/html;base64,PGgxPg==", std::nullopt},
      {"data:text/html;charset=utf-8,<b>", std::nullopt},
      {"DATA:text/html,<b>", std::nullopt},
      {"https://example.test/", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(inline_document_of(c.url), c.html) << c.url;
}

// The callbacks against an engine thread that is gone, and one that drops
// every reply unanswered.
TEST(CdpCallbacks, ErrorTextsWhenTheEngineIsGoneOrSilent) {
  {
    auto [sender, receiver] = engine_bridge::make_channel<engine_bridge::EngineRequest>();
    engine_bridge::EngineBridge bridge(std::move(sender));
    engine_bridge::CdpForwarder forward = engine_bridge::cdp_forwarder(bridge);
    engine_bridge::CdpNavigator navigate = engine_bridge::cdp_navigator(bridge);
    receiver.close();
    EXPECT_EQ(forward("Runtime.evaluate", "{}"), R"({"error":{"code":-32000,"message":"engine gone"}})");
    auto nav = navigate("about:blank");
    ASSERT_FALSE(nav.has_value());
    EXPECT_EQ(nav.error(), "engine gone");
  }
  {
    auto [sender, receiver] = engine_bridge::make_channel<engine_bridge::EngineRequest>();
    engine_bridge::EngineBridge bridge(std::move(sender));
    engine_bridge::CdpForwarder forward = engine_bridge::cdp_forwarder(bridge);
    engine_bridge::CdpNavigator navigate = engine_bridge::cdp_navigator(bridge);
    bridge.drop_sender();
    std::thread silent([r = std::move(receiver)]() mutable {
      while (auto request = r.recv()) {
        // Dropped: its reply channel closes unanswered.
      }
    });
    EXPECT_EQ(forward("Page.enable", "{}"), R"({"error":{"code":-32603,"message":"engine reply lost"}})");
    auto nav = navigate("https://example.test/");
    ASSERT_FALSE(nav.has_value());
    EXPECT_EQ(nav.error(), "engine reply lost");
    forward = nullptr;
    navigate = nullptr;
    silent.join();
  }
  EXPECT_EQ(engine_bridge::debugger_probe(), std::nullopt);
}

struct CdpEngineTest : ::testing::Test {
  std::optional<engine_bridge_test::JoinedEngine> engine;
  engine_bridge::EngineBridge* bridge = nullptr;
  engine_bridge::CdpForwarder forward;
  engine_bridge::CdpNavigator navigate;
  void SetUp() override {
    setenv("OMBRIX_NO_GPU", "1", 1);
    bridge = engine.emplace().bridge();
    forward = engine_bridge::cdp_forwarder(*bridge);
    navigate = engine_bridge::cdp_navigator(*bridge);
  }
};

// Width and height of the PNG in a screenshot answer, read from its IHDR.
std::pair<uint32_t, uint32_t> png_size(const std::string& answer) {
  auto parsed = base::parse_json(answer);
  if (!parsed || !parsed->find("data")) return {0, 0};
  auto bytes = security::base64_decode(parsed->find("data")->string);
  if (!bytes || bytes->size() < 24) return {0, 0};
  auto be32 = [&](size_t at) {
    return (uint32_t{(*bytes)[at]} << 24) | (uint32_t{(*bytes)[at + 1]} << 16) | (uint32_t{(*bytes)[at + 2]} << 8) |
           (*bytes)[at + 3];
  };
  return {be32(16), be32(20)};
}

TEST_F(CdpEngineTest, ScreenshotsMetricsAndTheEmulatedSize) {
  EXPECT_EQ(forward("Page.captureScreenshot", "{}"), R"({"error":{"code":-32000,"message":"no page loaded"}})");
  // Before any page, the emulated width is kept for the next navigation.
  EXPECT_EQ(forward("Emulation.setDeviceMetricsOverride", R"({"width":320,"height":200,"deviceScaleFactor":1})"), "{}");
  ASSERT_TRUE(navigate("data:text/html,<body style='margin:0'><div style='height:500px'>tall</div>"));
  EXPECT_EQ(png_size(forward("Page.captureScreenshot", "{}")), std::make_pair(320u, 200u));
  // The whole page, as tall as the metrics' content size.
  auto metrics = base::parse_json(forward("Page.getLayoutMetrics", "{}"));
  ASSERT_TRUE(metrics.has_value());
  const auto page_height = static_cast<uint32_t>(metrics->find("contentSize")->find("height")->number);
  EXPECT_GE(page_height, 500u);
  EXPECT_EQ(png_size(forward("Page.captureScreenshot", R"({"format":"png","captureBeyondViewport":true})")),
            std::make_pair(320u, page_height));
  EXPECT_EQ(png_size(forward("Page.captureScreenshot", R"({"clip":{"x":10,"y":50,"width":100,"height":40,"scale":1}})")),
            std::make_pair(100u, 40u));
  EXPECT_EQ(forward("Page.captureScreenshot", R"({"format":"jpeg"})"),
            R"({"error":{"code":-32000,"message":"format not supported"}})");
  EXPECT_EQ(forward("Page.captureScreenshot", R"({"clip":{"x":0,"y":0,"width":10,"height":10,"scale":2}})"),
            R"({"error":{"code":-32000,"message":"clip scale not supported"}})");
  // A hostile clip stays within the page's width and the row cap.
  EXPECT_EQ(png_size(forward("Page.captureScreenshot",
                             R"({"clip":{"x":-5,"y":1e300,"width":1e12,"height":-3,"scale":1}})")),
            std::make_pair(320u, 1u));
  const std::string H = std::to_string(page_height);
  EXPECT_EQ(forward("Page.getLayoutMetrics", "{}"),
            R"({"layoutViewport":{"pageX":0,"pageY":0,"clientWidth":320,"clientHeight":200},)"
            R"("visualViewport":{"offsetX":0,"offsetY":0,"pageX":0,"pageY":0,"clientWidth":320,"clientHeight":200,"scale":1,"zoom":1},)"
            R"("contentSize":{"x":0,"y":0,"width":320,"height":)" + H + "},"
            R"("cssLayoutViewport":{"pageX":0,"pageY":0,"clientWidth":320,"clientHeight":200},)"
            R"("cssVisualViewport":{"offsetX":0,"offsetY":0,"pageX":0,"pageY":0,"clientWidth":320,"clientHeight":200,"scale":1,"zoom":1},)"
            R"("cssContentSize":{"x":0,"y":0,"width":320,"height":)" + H + "}}");
  // With a live page the emulation resizes it at once.
  EXPECT_EQ(forward("Emulation.setDeviceMetricsOverride", R"({"width":200,"height":100})"), "{}");
  EXPECT_EQ(png_size(forward("Page.captureScreenshot", "{}")), std::make_pair(200u, 100u));
  // A page loaded without the network logs no request.
  EXPECT_EQ(forward("Ombrix.networkLog", "{}"), R"({"requests":[]})");
  // The chrome's own load ends the emulation; the next navigation is 1024 wide again.
  std::promise<base::Result<engine_bridge::EngineFrame>> chrome;
  engine_bridge::call_engine<engine_bridge::EngineFrame>(
      *bridge, [](auto reply) { return engine_bridge::LoadRequest{"<p>chrome</p>", "", 500, std::move(reply)}; },
      [&](base::Result<engine_bridge::EngineFrame> r) { chrome.set_value(std::move(r)); });
  ASSERT_TRUE(chrome.get_future().get().has_value());
  ASSERT_TRUE(navigate("about:blank"));
  EXPECT_EQ(png_size(forward("Page.captureScreenshot", "{}")), std::make_pair(1024u, 640u));
}

TEST_F(CdpEngineTest, ViewportHeightDefaultsToFiveEighthsOfTheWidth) {
  ASSERT_TRUE(navigate(""));
  EXPECT_EQ(png_size(forward("Page.captureScreenshot", "{}")), std::make_pair(1024u, 640u));
  auto refused = navigate("http://127.0.0.1:1/");
  ASSERT_FALSE(refused.has_value());
  EXPECT_FALSE(refused.error().empty());
  // The previous page stays live.
  EXPECT_EQ(png_size(forward("Page.captureScreenshot", "{}")), std::make_pair(1024u, 640u));
}

}  // namespace
