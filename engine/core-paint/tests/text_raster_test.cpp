#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "layout/font_faces.h"
#include "paint/text_raster.h"
#include "text_fonts.h"

namespace paint {
namespace {

using testing_fonts::cut;
using testing_fonts::dejavu;

// A registry with slots mapped by size key, Unicode ranges per slot and one
// tracking curve, standing in for the engine's per-thread registry.
struct FakeRegistry final : FaceRegistryView {
  std::map<uint16_t, std::vector<std::pair<float, uint16_t>>> sizes;
  // slot → (lo, hi, sibling slot serving that range)
  std::map<uint16_t, std::vector<std::tuple<uint32_t, uint32_t, uint16_t>>> siblings;
  uint16_t curve_face = 0xFFFF;
  float curve_value = 0;

  uint16_t family_slot(FontFamily f, uint32_t n) const override { return layout::family_slot(f, static_cast<uint16_t>(n)); }
  uint16_t face_for_size(uint16_t slot, float size) const override {
    auto it = sizes.find(slot);
    if (it == sizes.end() || it->second.empty()) return slot;
    auto best = it->second.front();
    for (auto& e : it->second)
      if (std::fabs(e.first - size) < std::fabs(best.first - size)) best = e;
    return best.second;
  }
  float face_size_curve(uint16_t face, float size) const override {
    return face == curve_face ? size * curve_value : 0;
  }
  std::optional<uint16_t> find_face(uint16_t slot, uint32_t ch) const override {
    auto it = siblings.find(slot);
    if (it == siblings.end()) return std::nullopt;
    for (auto [lo, hi, s] : it->second)
      if (lo <= ch && ch <= hi) return s;
    return std::nullopt;
  }
};

// Collects each glyph's pen and bitmap.
struct PenLog final : GlyphReceiver {
  std::vector<std::pair<float, GlyphBitmap>> glyphs;
  void glyph(const GlyphBitmap& b, float pen) override { glyphs.emplace_back(pen, b); }
};

struct Rows final : GlyphRowReceiver {
  std::vector<std::tuple<int32_t, int32_t, std::vector<uint8_t>>> rows;
  GlyphRowWindow limits;
  GlyphRowWindow window() const override { return limits; }
  void row(int32_t y, int32_t x, std::span<const uint8_t> b) override { rows.emplace_back(y, x, std::vector(b.begin(), b.end())); }
};

TextRunStyle run(std::string_view text, float size, FontFamily family = FontFamily::sans_serif()) {
  TextRunStyle s;
  s.text = text;
  s.x = 10;
  s.y = 20;
  s.size = size;
  s.family = family;
  return s;
}

TEST(PickFace, SlotsForOneAndThreeFaces) {
  FakeRegistry reg;
  std::vector<FontFace> one;
  one.push_back(dejavu("DejaVuSans"));
  for (FontFamily f : {FontFamily::sans_serif(), FontFamily::serif(), FontFamily::mono()})
    EXPECT_EQ(pick_face_with(one, 'a', f, 16, reg, nullptr), 0);
  std::vector<FontFace> three;
  three.push_back(dejavu("DejaVuSans"));
  three.push_back(dejavu("DejaVuSansMono"));
  three.push_back(dejavu("DejaVuSerif"));
  EXPECT_EQ(pick_face_with(three, 'a', FontFamily::sans_serif(), 16, reg, nullptr), 0);
  EXPECT_EQ(pick_face_with(three, 'a', FontFamily::mono(), 16, reg, nullptr), 1);
  EXPECT_EQ(pick_face_with(three, 'a', FontFamily::serif(), 16, reg, nullptr), 2);
  EXPECT_EQ(pick_face_with(three, 'a', FontFamily::custom(9), 16, reg, nullptr), 2);
  // The size map may send a slot to another face; results stay below the count.
  reg.sizes[2] = {{10, 0}, {30, 7}};
  EXPECT_EQ(pick_face_with(three, 'a', FontFamily::serif(), 12, reg, nullptr), 0);
  EXPECT_EQ(pick_face_with(three, 'a', FontFamily::serif(), 28, reg, nullptr), 2);
}

TEST(PickFace, FallsBackPerCharacterToTheFirstFaceThatMapsIt) {
  FakeRegistry reg;
  std::vector<FontFace> faces;
  faces.push_back(cut("sans-without-b.ttf"));
  faces.push_back(dejavu("DejaVuSerif"));
  ASSERT_FALSE(faces[0].maps('b'));
  EXPECT_EQ(pick_face_with(faces, 'a', FontFamily::sans_serif(), 16, reg, nullptr), 0);
  EXPECT_EQ(pick_face_with(faces, 'b', FontFamily::sans_serif(), 16, reg, nullptr), 1);
  // A character no face maps stays with the primary face (its missing glyph).
  EXPECT_EQ(pick_face_with(faces, 0x10FFFD, FontFamily::serif(), 16, reg, nullptr), 0);
  // The fallback face is size-mapped too.
  reg.sizes[1] = {{16, 0}};
  EXPECT_EQ(pick_face_with(faces, 'b', FontFamily::sans_serif(), 16, reg, nullptr), 0);
}

TEST(TextRun, KernPairMovesThePenOnlyWithinOneFace) {
  std::vector<FontFace> faces;
  faces.push_back(cut("mono-kern.ttf"));
  faces.push_back(cut("mono-kern.ttf"));
  ASSERT_TRUE(faces[0].has_kerning());
  FakeRegistry reg;
  PenLog log;
  const float size = 20;
  lay_out_text_run(faces, run("AVA", size, FontFamily::custom(1)), reg, nullptr, log);
  ASSERT_EQ(log.glyphs.size(), 3u);
  const float adv = log.glyphs[0].second.advance;
  EXPECT_FLOAT_EQ(log.glyphs[1].first, 10 + adv + size / 2048.0f * -300.0f);
  EXPECT_FLOAT_EQ(log.glyphs[2].first, log.glyphs[1].first + adv);  // no (V, A) pair

  // V from a sibling face: A and V are drawn by different faces, so the pair is not kerned.
  reg.siblings[1] = {{'V', 'V', 0}};
  PenLog split;
  lay_out_text_run(faces, run("AV", size, FontFamily::custom(1)), reg, nullptr, split);
  ASSERT_EQ(split.glyphs.size(), 2u);
  EXPECT_FLOAT_EQ(split.glyphs[1].first, 10 + adv);
}

TEST(TextRun, PenAddsLetterSpacingAndTracking) {
  std::vector<FontFace> faces;
  faces.push_back(dejavu("DejaVuSansMono"));
  FakeRegistry reg;
  reg.curve_face = 0;
  reg.curve_value = 0.25f;
  TextRunStyle s = run("ii", 8);
  s.letter_spacing = 1.5f;
  PenLog log;
  const TextRunResult r = lay_out_text_run(faces, s, reg, nullptr, log);
  ASSERT_EQ(log.glyphs.size(), 2u);
  const float adv = log.glyphs[0].second.advance;
  EXPECT_FLOAT_EQ(adv, 1233.0f * 8 / 2048);  // DejaVu Sans Mono's hmtx advance
  EXPECT_FLOAT_EQ(log.glyphs[1].first, 10 + ((adv + 1.5f) + 2.0f));
  // Whole pixels: DejaVu's ascent of 7.43 px at 8 px is taken as 7.
  EXPECT_FLOAT_EQ(r.baseline, 27);
}

// Glyphs sit on whole-pixel baselines: the run's ascent is a whole number of
// pixels and the baseline the nearest row to its top plus that ascent, so a
// box top a fraction below a row moves its text by a whole row or not at all.
TEST(TextRun, BaselineIsTheNearestWholePixel) {
  std::vector<FontFace> faces;
  faces.push_back(dejavu("DejaVuSerif"));
  FakeRegistry reg;
  struct Case {
    float y, size, baseline;
  };
  // DejaVu Serif's ascender is 1901 units of 2048: 14.85 px at 16 px, 16.24 at 17.5.
  const Case cases[] = {{20, 16, 35}, {20.4f, 16, 35}, {20.5f, 16, 36}, {20.75f, 16, 36}, {-3.6f, 16, 11},
                        {20, 17.5f, 36}, {0.49f, 17.5f, 16}};
  for (const Case& c : cases) {
    TextRunStyle s = run("i", c.size);
    s.y = c.y;
    PenLog log;
    EXPECT_FLOAT_EQ(lay_out_text_run(faces, s, reg, nullptr, log).baseline, c.baseline) << c.y << " " << c.size;
  }
}

// "font-kerning: none": the pair that moves the pen in a kerned run does not.
TEST(TextRun, KerningOffLeavesThePairUnkerned) {
  std::vector<FontFace> faces;
  faces.push_back(cut("mono-kern.ttf"));
  FakeRegistry reg;
  TextRunStyle s = run("AV", 20);
  s.kerning = false;
  PenLog log;
  lay_out_text_run(faces, s, reg, nullptr, log);
  ASSERT_EQ(log.glyphs.size(), 2u);
  EXPECT_FLOAT_EQ(log.glyphs[1].first, 10 + log.glyphs[0].second.advance);
}

// Common ligatures, as HarfBuzz forms them by default: DejaVu Serif's
// 'liga' lookups run in order, ff and fl before fi, so "ffi" is ff then i;
// DejaVu Sans has one lookup with ffi first. Faces never join across a
// face change, and a run with ligatures off draws every letter.
TEST(TextRun, CommonLigaturesJoinLettersOfOneFace) {
  struct Case {
    const char* face;
    const char* text;
    std::vector<char32_t> drawn;  // the characters whose glyphs are drawn
  };
  const Case cases[] = {
      {"DejaVuSerif", "fig", {0xFB01, 'g'}},       {"DejaVuSerif", "ffi", {0xFB00, 'i'}},
      {"DejaVuSerif", "affle", {'a', 0xFB04, 'e'}}, {"DejaVuSans", "ffi", {0xFB03}},
      {"DejaVuSans", "f", {'f'}},                   {"DejaVuSans", "fx", {'f', 'x'}},
      {"DejaVuSansMono", "fi", {'f', 'i'}},
  };
  for (const Case& c : cases) {
    std::vector<FontFace> faces;
    faces.push_back(dejavu(c.face));
    FakeRegistry reg;
    PenLog log;
    const TextRunResult r = lay_out_text_run(faces, run(c.text, 20), reg, nullptr, log);
    ASSERT_EQ(log.glyphs.size(), c.drawn.size()) << c.face << " " << c.text;
    float pen = 10;
    for (size_t i = 0; i < c.drawn.size(); ++i) {
      const uint32_t glyph = faces[0].glyph_index(c.drawn[i]);
      EXPECT_FLOAT_EQ(log.glyphs[i].second.advance, *faces[0].unscaled_advance(glyph) * 20.0f / 2048)
          << c.face << " " << c.text << " " << i;
      EXPECT_FLOAT_EQ(log.glyphs[i].first, pen);
      pen += log.glyphs[i].second.advance;
    }
    EXPECT_FLOAT_EQ(r.pen, pen) << c.face << " " << c.text;
  }
  std::vector<FontFace> faces;
  faces.push_back(dejavu("DejaVuSerif"));
  faces.push_back(dejavu("DejaVuSerif"));
  FakeRegistry reg;
  PenLog off;
  TextRunStyle s = run("fi", 20);
  s.ligatures = false;
  lay_out_text_run(faces, s, reg, nullptr, off);
  EXPECT_EQ(off.glyphs.size(), 2u);
  // i from a sibling face: no ligature across the change.
  reg.siblings[1] = {{'i', 'i', 0}};
  PenLog split;
  lay_out_text_run(faces, run("fi", 20, FontFamily::custom(1)), reg, nullptr, split);
  EXPECT_EQ(split.glyphs.size(), 2u);
}

TEST(TextGain, BytesAndSwitchValues) {
  struct Case {
    uint8_t in;
    float gain;
    uint8_t out;
  };
  for (Case c : {Case{100, 1.2f, 120}, {200, 1.2f, 240}, {213, 1.2f, 255}, {212, 1.2f, 254}, {0, 1.2f, 0},
                 {77, 1.0f, 77}, {255, 1.0f, 255}, {100, 0.5f, 50}, {3, 0.5f, 2}})
    EXPECT_EQ(gain_byte(c.in, c.gain), c.out) << int(c.in) << " × " << c.gain;
  EXPECT_EQ(apply_text_gain_with(std::vector<uint8_t>{0, 100, 200, 255}, 1.2f), (std::vector<uint8_t>{0, 120, 240, 255}));
  struct Value {
    std::optional<std::string> text;
    float gain;
  };
  for (const Value& v : {Value{std::nullopt, 1.0f}, {"1", 1.0f}, {"abc", 1.0f}, {"", 1.0f}, {" 1.5", 1.0f},
                         {"1.5 ", 1.0f}, {"+2", 2.0f}, {"1e0", 1.0f}, {"0.75", 0.75f}, {"1.2", 1.2f}})
    EXPECT_EQ(parse_text_gain(v.text), v.gain) << v.text.value_or("(unset)");
}

GlyphBitmap bitmap(uint32_t w, uint32_t h, std::vector<uint8_t> bytes, int32_t xmin = 0, int32_t ymin = 0) {
  GlyphBitmap g;
  g.width = w, g.height = h, g.xmin = xmin, g.ymin = ymin, g.coverage = std::move(bytes);
  return g;
}

TEST(GlyphRows, SubpixelSplitsEachColumnByTheFraction) {
  Rows rows;
  place_glyph_rows(bitmap(2, 1, {200, 100}), 10.25f, 30, false, true, 1.0f, rows);
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(std::get<1>(rows.rows[0]), 10);
  EXPECT_EQ(std::get<2>(rows.rows[0]), (std::vector<uint8_t>{150, 125, 25}));
  // Off, the row starts at the rounded position with its bytes unchanged.
  Rows whole;
  place_glyph_rows(bitmap(2, 1, {200, 100}), 10.5f, 30, false, false, 1.0f, whole);
  EXPECT_EQ(std::get<1>(whole.rows[0]), 11);
  EXPECT_EQ(std::get<2>(whole.rows[0]), (std::vector<uint8_t>{200, 100}));
}

TEST(GlyphRows, ItalicLeansRowsRightAboveTheBaseline) {
  Rows upright, italic;
  const GlyphBitmap g = bitmap(1, 11, std::vector<uint8_t>(11, 255));
  place_glyph_rows(g, 0.5f, 40, false, false, 1.0f, upright);
  place_glyph_rows(g, 0.5f, 40, true, false, 1.0f, italic);
  ASSERT_EQ(italic.rows.size(), 11u);
  // Row 1 lies 10 px above the baseline: 0.5 + 2.1 rounds to 3; the bottom row (1 px above) to 1.
  EXPECT_EQ(std::get<0>(italic.rows[1]), 30);
  EXPECT_EQ(std::get<1>(italic.rows[1]), 3);
  EXPECT_EQ(std::get<1>(upright.rows[1]), 1);
  EXPECT_EQ(std::get<1>(italic.rows[10]), 1);
}

TEST(GlyphRows, RowJustAboveTheCanvasStaysAboveIt) {
  Rows rows;
  // Two rows with the top at −0.5: row_y −0.5 and 0.5 fall on canvas rows −1 and 0.
  place_glyph_rows(bitmap(1, 2, {255, 255}), 0, 1.5f, false, false, 1.0f, rows);
  ASSERT_EQ(rows.rows.size(), 2u);
  EXPECT_EQ(std::get<0>(rows.rows[0]), -1);
  EXPECT_EQ(std::get<0>(rows.rows[1]), 0);
}

TEST(GlyphRows, RowsOutsideTheWindowAreNotBuilt) {
  // A 2000-row glyph over a 64-row window: only the rows that can show arrive,
  // and a glyph wholly beside the window sends none.
  const GlyphBitmap tall = bitmap(3, 2000, std::vector<uint8_t>(6000, 255));
  Rows rows;
  rows.limits = {0, 64, -1, 64};
  place_glyph_rows(tall, 10, 1000, false, false, 1.0f, rows);
  ASSERT_EQ(rows.rows.size(), 64u);
  EXPECT_EQ(std::get<0>(rows.rows.front()), 0);
  EXPECT_EQ(std::get<0>(rows.rows.back()), 63);
  Rows beside;
  beside.limits = {0, 64, -1, 64};
  place_glyph_rows(tall, 70, 1000, false, true, 1.0f, beside);
  place_glyph_rows(tall, -5, 1000, false, true, 1.0f, beside);
  EXPECT_TRUE(beside.rows.empty());
  // A row whose last byte (the subpixel's spill) reaches column -1 still arrives.
  place_glyph_rows(tall, -3.5f, 1000, false, true, 1.0f, beside);
  EXPECT_EQ(beside.rows.size(), 64u);
}

TEST(GlyphRecords, SpaceAdvancesWithoutARecord) {
  std::vector<FontFace> faces;
  faces.push_back(dejavu("DejaVuSansMono"));
  FakeRegistry reg;
  const auto with_space = rasterize_text_item_with(faces, run("i i", 16), 0xFF0000FF, reg, 1.2f, nullptr);
  const auto without = rasterize_text_item_with(faces, run("ii", 16), 0xFF0000FF, reg, 1.2f, nullptr);
  ASSERT_EQ(with_space.size(), 2u);
  ASSERT_EQ(without.size(), 2u);
  const float adv = 1233.0f * 16 / 2048;
  EXPECT_EQ(with_space[1].x - with_space[0].x, static_cast<int32_t>(std::round(2 * adv)));
  EXPECT_EQ(without[1].x - without[0].x, static_cast<int32_t>(std::round(adv)));
  EXPECT_EQ(with_space[0].color, 0xFF0000FFu);
}

// FreeType's own light-hinted grey bitmap of one character.
std::vector<uint8_t> freetype_bitmap(const std::string& path, uint32_t ch, float size, int& left, int& top) {
  FT_Library lib;
  FT_Init_FreeType(&lib);
  FT_Face face;
  FT_New_Face(lib, path.c_str(), 0, &face);
  FT_Set_Char_Size(face, 0, std::lround(size * 64), 72, 72);
  FT_Load_Glyph(face, FT_Get_Char_Index(face, ch), FT_LOAD_TARGET_LIGHT);
  FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
  const FT_Bitmap& b = face->glyph->bitmap;
  std::vector<uint8_t> out;
  for (unsigned r = 0; r < b.rows; ++r) out.insert(out.end(), b.buffer + r * b.pitch, b.buffer + r * b.pitch + b.width);
  left = face->glyph->bitmap_left;
  top = face->glyph->bitmap_top;
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return out;
}

TEST(GlyphRecords, BytesAreFreeTypesBitmapAfterTheGain) {
  std::vector<FontFace> faces;
  faces.push_back(dejavu("DejaVuSerif"));
  FakeRegistry reg;
  const auto records = rasterize_text_item_with(faces, run("g", 17.5f), 0, reg, 1.2f, nullptr);
  ASSERT_EQ(records.size(), 1u);
  int left = 0, top = 0;
  const auto expected = freetype_bitmap(testing_fonts::kDejaVu + "DejaVuSerif.ttf", 'g', 17.5f, left, top);
  EXPECT_EQ(records[0].coverage, apply_text_gain_with(expected, 1.2f));
  EXPECT_EQ(records[0].x, 10 + left);
  const float baseline = std::round(17.5f / 2048 * 1901) + 20;
  EXPECT_EQ(records[0].y, static_cast<int32_t>(baseline - static_cast<float>(top)));
}

TEST(GlyphRecords, GlyphAboveTheCanvasKeepsItsVisibleRows) {
  std::vector<FontFace> faces;
  faces.push_back(dejavu("DejaVuSans"));
  FakeRegistry reg;
  TextRunStyle s = run("l", 20);
  const auto whole = rasterize_text_item_with(faces, s, 0, reg, 1.0f, nullptr);
  ASSERT_EQ(whole.size(), 1u);
  s.y -= static_cast<float>(whole[0].y) + 5;  // five rows above the top
  const auto clipped = rasterize_text_item_with(faces, s, 0, reg, 1.0f, nullptr);
  ASSERT_EQ(clipped.size(), 1u);
  EXPECT_EQ(clipped[0].y, 0);
  EXPECT_EQ(clipped[0].height, whole[0].height - 5);
  EXPECT_EQ(clipped[0].coverage,
            std::vector<uint8_t>(whole[0].coverage.begin() + 5 * whole[0].width, whole[0].coverage.end()));
  // Wholly above: no record.
  s.y -= 1000;
  EXPECT_TRUE(rasterize_text_item_with(faces, s, 0, reg, 1.0f, nullptr).empty());
}

TEST(GlyphCache, GivesTheRenderedGlyphsBytesAndMetrics) {
  const FontFace face = dejavu("DejaVuSans");
  for (float size : {16.0f, 16.01f, 9.5f, 16.0f}) {
    for (uint32_t ch : {uint32_t{'a'}, uint32_t{'g'}, uint32_t{' '}, 0x2588u}) {
      for (int phase = 0; phase < kGlyphPhases; ++phase) {
        GlyphBitmap fresh;
        ASSERT_TRUE(face.rasterize(face.glyph_index(ch), size, fresh, phase));
        const GlyphBitmap* cached = face.cached_glyph(face.glyph_index(ch), size, phase);
        ASSERT_NE(cached, nullptr);
        EXPECT_EQ(cached->coverage, fresh.coverage);
        EXPECT_EQ(std::tie(cached->xmin, cached->ymin, cached->width, cached->height, cached->advance,
                           cached->x_offset),
                  std::tie(fresh.xmin, fresh.ymin, fresh.width, fresh.height, fresh.advance, fresh.x_offset));
      }
    }
  }
  // Each phase is a bitmap of its own, not the phase-0 bitmap again.
  const uint32_t a = face.glyph_index('a');
  EXPECT_NE(face.cached_glyph(a, 16, 2)->coverage, face.cached_glyph(a, 16, 0)->coverage);
  EXPECT_EQ(face.cached_glyph(a, 16, 2)->coverage, face.cached_glyph(a, 16, 2)->coverage);
  EXPECT_EQ(face.cached_glyph(face.glyph_index('a'), NAN), nullptr);
  // A run laid out with and without the cache gives the same records.
  std::vector<FontFace> faces;
  faces.push_back(dejavu("DejaVuSerif"));
  FakeRegistry reg;
  TextRunStyle s = run("cache, cache", 15.5f);
  const auto cached = rasterize_text_item_with(faces, s, 0, reg, 1.2f, nullptr);
  s.glyph_cache = false;
  const auto fresh = rasterize_text_item_with(faces, s, 0, reg, 1.2f, nullptr);
  ASSERT_EQ(cached.size(), fresh.size());
  for (size_t i = 0; i < cached.size(); ++i) {
    EXPECT_EQ(cached[i].coverage, fresh[i].coverage);
    EXPECT_EQ(std::tie(cached[i].x, cached[i].y), std::tie(fresh[i].x, fresh[i].y));
  }
}

// The widths a text field's size converts with: OS/2 xAvgCharWidth and the
// 'head' bounding box of all glyphs.
TEST(FontFace, AverageCharWidthAndGlyphBoxWidth) {
  EXPECT_EQ(dejavu("DejaVuSans").average_char_width(), 1038.0f);
  EXPECT_EQ(dejavu("DejaVuSans").bounding_box_width(), 2090.0f + 3673.0f);
  EXPECT_EQ(dejavu("DejaVuSansMono").average_char_width(), 1233.0f);
  EXPECT_EQ(dejavu("DejaVuSansMono").bounding_box_width(), 1144.0f + 1470.0f);
}

TEST(FontFace, XHeightFromTheOs2TableElseTheOutlineOfX) {
  // DejaVu's OS/2 table is version 1, without sxHeight: the top of its 'x'.
  EXPECT_EQ(dejavu("DejaVuSans").x_height(), 1120.0f);
  EXPECT_EQ(dejavu("DejaVuSerif").x_height(), 1063.0f);
  EXPECT_EQ(cut("sans-os2-xheight.ttf").x_height(), 900.0f);
  // Loading 'x' unscaled does not disturb the rendered glyphs at a size.
  const FontFace face = dejavu("DejaVuSans");
  GlyphBitmap before, after;
  ASSERT_TRUE(face.rasterize(face.glyph_index('a'), 16, before));
  ASSERT_TRUE(face.x_height());
  ASSERT_TRUE(face.rasterize(face.glyph_index('a'), 16, after));
  EXPECT_EQ(before.coverage, after.coverage);
}

// A face whose OS/2 fsSelection sets USE_TYPO_METRICS (as Lato does) takes
// its typographic line metrics; any other face its 'hhea' ones.
TEST(FontFace, LineMetricsFromTheTableTheFaceAsksFor) {
  struct Case {
    const char* name;
    FontFace face;
    float ascender, descender, line_gap;
  };
  const Case cases[] = {
      {"typographic metrics marked for use", cut("sans-typo-metrics.ttf"), 1500, -400, 300},
      {"typographic metrics left unused", cut("sans-typo-unused.ttf"), 1901, -483, 0},
      {"DejaVu as installed", dejavu("DejaVuSans"), 1901, -483, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.face.ascender(), c.ascender) << c.name;
    EXPECT_EQ(c.face.descender(), c.descender) << c.name;
    EXPECT_EQ(c.face.line_gap(), c.line_gap) << c.name;
  }
}

TEST(GlyphPhase, QuarterOfThePenBiasedByAnEighth) {
  const std::pair<float, int> cases[] = {
      {10.0f, 0},   {10.12f, 0}, {10.125f, 1}, {10.3f, 1}, {10.375f, 2}, {10.6f, 2},
      {10.625f, 3}, {10.8f, 3},  {10.875f, 0}, {-0.3f, 3}, {-0.1f, 0},   {NAN, 0},
  };
  for (auto [pen, phase] : cases) EXPECT_EQ(glyph_phase(pen), phase) << pen;
}

// Where the ink of a glyph record sits: its coverage-weighted mean column.
double ink_centre(const GlyphPlacement& g) {
  double sum = 0, weighted = 0;
  for (uint32_t row = 0; row < g.height; ++row)
    for (uint32_t col = 0; col < g.width; ++col) {
      const double c = g.coverage[size_t{row} * g.width + col];
      sum += c;
      weighted += c * (g.x + col + 0.5);
    }
  return sum > 0 ? weighted / sum : 0;
}

TEST(GlyphRecords, GlyphInkFollowsTheFractionalPen) {
  std::vector<FontFace> faces;
  faces.push_back(dejavu("DejaVuSans"));
  FakeRegistry reg;
  TextRunStyle s = run("l", 16);
  s.x = 10;
  const auto base = rasterize_text_item_with(faces, s, 0, reg, 1.0f, nullptr);
  ASSERT_EQ(base.size(), 1u);
  for (float x : {10.25f, 10.5f, 10.75f, 11.0f, 11.4f}) {
    s.x = x;
    const auto moved = rasterize_text_item_with(faces, s, 0, reg, 1.0f, nullptr);
    ASSERT_EQ(moved.size(), 1u);
    // The stem moves with the pen, to within the eighth a quarter phase rounds
    // off and what counting partly covered pixels at their centres adds.
    EXPECT_NEAR(ink_centre(moved[0]) - ink_centre(base[0]), x - 10, 0.3) << x;
  }
  // A whole pixel further is the same bitmap one column on.
  s.x = 11;
  const auto next = rasterize_text_item_with(faces, s, 0, reg, 1.0f, nullptr);
  EXPECT_EQ(next[0].coverage, base[0].coverage);
  EXPECT_EQ(next[0].x, base[0].x + 1);
  // The CPU path puts the same bytes in the same columns as the records.
  s.x = 10.5f;
  const auto half = rasterize_text_item_with(faces, s, 0, reg, 1.0f, nullptr);
  PenLog log;
  lay_out_text_run(faces, s, reg, nullptr, log);
  ASSERT_EQ(log.glyphs.size(), 1u);
  Rows rows;
  place_glyph_rows(log.glyphs[0].second, log.glyphs[0].first, 36, false, false, 1.0f, rows);
  ASSERT_FALSE(rows.rows.empty());
  EXPECT_EQ(std::get<1>(rows.rows[0]), half[0].x);
  EXPECT_EQ(std::get<2>(rows.rows[0]), std::vector<uint8_t>(half[0].coverage.begin(),
                                                          half[0].coverage.begin() + half[0].width));
}

TEST(GlyphRecords, UndrawableSizesAndNoFacesGiveNothing) {
  std::vector<FontFace> faces;
  faces.push_back(dejavu("DejaVuSans"));
  FakeRegistry reg;
  for (float size : {std::nanf(""), 0.0f, -3.0f, 1e9f, INFINITY})
    EXPECT_TRUE(rasterize_text_item_with(faces, run("ab", size), 0, reg, 1.2f, nullptr).empty()) << size;
  EXPECT_TRUE(rasterize_text_item_with({}, run("ab", 16), 0, reg, 1.2f, nullptr).empty());
  // Broken UTF-8 is read as U+FFFD, not past the end.
  EXPECT_EQ(rasterize_text_item_with(faces, run("a\xF0\x9F", 16), 0, reg, 1.2f, nullptr).size(), 2u);
}

TEST(PickFace, TracesCustomChoices) {
  std::vector<FontFace> faces;
  for (const char* n : {"DejaVuSans", "DejaVuSansMono", "DejaVuSerif", "DejaVuSans-Bold"}) faces.push_back(dejavu(n));
  FakeRegistry reg;
  std::string trace;
  PenLog log;
  lay_out_text_run(faces, run("ab", 16, FontFamily::custom(2)), reg, &trace, log);
  const std::string first = "pick 'a' fam=Custom(2) primary=2 n=4 has=" + std::to_string(faces[2].glyph_index('a')) + "\n";
  const std::string second = "pick 'b' fam=Custom(2) primary=2 n=4 has=" + std::to_string(faces[2].glyph_index('b')) + "\n";
  EXPECT_EQ(trace, first + second);
  // Generic families are never traced.
  std::string none;
  lay_out_text_run(faces, run("ab", 16, FontFamily::serif()), reg, &none, log);
  EXPECT_EQ(none, "");
}

TEST(TextGpuEligible, OnlyPlainUnfilledUndecoratedTextWithoutSubpixel) {
  EXPECT_TRUE(text_gpu_eligible_with(false, false, false, false, false, false, false));
  EXPECT_FALSE(text_gpu_eligible_with(false, false, false, false, false, false, true));
  for (int bit = 0; bit < 6; ++bit) {
    bool f[6] = {};
    f[bit] = true;
    EXPECT_FALSE(text_gpu_eligible_with(f[0], f[1], f[2], f[3], f[4], f[5], false)) << bit;
  }
}

}  // namespace
}  // namespace paint
