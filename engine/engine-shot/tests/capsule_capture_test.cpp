// Capture and replay of loopback pages: the capsule holds the render's own
// responses and a receipt that replay re-derives; edits show up as the
// documented mismatches; other threads' loads are neither recorded nor
// answered from the capsule.
#include "shot/capsule_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "layout/driver.h"
#include "loader_sites.h"
#include "shot/capsule.h"
#include "shot/load_page.h"

namespace capsule_capture_test {

using loader_sites::NginxSite;

constexpr std::string_view kCapturedSheet = "body{background:#48c;margin:0} p{color:#fff;font-size:30px}";

shot::FontSet capsule_fonts() { return {shot::builtin_text_font(), shot::builtin_mono_font()}; }

base::Result<shot::CaptureResult> capture(const std::string& url, uint32_t width, shot::ChainLink chain = {}) {
  base::Result<shot::CaptureResult> out = base::fail("not run");
  layout::run_on_layout_thread([&] { out = shot::capture_capsule(url, width, capsule_fonts(), chain); });
  return out;
}

base::Result<shot::ReplayResult> replay(const std::vector<uint8_t>& bytes) {
  base::Result<shot::ReplayResult> out = base::fail("not run");
  layout::run_on_layout_thread([&] { out = shot::replay_capsule(bytes, capsule_fonts()); });
  return out;
}

class CapsuleCapture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    site = new NginxSite();
    site->write("page.html",
                "<link rel=stylesheet href=s.css><p>captured</p><img src=dot.png width=20 height=20>");
    site->write("s.css", kCapturedSheet);
    site->write_png("dot.png", 2, 2, {255, 0, 0, 255});
    site->write("other.html", "<link rel=stylesheet href=other.css><p>other</p>");
    site->write("other.css", "p{color:red}");
    site->write("late.html", "<p>late</p><div style='background:url(late.png);width:20px;height:20px'></div>");
    site->write_png("late.png", 2, 2, {0, 0, 255, 255});
  }
  static void TearDownTestSuite() {
    delete site;
    site = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(site->started()) << "nginx peer did not start"; }
  static NginxSite* site;
};
NginxSite* CapsuleCapture::site = nullptr;

shot::Capsule decoded(const std::vector<uint8_t>& bytes) {
  auto c = shot::decode_capsule(bytes);
  EXPECT_TRUE(c.has_value()) << c.error();
  return c ? std::move(*c) : shot::Capsule{};
}

TEST_F(CapsuleCapture, CaptureHoldsTheResponsesAndReplayVerifies) {
  const std::string url = site->url("/page.html");
  auto captured = capture(url, 300, {5, {}});
  ASSERT_TRUE(captured.has_value()) << captured.error();
  const shot::Capsule c = decoded(captured->capsule_bytes);
  EXPECT_EQ(c.entry_url, url);
  EXPECT_EQ(c.width, 300u);
  EXPECT_EQ(c.fingerprint, shot::capsule_fingerprint(captured->canvas.pixels));
  ASSERT_EQ(c.resources.size(), 3u);
  EXPECT_EQ(c.resources.at("GET " + url).status, 200);
  EXPECT_EQ(c.resources.at("GET " + site->url("/s.css")).body,
            net::Bytes(kCapturedSheet.begin(), kCapturedSheet.end()));
  EXPECT_TRUE(c.resources.contains("GET " + site->url("/dot.png")));
  ASSERT_TRUE(c.receipt);
  EXPECT_EQ(c.receipt->seq, 5u);
  EXPECT_EQ(c.receipt->width, 300u);
  EXPECT_EQ(c.receipt->height, captured->canvas.height);
  EXPECT_EQ(c.receipt->raster, shot::receipt_raster_digest(300, captured->canvas.height, captured->canvas.pixels));
  EXPECT_GT(c.receipt->sealed_at, 1700000000u);

  const int requests_before = static_cast<int>(site->requests().size());
  auto replayed = replay(captured->capsule_bytes);
  ASSERT_TRUE(replayed.has_value()) << replayed.error();
  EXPECT_TRUE(replayed->fingerprint_ok);
  EXPECT_EQ(replayed->receipt_ok, std::optional<bool>(true));
  EXPECT_TRUE(replayed->misses.empty());
  EXPECT_EQ(replayed->canvas.pixels, captured->canvas.pixels);
  EXPECT_EQ(static_cast<int>(site->requests().size()), requests_before);  // nothing went to the network
}

// A background image comes in after the page is loaded, as it is laid out:
// the capsule and its receipt hold it all the same.
TEST_F(CapsuleCapture, ResponsesAfterThePageLoadsAreSealed) {
  auto captured = capture(site->url("/late.html"), 200);
  ASSERT_TRUE(captured.has_value()) << captured.error();
  const shot::Capsule c = decoded(captured->capsule_bytes);
  EXPECT_TRUE(c.resources.contains("GET " + site->url("/late.png")));
  ASSERT_TRUE(c.receipt);
  EXPECT_EQ(c.receipt->input, shot::receipt_input_digest(c.entry_url, c.width, shot::receipt_content_digest(c.resources)));
  EXPECT_EQ(shot::encode_capsule(c).value(), captured->capsule_bytes);
  auto replayed = replay(captured->capsule_bytes);
  ASSERT_TRUE(replayed.has_value()) << replayed.error();
  EXPECT_EQ(replayed->receipt_ok, std::optional<bool>(true));
  EXPECT_TRUE(replayed->misses.empty());
}

TEST_F(CapsuleCapture, EditedCapsulesGiveTheDocumentedMismatches) {
  auto captured = capture(site->url("/page.html"), 240);
  ASSERT_TRUE(captured.has_value()) << captured.error();
  const std::vector<uint8_t>& good = captured->capsule_bytes;

  // Another fingerprint, receipt untouched: only the fingerprint fails.
  std::vector<uint8_t> fingerprint = good;
  fingerprint[14] ^= 0xff;
  auto r = replay(fingerprint);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_FALSE(r->fingerprint_ok);
  EXPECT_EQ(r->receipt_ok, std::optional<bool>(true));

  // Another width renders at that width; the receipt no longer agrees.
  std::vector<uint8_t> width = good;
  width[10] = 200;
  width[11] = 0;
  r = replay(width);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->canvas.width, 200u);
  EXPECT_FALSE(r->fingerprint_ok);
  EXPECT_EQ(r->receipt_ok, std::optional<bool>(false));

  // Version 1 (no flag, no receipt): no receipt verdict.
  std::vector<uint8_t> v1(good.begin(), good.end() - 157);
  v1[9] = 1;
  r = replay(v1);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->fingerprint_ok);
  EXPECT_EQ(r->receipt_ok, std::nullopt);

  // Without the image's response the page still renders; the miss is listed
  // and the receipt (over other responses) fails.
  shot::Capsule c = decoded(good);
  c.resources.erase("GET " + site->url("/dot.png"));
  auto without = shot::encode_capsule(c);
  ASSERT_TRUE(without.has_value());
  r = replay(*without);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->misses, std::vector<std::string>{"GET " + site->url("/dot.png")});
  EXPECT_FALSE(r->fingerprint_ok);
  EXPECT_EQ(r->receipt_ok, std::optional<bool>(false));

  // Without the document the render fails with the miss.
  c.resources.erase("GET " + site->url("/page.html"));
  r = replay(shot::encode_capsule(c).value());
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "capsule miss: GET " + site->url("/page.html"));

  EXPECT_EQ(replay({'x'}).error(), "capsule truncated");
}

TEST_F(CapsuleCapture, AFailedDocumentFetchGivesItsErrorAndNoCapsule) {
  const std::string closed = "http://127.0.0.1:" + std::to_string(loopback::free_port()) + "/";
  auto captured = capture(closed, 100);
  ASSERT_FALSE(captured.has_value());
  EXPECT_FALSE(captured.error().empty());
}

TEST_F(CapsuleCapture, OtherThreadsAreNeitherRecordedNorAnswered) {
  const std::string other = site->url("/other.html");
  std::atomic<bool> stop{false};
  std::atomic<int> loads{0}, failures{0};
  // Loads of another page on another thread, for as long as the capture and
  // the replay run: they always reach the network, never the capsule.
  std::thread neighbour([&] {
    while (!stop.load()) {
      auto page = shot::load_page(other, 300);
      ++(page && page->external_css == "p{color:red}\n" ? loads : failures);
    }
  });
  while (loads.load() == 0 && failures.load() == 0) std::this_thread::yield();
  auto captured = capture(site->url("/page.html"), 300);
  std::optional<base::Result<shot::ReplayResult>> replayed;
  if (captured) replayed = replay(captured->capsule_bytes);
  stop = true;
  neighbour.join();
  ASSERT_TRUE(captured.has_value()) << captured.error();
  const shot::Capsule c = decoded(captured->capsule_bytes);
  for (const auto& [key, response] : c.resources) EXPECT_EQ(key.find("other"), std::string::npos) << key;
  EXPECT_EQ(c.resources.size(), 3u);
  ASSERT_TRUE(replayed && replayed->has_value());
  EXPECT_EQ((*replayed)->receipt_ok, std::optional<bool>(true));
  EXPECT_GT(loads.load(), 0);
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace capsule_capture_test
