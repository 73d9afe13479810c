// A 10,000-character paragraph at 16 px in DejaVu Sans: the run layout with
// its rasterised glyphs against a bare FreeType loop over the same
// characters (char index, load and render each glyph), and a full page.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "paint/rasterize.h"
#include "paint/text_raster.h"

namespace {

// Times text drawing in three benchmarks. The first two work on the same string and font file, so
// their times can be compared; the third rasterises a prebuilt list of mixed items. Fonts, text
// and items are prepared before each timed loop, which leaves only layout and rendering in the
// measurement.
const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::string paragraph() {
  const std::string words = "The quick brown fox jumps over the lazy dog, again and again. ";
  std::string s;
  while (s.size() < 10000) s += words;
  // The sentence has 62 characters, so the loop stops at 162 copies, 10,044 characters, and this
  // cuts the last 44.
  s.resize(10000);
  return s;
}

struct CountGlyphs final : paint::GlyphReceiver {
  size_t bytes = 0;
  // Summing the coverage sizes gives the loop a result that depends on every glyph received.
  void glyph(const paint::GlyphBitmap& g, float) override { bytes += g.coverage.size(); }
};

// state.range(0): 1 draws glyphs from the faces' glyph cache, 0 renders every
// glyph occurrence afresh.
void BM_TextRunLayout(benchmark::State& state) {
  std::vector<paint::FontFace> faces;
  faces.push_back(std::move(*paint::FontFace::from_file(kSans)));
  const std::string text = paragraph();
  paint::TextRunStyle style;
  style.text = text;
  style.size = 16;
  style.glyph_cache = state.range(0) == 1;
  for (auto _ : state) {
    CountGlyphs count;
    paint::lay_out_text_run(faces, style, paint::thread_face_registry(), nullptr, count);
    benchmark::DoNotOptimize(count.bytes);
  }
}
BENCHMARK(BM_TextRunLayout)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_BareFreeTypeLoop(benchmark::State& state) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, kSans, 0, &face);
  // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 1024 means 16 px. Width
  // 0 means the same as the height.
  FT_Set_Char_Size(face, 0, 16 * 64, 72, 72);
  const std::string text = paragraph();
  for (auto _ : state) {
    size_t bytes = 0;
    for (char c : text) {
      // Each load overwrites the face's single glyph slot, so a glyph must be rendered and
      // measured before the next load.
      FT_Load_Glyph(face, FT_Get_Char_Index(face, static_cast<unsigned char>(c)), FT_LOAD_TARGET_LIGHT);
      FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
      bytes += size_t{face->glyph->bitmap.rows} * face->glyph->bitmap.width;
    }
    benchmark::DoNotOptimize(bytes);
  }
  // The face goes first, since closing the library also destroys the faces it still owns.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_BareFreeTypeLoop)->Unit(benchmark::kMillisecond);

// A 1280 × 4000 page: paragraphs, backgrounds, borders, rounded boxes,
// gradients and images.
void BM_FullPage(benchmark::State& state) {
  std::vector<paint::FontFace> faces;
  faces.push_back(std::move(*paint::FontFace::from_file(kSans)));
  paint::DisplayList items;
  items.push_back(paint::SolidRect{{0, 0, 1280, 4000}, {250, 250, 245, 255}});
  const std::string line = "Ombrix paints this paragraph line with DejaVu Sans at sixteen pixels.";
  // Every byte is 200, alpha included, so the image is translucent and has to be blended.
  std::vector<uint8_t> texels(64 * 64 * 4, 200);
  for (int block = 0; block < 40; ++block) {
    // Blocks are 100 px apart: the last starts at 3900 and its box ends at 3995, inside the page.
    const float y = 100.0f * block;
    items.push_back(paint::RoundRect{{40, y + 5, 1200, 90}, {230, 235, 250, 255}, {{paint::Point{12, 12}, {12, 12}, {12, 12}, {12, 12}}}});
    items.push_back(paint::Border{{40, y + 5, 1200, 90}, {90, 90, 120, 255}, 1});
    items.push_back(paint::LinearGradient{{60, y + 10, 200, 80}, 90, {{0, {255, 0, 0, 255}}, {1, {0, 0, 255, 255}}}, {}});
    items.push_back(paint::Image{{1100, y + 15, 64, 64}, 64, 64, paint::PixelBuffer(texels), {}});
    for (int l = 0; l < 4; ++l) {
      paint::Text t;
      // The fourth line ends at y + 92, within the box that ends at y + 95.
      t.rect = {280, y + 12 + 20.0f * l, 800, 20};
      t.text = line;
      t.color = {20, 20, 20, 255};
      t.size = 16;
      items.push_back(t);
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(paint::rasterize(items, 1280, 4000, faces).pixels.data());
}
BENCHMARK(BM_FullPage)->Unit(benchmark::kMillisecond);

}  // namespace
