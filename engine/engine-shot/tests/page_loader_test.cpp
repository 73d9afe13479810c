// The page loader against loopback sites: style sheets in link order, the
// base URL, images fetched once, lazy sources, the error page, redirects,
// the document charset, the kept CSP headers, local pages, and a web font
// from a linked sheet that draws.
#include "shot/load_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "dom/text_walk.h"
#include "layout/driver.h"
#include "loader_sites.h"
#include "net/seams.h"
#include "shot/font_set.h"
#include "shot/local_file_url.h"
#include "shot/render_shot.h"
#include "shot_fonts.h"

namespace page_loader_test {

using loader_sites::NginxSite;
using loader_sites::ScriptedSite;
using shot::LoadedPage;

// A failed load is recorded as a non-fatal failure and gives back an empty LoadedPage, since
// GoogleTest's ASSERT_* macros cannot be used in a function that returns a value. The calling test
// therefore runs on, and its own checks fail as well.
LoadedPage must_load(const std::string& url) {
  auto page = shot::load_page(url, 800);
  EXPECT_TRUE(page.has_value()) << (page ? "" : page.error());
  return page ? std::move(*page) : LoadedPage{};
}

std::string page_text(const LoadedPage& page) {
  // The empty page must_load returns after a failure has no document, so it reads as empty text.
  if (!page.document) return "";
  auto doc = page.document->borrow();
  return js::text_content_of(*doc, doc->root());
}

// The element ids of the page's <img> elements with an image, by their id attribute.
std::vector<std::string> imaged_ids(const LoadedPage& page) {
  std::vector<std::string> out;
  auto doc = page.document->borrow();
  for (const auto& [node, image] : page.images)
    out.emplace_back(doc->get_attribute(node, "id").value_or("?"));
  // Sorted so that expected lists don't depend on the order of the images map. Unlike page_text,
  // this needs a page that has a document. An imaged element without an id shows up as "?".
  std::sort(out.begin(), out.end());
  return out;
}

class ScriptedLoads : public loader_sites::ScriptedSiteSuite {};

TEST_F(ScriptedLoads, SheetsServedSlowestFirstApplyInLinkOrderAndAFailedOneKeepsItsUrl) {
  site->write("order/a.css", "#a{}");
  site->write("order/b.css", "#b{}");
  site->write("order/c.css", "#c{}");
  // The first sheet is the slowest and the last has no delay, so joining them as they arrive would
  // give c, b, a. The missing sheet adds no text, not even a newline, but its URL keeps its place
  // in stylesheet_urls. The inline style element stays out of external_css.
  site->write("order/page.html",
              "<link rel=stylesheet href=/slow/900/order/a.css><link rel=stylesheet href=/missing.css>"
              "<link rel=stylesheet href=/slow/450/order/b.css><link rel=stylesheet href=/slow/0/order/c.css>"
              "<style>#inline{}</style><p>x</p>");
  const LoadedPage page = must_load(site->url("/order/page.html"));
  EXPECT_EQ(page.external_css, "#a{}\n#b{}\n#c{}\n");
  EXPECT_EQ(page.stylesheet_urls,
            (std::vector<std::string>{site->url("/slow/900/order/a.css"), site->url("/missing.css"),
                                      site->url("/slow/450/order/b.css"), site->url("/slow/0/order/c.css")}));
  // The sheets were asked for side by side, not one after another.
  long first = 1L << 40, last = 0;
  for (const auto& r : site->requests())
    if (r.path.ends_with("/order/a.css") || r.path.ends_with("/order/c.css")) {
      first = std::min(first, r.begin_ms);
      last = std::max(last, r.begin_ms);
    }
  // Fetched in turn, c.css would begin only after the waits of a.css and b.css, 900 + 450 = 1350
  // ms after a.css. Waiting for b.css alone would already reach the limit of 450.
  EXPECT_LT(last - first, 450);
}

TEST_F(ScriptedLoads, EmptyNotFoundGivesTheErrorPageAndABodyIsShown) {
  const LoadedPage empty = must_load(site->url("/empty404"));
  EXPECT_EQ(empty.status, 404);
  // An HTTP error status is still a successful load. With no body to show, the loader builds a
  // page from the status and the URL; text_content_of joins text nodes without a separator, so the
  // two run together. A 404 that has a body keeps that body as its page.
  EXPECT_EQ(page_text(empty), "HTTP 404" + site->url("/empty404"));
  const LoadedPage missing = must_load(site->url("/no-such-page"));
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(page_text(missing), "missing");
}

TEST_F(ScriptedLoads, RedirectGivesTheFinalUrlAsBase) {
  site->write("moved/page.html", "<link rel=stylesheet href=s.css><p>moved</p>");
  site->write("moved/s.css", "p{}");
  const LoadedPage page = must_load(site->url("/redirect/moved/page.html"));
  // The page has no base element, so its base URL equals the final URL, which is the redirect's
  // target and not the address asked for.
  EXPECT_EQ(page.final_url.serialize(), site->url("/moved/page.html"));
  EXPECT_EQ(page.base_url.serialize(), site->url("/moved/page.html"));
  EXPECT_EQ(page.external_css, "p{}\n");
}

TEST_F(ScriptedLoads, DocumentCharsetFromHeaderMetaOrBom) {
  site->write("cafe-1252.html", "<p>caf\xE9 \x80</p>");
  site->write("cafe-meta.html", "<meta http-equiv=Content-Type content='text/html; charset=ISO-8859-1'><p>caf\xE9</p>");
  // The length is given because the UTF-16 text holds zero bytes: built from the bare literal, the
  // string would end right after "<". The ten bytes are the two-byte mark and four characters of
  // two bytes each.
  site->write("cafe-utf16.html", std::string("\xFF\xFE<\0p\0>\0\xE9\0", 10));
  site->write("cafe-utf8.html", "<p>caf\xC3\xA9</p>");
  // Each path carries a percent-encoded content type ahead of the file name. In order, the cases
  // cover a charset in the header, one in a meta element, a byte order mark that wins over the
  // header's windows-1252, and UTF-8 bytes with no charset declared. All expected texts are UTF-8.
  struct Case {
    std::string path, text;
  } cases[] = {
      {"/type/text%2Fhtml%3B%20charset%3Dwindows-1252/cafe-1252.html", "caf\xC3\xA9 \xE2\x82\xAC"},
      {"/type/text%2Fhtml/cafe-meta.html", "caf\xC3\xA9"},
      {"/type/text%2Fhtml%3B%20charset%3Dwindows-1252/cafe-utf16.html", "\xC3\xA9"},
      {"/type/text%2Fhtml/cafe-utf8.html", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) EXPECT_EQ(page_text(must_load(site->url(c.path))), c.text) << c.path;
}

TEST_F(ScriptedLoads, KeepsTheDocumentsCspHeaders) {
  site->write("csp.html", "<p>policy</p>");
  const LoadedPage page = must_load(site->url("/csp/csp.html"));
  // Two enforced policies stay separate strings in their order, and the report-only policy goes to
  // a list of its own, never mixed with the enforced ones.
  EXPECT_EQ(page.csp_headers, (std::vector<std::string>{"script-src 'self'", "img-src *"}));
  EXPECT_EQ(page.csp_report_only_headers, (std::vector<std::string>{"default-src 'none'"}));
}

TEST_F(ScriptedLoads, FailedDocumentFetchIsTheFetchError) {
  // Nothing listens on a port that was just found free, so the connection is refused and load_page
  // returns an error instead of an error page.
  const uint16_t closed = loopback::free_port();
  auto page = shot::load_page("http://127.0.0.1:" + std::to_string(closed) + "/", 800);
  ASSERT_FALSE(page.has_value());
  EXPECT_NE(page.error().find("refused"), std::string::npos) << page.error();
  // The IPv6 bracket is never closed, so the URL does not parse and the error repeats it as given.
  auto bad = shot::load_page("http://[::1", 800);
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error(), "bad url http://[::1");
}

// One nginx site serves the whole suite, so files and request counts carry over between tests. A
// test that counts requests needs paths that no other test asks for.
class StaticLoads : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { site = new NginxSite(); }
  static void TearDownTestSuite() {
    delete site;
    site = nullptr;
  }
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test uses a site that did
  // not start.
  void SetUp() override { ASSERT_TRUE(site->started()) << "nginx peer did not start"; }
  static NginxSite* site;
};
NginxSite* StaticLoads::site = nullptr;

TEST_F(StaticLoads, BaseHrefResolvesImagesAndSheets) {
  site->write("sub/s.css", "#x{}");
  site->write_png("sub/dot.png", 3, 2, {0, 0, 255, 255});
  site->write("base/page.html", "<base href=/nowhere/ target=x><base href=/sub/><link rel=stylesheet href=s.css>"
                                "<img id=i src=dot.png>");
  const LoadedPage page = shot::load_page(site->url("/base/page.html"), 800).value();
  // The first base element with an href wins, even though the later one names the folder that
  // really holds the files.
  EXPECT_EQ(page.base_url.serialize(), site->url("/nowhere/"));
  // Here the first base has only a target, so it is passed over, and the spaces around the second
  // one's href are trimmed before it is resolved.
  site->write("base/page2.html", "<base target=x><base href=' /sub/ '><link rel=stylesheet href=s.css>"
                                 "<img id=i src=dot.png>");
  const LoadedPage second = must_load(site->url("/base/page2.html"));
  EXPECT_EQ(second.base_url.serialize(), site->url("/sub/"));
  EXPECT_EQ(second.stylesheet_urls, std::vector<std::string>{site->url("/sub/s.css")});
  EXPECT_EQ(second.external_css, "#x{}\n");
  ASSERT_EQ(imaged_ids(second), std::vector<std::string>{"i"});
  // A width of 3 shows that the image is sub/dot.png. Reading begin() is sound because the
  // assertion above stops the test unless exactly one image was found.
  EXPECT_EQ(second.images.begin()->second.width, 3u);
}

TEST_F(StaticLoads, DuplicateImageUrlsAreFetchedOnceAndEveryElementGetsTheImage) {
  site->write_png("dup/same.png", 4, 4, {255, 0, 0, 255});
  // The third source is spelled differently but resolves to the same URL, so sharing has to go by
  // the resolved URL and not by the attribute's text.
  site->write("dup/page.html", "<img id=a src=same.png><img id=b src=same.png><img id=c src=/dup/same.png>");
  const LoadedPage page = must_load(site->url("/dup/page.html"));
  EXPECT_EQ(imaged_ids(page), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(site->count("/dup/same.png"), 1);
}

TEST_F(StaticLoads, LazyImageSourcesLoad) {
  site->write_png("lazy/real.png", 5, 5, {0, 255, 0, 255});
  site->write_png("lazy/set.png", 6, 6, {0, 255, 0, 255});
  site->write("lazy/page.html",
              "<img id=data src='data:image/gif;base64,R0lGODlhAQABAAAAACw=' data-src=real.png>"
              "<img id=spacer src=/lazy/spacer.gif data-lazy-src=real.png>"
              "<img id=srcset data-srcset='set.png 1x, real.png 2x'>"
              "<img id=none>");
  const LoadedPage page = must_load(site->url("/lazy/page.html"));
  EXPECT_EQ(imaged_ids(page), (std::vector<std::string>{"data", "spacer", "srcset"}));
  EXPECT_EQ(site->count("/lazy/spacer.gif"), 0);
  EXPECT_EQ(site->count("/lazy/set.png"), 1);
}

// Dark pixels in the top-left w x h of the frame.
int dark_pixels(const paint::Canvas& canvas, uint32_t w, uint32_t h) {
  // Only the first byte of each pixel is compared, which is enough for black text on a white page.
  // The area is clipped to the canvas, so an empty canvas counts zero.
  int n = 0;
  for (uint32_t y = 0; y < std::min(h, canvas.height); ++y)
    for (uint32_t x = 0; x < std::min(w, canvas.width); ++x) n += canvas.pixels[canvas.byte_offset(x, y)] < 64;
  return n;
}

paint::Canvas render_url(const std::string& url, uint32_t width) {
  paint::Canvas canvas;
  // ASSERT_TRUE leaves only the lambda, so after a failed render the caller gets an empty canvas.
  // The lambda writes to a local by reference, which relies on the call returning only once the
  // lambda has run.
  layout::run_on_layout_thread([&] {
    auto frame = shot::render_shot(url, width, shot::load_font_set());
    ASSERT_TRUE(frame.has_value()) << frame.error();
    canvas = std::move(frame->canvas);
  });
  return canvas;
}

TEST_F(StaticLoads, WebFontFromALinkedSheetDraws) {
  // The script is handed the site's root because font.css sits there and names box.ttf relative to
  // itself.
  ASSERT_TRUE(shot::testing_fonts::run_test_script("make_box_font.py " + site->root().string()));
  site->write("font.css", "@font-face{font-family:Box;src:url(box.ttf) format('truetype')}");
  const std::string body = "<p style='margin:0;font:40px/40px Box,serif'>XXXX</p>";
  site->write("font.html", "<style>body{margin:0}</style><link rel=stylesheet href=font.css>" + body);
  site->write("nofont.html", "<style>body{margin:0}</style>" + body);
  // Four squares of 32 px side: nearly all of their pixels are dark.
  const paint::Canvas with_font = render_url(site->url("/font.html"), 300);
  // Four squares of 32 x 32 make 4096 dark pixels, so 3500 leaves room for soft edges.
  EXPECT_GT(dark_pixels(with_font, 160, 40), 3500);
  const paint::Canvas without = render_url(site->url("/nofont.html"), 300);
  // Without the sheet the same text falls back to serif, whose thin X strokes cover far less. This
  // shows that the count above comes from the web font.
  EXPECT_LT(dark_pixels(without, 160, 40), 2000);
}

TEST(LocalPages, FilePathLoadsRelativeSheetsImagesAndFontsFromBesideIt) {
  loopback::TempDir dir;
  // The space in the folder name makes the path need escaping in the URL, and the relative sheet
  // and image must still resolve beside the page.
  const std::filesystem::path folder = dir.path() / "a page";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "s.css") << "#s{}";
  std::ofstream(folder / "page.html") << "<link rel=stylesheet href=s.css><img id=i src=dot.png><p>local</p>";
  {
    std::vector<uint8_t> pixels(2 * 2 * 4, 200);
    auto png = paint::encode_png(2, 2, pixels).value();
    std::ofstream(folder / "dot.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  const std::string url = shot::file_url_of_path((folder / "page.html").string()).value();
  const LoadedPage page = must_load(url);
  EXPECT_EQ(page.external_css, "#s{}\n");
  EXPECT_EQ(imaged_ids(page), std::vector<std::string>{"i"});
  EXPECT_EQ(page_text(page), "local");
  // A missing local file is a load error, unlike an HTTP 404, which yields a page.
  EXPECT_FALSE(shot::load_page(url + "-missing", 800).has_value());
}

TEST(LocalPages, RenderTellsItsCanvasOnceDrawnAfterTheLastRowsAndBeforeItReturns) {
  // A reader given the canvas then may take its pixels as final: the same
  // buffer the frame returns, holding the same bytes, after every row.
  loopback::TempDir dir;
  std::ofstream(dir.file("page.html")) << "<body style='margin:0'><p style='margin:300px 0'>drawn</p>"
                                       << "<div style='height:40px;background:#08f'></div>";
  const std::string url = shot::file_url_of_path(dir.file("page.html")).value();
  std::vector<std::string> events;
  const uint8_t* told_buffer = nullptr;
  std::vector<uint8_t> told_pixels;
  shot::RenderShotOptions options;
  options.rows_drawn = [&](const paint::Canvas& canvas, uint32_t rows) {
    events.push_back(rows == canvas.height ? "all rows" : "rows");
  };
  options.canvas_drawn = [&](const paint::Canvas& canvas) {
    events.push_back("drawn");
    // The address and a copy of the bytes are both kept: the address shows that the returned frame
    // owns this very buffer, and the copy would differ if anything were drawn after the callback.
    told_buffer = canvas.pixels.data();
    told_pixels = canvas.pixels;
  };
  layout::run_on_layout_thread([&] {
    auto frame = shot::render_shot(url, 200, shot::load_font_set(), options);
    ASSERT_TRUE(frame.has_value()) << frame.error();
    // Checked before the second-to-last event is read below. The comparisons stay inside the
    // lambda because the frame, and with it the buffer behind told_buffer, lives only there.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.back(), "drawn");
    EXPECT_EQ(events[events.size() - 2], "all rows");
    EXPECT_EQ(std::count(events.begin(), events.end(), "drawn"), 1);
    EXPECT_EQ(told_buffer, frame->canvas.pixels.data());
    EXPECT_EQ(told_pixels, frame->canvas.pixels);
  });
}

TEST_F(StaticLoads, NetworkPageNeverReadsLocalFiles) {
  loopback::TempDir dir;
  // The sheet really exists, so an empty external_css means it was not read rather than not found.
  // Its URL is still listed, as for any sheet that fails.
  std::ofstream(dir.file("secret.css")) << "#secret{}";
  site->write("local-ref.html", "<link rel=stylesheet href='file://" + dir.file("secret.css") + "'>");
  const LoadedPage page = must_load(site->url("/local-ref.html"));
  EXPECT_EQ(page.stylesheet_urls.size(), 1u);
  EXPECT_EQ(page.external_css, "");
}

TEST(H2Loads, APageWithItsSheetAndImageOverHttp2AndTls) {
  const loopback::TestPki& pki = loopback::test_pki();
  // The URL can then use a host name for TLS while the connection goes to the peer on loopback.
  net::seams::map_host("a.test", "127.0.0.1");
  loopback::TempDir dir;
  const std::filesystem::path root = dir.path() / "www";
  std::filesystem::create_directories(root);
  std::ofstream(root / "page.html") << "<link rel=stylesheet href=s.css><img id=i src=dot.png><p>over h2</p>";
  std::ofstream(root / "s.css") << "#h2{}";
  {
    std::vector<uint8_t> pixels(3 * 3 * 4, 90);
    auto png = paint::encode_png(3, 3, pixels).value();
    std::ofstream(root / "dot.png", std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
  }
  loopback::Peer peer;
  uint16_t port = 0;
  // A port found free may be taken by another process before the peer binds it, so each of up to
  // three attempts picks a new one. The port stays 0 until a peer has started.
  for (int attempt = 0; attempt < 3 && port == 0; ++attempt) {
    const uint16_t p = loopback::free_port();
    if (peer.start({OMBRIX_DEBIAN_PYTHON3, std::string(OMBRIX_SHOT_TEST_DIR) + "/h2_site_peer.py", std::to_string(p),
                    pki.server_cert, pki.server_key, root.string(), dir.file("paths.log")},
                   p, dir.file("peer.log")))
      port = p;
  }
  ASSERT_NE(port, 0) << "python3-h2 peer did not start";
  const LoadedPage page = must_load("https://a.test:" + std::to_string(port) + "/page.html");
  EXPECT_EQ(page.external_css, "#h2{}\n");
  EXPECT_EQ(imaged_ids(page), std::vector<std::string>{"i"});
  EXPECT_EQ(page_text(page), "over h2");
  std::ifstream log(dir.file("paths.log"));
  std::vector<std::string> paths;
  for (std::string line; std::getline(log, line);) paths.push_back(line);
  // The sheet and the image may be requested in either order, hence the sort. Comparing the whole
  // list also catches a resource fetched twice or one that was not expected.
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{"/dot.png", "/page.html", "/s.css"}));
}

}  // namespace page_loader_test
