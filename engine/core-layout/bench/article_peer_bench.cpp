// The 1 MB article laid out by litehtml (Debian's liblitehtml-dev) with a
// container that measures text with the same font-free estimate as the
// engine's benchmark (layout::ApproxTextMeasure) and paints nothing. Only
// litehtml's layout call is timed: parsing and styling happen outside the
// loop, as in BM_LayOutArticle.
#include <benchmark/benchmark.h>

#include <litehtml.h>

#include <cmath>
#include <string>
#include <vector>

#include "article_page.h"
#include "layout/text_measure.h"

namespace {

// Just enough of a user-agent sheet for the article's elements.
constexpr const char* kPeerMasterSheet =
    "html,body,article,p,div{display:block}head,style,script,title{display:none}"
    "em{font-style:italic}a{display:inline}body{margin:8px}";

// What text_width needs to know of a font. Slant is not kept, so emphasised text measures like
// plain text of the same size and weight.
struct PeerFont {
  int size;
  bool bold;
};

// litehtml asks its container for fonts, text widths and the viewport. Those answers shape the
// layout; the drawing callbacks are empty.
class EstimatingContainer final : public litehtml::document_container {
 public:
  explicit EstimatingContainer(int viewport) : viewport_(viewport) {}

  // The handle returned is the font's position in fonts_ plus one, so the first is 1 and 0 is
  // never given out. Height is the sum of the rounded parts: size 16 gives ascent 13, descent 3
  // and height 16.
  litehtml::uint_ptr create_font(const litehtml::tchar_t*, int size, int weight, litehtml::font_style, unsigned int,
                                 litehtml::font_metrics* fm) override {
    fonts_.push_back(PeerFont{size, weight >= 600});
    if (fm) {
      fm->ascent = static_cast<int>(std::lround(0.8 * size));
      fm->descent = static_cast<int>(std::lround(0.2 * size));
      fm->height = fm->ascent + fm->descent;
      fm->x_height = static_cast<int>(std::lround(0.5 * size));
    }
    return fonts_.size();
  }
  // Entries stay until the container goes, because removing one would shift the positions that
  // later handles stand for.
  void delete_font(litehtml::uint_ptr) override {}
  int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override {
    // at() throws for a handle that was never given out; 0 wraps to a huge index and is caught as
    // well.
    const PeerFont& f = fonts_.at(font - 1);
    // The interface takes whole pixels, so each piece of text is rounded by itself before litehtml
    // adds the widths up.
    return static_cast<int>(
        std::lround(measure_.measure(text, static_cast<float>(f.size), f.bold, layout::FontFamily::sans_serif())));
  }
  void draw_text(litehtml::uint_ptr, const litehtml::tchar_t*, litehtml::uint_ptr, litehtml::web_color,
                 const litehtml::position&) override {}
  // Multiplying first keeps the precision: 12 pt gives 1152 / 72 = 16 px, whereas 96 / 72 alone
  // would truncate to 1.
  int pt_to_px(int pt) const override { return pt * 96 / 72; }
  int get_default_font_size() const override { return 16; }
  const litehtml::tchar_t* get_default_font_name() const override { return "sans-serif"; }
  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker&) override {}
  void load_image(const litehtml::tchar_t*, const litehtml::tchar_t*, bool) override {}
  void get_image_size(const litehtml::tchar_t*, const litehtml::tchar_t*, litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
  }
  void draw_background(litehtml::uint_ptr, const litehtml::background_paint&) override {}
  void draw_borders(litehtml::uint_ptr, const litehtml::borders&, const litehtml::position&, bool) override {}
  void set_caption(const litehtml::tchar_t*) override {}
  void set_base_url(const litehtml::tchar_t*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
  void set_cursor(const litehtml::tchar_t*) override {}
  void transform_text(litehtml::tstring&, litehtml::text_transform) override {}
  void import_css(litehtml::tstring&, const litehtml::tstring&, litehtml::tstring&) override {}
  void set_clip(const litehtml::position&, const litehtml::border_radiuses&, bool, bool) override {}
  void del_clip() override {}
  void get_client_rect(litehtml::position& client) const override {
    client.x = 0;
    client.y = 0;
    client.width = viewport_;
    client.height = 800;
  }
  std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t*, const litehtml::string_map&,
                                                    const std::shared_ptr<litehtml::document>&) override {
    // Null leaves litehtml to make its own element for the tag.
    return nullptr;
  }
  // Width and height match get_client_rect, so media queries and layout see the same viewport.
  void get_media_features(litehtml::media_features& media) const override {
    media.type = litehtml::media_type_screen;
    media.width = media.device_width = viewport_;
    media.height = media.device_height = 800;
    media.color = 8;
    media.resolution = 96;
  }
  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture.clear();
  }

 private:
  int viewport_;
  std::vector<PeerFont> fonts_;
  layout::ApproxTextMeasure measure_;
};

void BM_LayOutArticlePeer(benchmark::State& state) {
  // Static, so the article is built once and shared by the runs at all three widths.
  static const std::string page = std::string("<html><head><style>") + layout_bench::kArticleSheet +
                                  "</style></head><body>" + layout_bench::mixed_paragraph_article() +
                                  "</body></html>";
  const int width = static_cast<int>(state.range(0));
  litehtml::context context;
  context.load_master_stylesheet(kPeerMasterSheet);
  // Declared before doc and so destroyed after it: the document keeps a pointer to the container
  // and calls delete_font on it while being destroyed.
  EstimatingContainer container(width);
  litehtml::document::ptr doc = litehtml::document::createFromString(page.c_str(), &container, &context);
  for (auto _ : state) {
    // Using the result keeps the compiler from dropping it. The width equals the container's
    // viewport.
    benchmark::DoNotOptimize(doc->render(width));
  }
  // Read after the loop, so it is the height from the last render.
  state.counters["height"] = doc->height();
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(page.size()));
  state.SetLabel("litehtml, layout only");
}
BENCHMARK(BM_LayOutArticlePeer)->Arg(320)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond);

}  // namespace
