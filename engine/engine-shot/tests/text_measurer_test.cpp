/*
 * Checks the widths, line metrics and filled pixels of a text measurer against numbers worked out
 * directly from the font files. The fixture clears the installed font tables, a test then loads
 * faces into a list and moves it into the measurer, and the position in that list is the face
 * index the family slots refer to. Since the measurer owns its faces from then on, tests read them
 * back through it or load a second copy to compute the expected values. The drawing tests paint
 * into a small local pixel buffer and look for the painted columns and rows.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layout/font_faces.h"
#include "paint/text_raster.h"
#include "shot/text_measurer.h"
#include "shot_fonts.h"

namespace {

using layout::FontFamily;
using shot::testing_fonts::file_bytes;
using shot::testing_fonts::made_web_font;

paint::FontFace face_of(const std::string& name) {
  auto face = paint::FontFace::from_bytes(file_bytes(made_web_font(name)));
  EXPECT_TRUE(face) << name;
  return std::move(*face);
}

// The order of the names is significant: the first becomes face 0, and FontFamily::custom(1) asks
// for the second.
std::vector<paint::FontFace> faces_of(std::initializer_list<const char*> names) {
  std::vector<paint::FontFace> out;
  for (const char* n : names) out.push_back(face_of(n));
  return out;
}

// Works out the expected width without the measurer, so that the two can disagree. An advance of
// 500 units at size 20 in a 1000-unit em gives 10 pixels. The character must be mapped by this
// face, as no fallback is tried here.
float advance(const paint::FontFace& f, char32_t c, float size) {
  return static_cast<float>(*f.unscaled_advance(f.glyph_index(c))) * size / f.units_per_em();
}

class TextMeasurerTest : public ::testing::Test {
 protected:
  // The installed tables live outside the measurer and outlast a test. Without this reset, the
  // ranges or size variants that one test installs would choose faces in the next.
  void SetUp() override {
    layout::install_font_registry({});
    layout::install_slot_sizes({});
    layout::install_size_curves({});
  }
};

TEST_F(TextMeasurerTest, WidthsAreAdvancesPlusKerningWithinOneFace) {
  const paint::FontFace kern = face_of("kern.ttf");
  ASSERT_TRUE(kern.has_kerning());
  const float pair = static_cast<float>(kern.kerning(kern.glyph_index('A'), kern.glyph_index('V')));
  // A zero pair would let the kerned sum below pass even if the measurer ignored kerning.
  ASSERT_NE(pair, 0);
  shot::TextMeasurer m(faces_of({"greek.ttf", "kern.ttf"}));
  const FontFamily kerned = FontFamily::custom(1);
  for (float size : {10.0f, 16.0f, 33.5f}) {
    SCOPED_TRACE(size);
    // The pair is in font units, so it is scaled by size over units per em like the advances; a
    // pair of -100 in a 1000-unit em takes 1.6 pixels off at size 16.
    const float av = advance(kern, 'A', size) + advance(kern, 'V', size) + size / kern.units_per_em() * pair;
    EXPECT_FLOAT_EQ(m.measure("AV", size, false, kerned), av);
    EXPECT_EQ(m.measure("AV", size, true, kerned), m.measure("AV", size, false, kerned));
    // α comes from face 0, V from face 1: no kerning across faces.
    const paint::FontFace& greek = m.faces()[0];
    EXPECT_FLOAT_EQ(m.measure("\xce\xb1V", size, false, FontFamily::sans_serif()),
                    advance(greek, U'\u03b1', size) + advance(kern, 'V', size));
  }
  EXPECT_EQ(m.measure("", 16, false, kerned), 0.0f);
  // The sans-serif slot starts at face 0, but the Greek face has no 'A', so the search goes on to
  // face 1.
  EXPECT_EQ(m.face_for_char('A', FontFamily::sans_serif()), 1u);
}

// A fractional size scales faces as FreeType is handed it, in whole 64ths of
// a pixel with the rest dropped (14.4 px at 14.390625): measured widths,
// kerning and the advances the painter draws with all follow it.
TEST_F(TextMeasurerTest, FractionalSizesScaleByWhole64thsOfAPixel) {
  const paint::FontFace kern = face_of("kern.ttf");
  const float pair = static_cast<float>(kern.kerning(kern.glyph_index('A'), kern.glyph_index('V')));
  shot::TextMeasurer m(faces_of({"kern.ttf"}));
  struct Case {
    float size, scaled;
  };
  // 15.3 pixels are 979.2 sixty-fourths, cut to 979, which is 15.296875. 0.01 pixels are 0.64 of a
  // sixty-fourth and drop to zero, while a whole size such as 16 passes through unchanged.
  const Case cases[] = {{14.4f, 14.390625f}, {15.3f, 15.296875f}, {16, 16}, {0.01f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_FLOAT_EQ(paint::face_pixel_size(c.size), c.scaled);
    EXPECT_FLOAT_EQ(m.measure("AV", c.size, false, FontFamily::sans_serif()),
                    advance(kern, 'A', c.scaled) + advance(kern, 'V', c.scaled) + c.scaled / kern.units_per_em() * pair);
    paint::GlyphBitmap glyph;
    // A size that drops to zero has no glyph to draw, so rasterizing has to report failure, while
    // measuring the same text still answers with a width of 0.
    if (c.scaled > 0) {
      ASSERT_TRUE(kern.rasterize(kern.glyph_index('A'), c.size, glyph));
      EXPECT_FLOAT_EQ(glyph.advance, advance(kern, 'A', c.scaled));
    } else {
      EXPECT_FALSE(kern.rasterize(kern.glyph_index('A'), c.size, glyph));
    }
  }
}

// "font-kerning: none" measures plain advances; the width cache keeps the two
// answers apart.
TEST_F(TextMeasurerTest, UnkernedWidthsAreTheAdvancesAlone) {
  const paint::FontFace kern = face_of("kern.ttf");
  shot::TextMeasurer m(faces_of({"kern.ttf"}));
  const FontFamily family = FontFamily::sans_serif();
  const float plain = advance(kern, 'A', 16) + advance(kern, 'V', 16);
  const float kerned = m.measure("AV", 16, false, family);
  // Requires the pair to tighten the text; with equal widths the checks below could not show which
  // answer the cache gave back.
  ASSERT_LT(kerned, plain);
  EXPECT_FLOAT_EQ(m.measure_unkerned("AV", 16, false, family), plain);
  // Asks for the kerned width again after the unkerned one. A cache keyed on text, size and family
  // alone could return the unkerned width here.
  EXPECT_FLOAT_EQ(m.measure("AV", 16, false, family), kerned);
}

// A space's pairs with the letters beside it, in font units scaled to the
// size, and only where the letter is drawn with the space's face.
// Common ligatures: a run measures as wide as the painter draws it, with
// DejaVu Serif's fi, ff and ffl narrower than their letters; with
// ligatures off it is the letters' width, as drawn with them off.
TEST_F(TextMeasurerTest, LigaturesMeasureAsThePainterDrawsThem) {
  auto serif = paint::FontFace::from_file("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf");
  ASSERT_TRUE(serif);
  std::vector<paint::FontFace> faces;
  faces.push_back(std::move(*serif));
  shot::TextMeasurer m(std::move(faces));
  // The layout hands each glyph to a receiver, but only the final pen position matters here, so
  // the glyphs are thrown away.
  struct NullReceiver final : paint::GlyphReceiver {
    void glyph(const paint::GlyphBitmap&, float) override {}
  };
  for (const char* text : {"fig", "office", "baffle", "Fjord", "ff"}) {
    for (bool ligatures : {true, false}) {
      paint::TextRunStyle style;
      style.text = text;
      style.size = 20;
      style.family = FontFamily::serif();
      style.ligatures = ligatures;
      NullReceiver sink;
      // The pen after the last glyph is the drawn width. It comes from the painter's own layout
      // over the same faces, so a ligature rule that differs between painter and measurer shows up
      // as a gap.
      const float drawn =
          paint::lay_out_text_run(m.faces(), style, paint::thread_face_registry(), nullptr, sink).pen;
      const float measured =
          ligatures ? m.measure(text, 20, false, FontFamily::serif()) : m.measure_unligated(text, 20, false, FontFamily::serif(), true);
      EXPECT_NEAR(measured, drawn, 1e-3) << text << " " << ligatures;
    }
  }
  const paint::FontFace& f = m.faces()[0];
  EXPECT_LT(m.measure("fig", 20, false, FontFamily::serif()), m.measure_unligated("fig", 20, false, FontFamily::serif(), true));
  // U+FB01 is the single "fi" character, so its advance is what the joined letters should measure.
  // The next check shows that turning kerning off leaves the ligature in place.
  EXPECT_FLOAT_EQ(m.measure("fi", 20, false, FontFamily::serif()), advance(f, 0xFB01, 20));
  EXPECT_FLOAT_EQ(m.measure_unkerned("fi", 20, false, FontFamily::serif()), advance(f, 0xFB01, 20));
}

TEST_F(TextMeasurerTest, SpaceKerningTakesThePairsOnEachSide) {
  shot::TextMeasurer m(faces_of({"space-kern.ttf", "greek.ttf"}));
  const float unit = 20 / m.faces()[0].units_per_em();
  const FontFamily family = FontFamily::sans_serif();
  struct Case {
    char32_t before, after;
    float units;
  };
  // A 0 means no neighbour on that side. Both pairs add up: 'A' before the space gives -100 and
  // 'V' after it -60, so -160 units together. The Greek letters come from the other face and
  // contribute nothing, which leaves only the Latin neighbour's share.
  const Case cases[] = {{'A', 'V', -160}, {'A', 0, -100}, {0, 'V', -60}, {'V', 'A', 0},
                        {U'\u03b1', 'V', -60}, {'A', U'\u03b2', -100}, {0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(m.space_kerning(c.before, c.after, 20, family), c.units * unit)
        << static_cast<uint32_t>(c.before) << " " << static_cast<uint32_t>(c.after);
}

TEST_F(TextMeasurerTest, ACharacterNoFaceHasUsesTheSlotsMissingGlyph) {
  shot::TextMeasurer m(faces_of({"latin.ttf", "greek.ttf"}));
  // With two faces the monospace slot is face 1. The missing glyph must come from there and not
  // from face 0, whose glyph 0 may have another width.
  const paint::FontFace& mono = m.faces()[1];
  // Glyph 0 is the font's .notdef glyph. The text measured below is U+4E00, which neither face
  // maps.
  const float notdef = static_cast<float>(*mono.unscaled_advance(0)) * 20 / mono.units_per_em();
  ASSERT_GT(notdef, 0);
  EXPECT_FLOAT_EQ(m.measure("\xe4\xb8\x80", 20, false, FontFamily::mono()), notdef);
  EXPECT_FLOAT_EQ(m.measure_text("\xe4\xb8\x80", 20, "monospace"), notdef);
}

// The slots are face 0 for sans-serif, 1 for monospace and 2 for serif when there are enough
// faces. With two faces serif drops back to 0, and a custom index of 7 lands on face 1. With one
// face, monospace and serif both use face 0.
TEST_F(TextMeasurerTest, FamilySlotsWithOneAndTwoFaces) {
  struct Case {
    size_t faces;
    FontFamily family;
    size_t face;
  } cases[] = {
      {1, FontFamily::mono(), 0},   {1, FontFamily::serif(), 0},     {2, FontFamily::serif(), 0},
      {2, FontFamily::mono(), 1},   {2, FontFamily::custom(7), 1},   {3, FontFamily::serif(), 2},
  };
  for (const Case& c : cases) {
    std::vector<paint::FontFace> faces;
    // Loading the same font for each slot means that every face maps 'A', so the slot alone
    // decides the answer and not a search for the glyph.
    for (size_t i = 0; i < c.faces; ++i) faces.push_back(face_of("latin.ttf"));
    shot::TextMeasurer m(std::move(faces));
    EXPECT_EQ(m.fallback_face('A', c.family), c.face) << c.faces << " faces, kind " << int(c.family.kind);
  }
}

TEST_F(TextMeasurerTest, UnicodeRangeSubsetsOfOneFamily) {
  // Two entries share the name "f" and point at faces 1 and 2 with separate ranges. Asking for
  // custom(1) therefore selects the family and not just that face: 'A' is 0x41, outside 0x370 to
  // 0x3ff but inside 0x41 to 0x7a, and goes to face 2, while alpha at 0x3b1 stays on face 1.
  layout::install_font_registry({{"f", {{0x370, 0x3ff}}, 1, 400, 0}, {"f", {{0x41, 0x7a}}, 2, 400, 0}});
  shot::TextMeasurer m(faces_of({"latin.ttf", "greek.ttf", "kern.ttf"}));
  EXPECT_EQ(m.fallback_face('A', FontFamily::custom(1)), 2u);
  EXPECT_EQ(m.fallback_face(U'\u03b1', FontFamily::custom(1)), 1u);
}

TEST_F(TextMeasurerTest, LineMetricsFromTheHheaTable) {
  shot::TextMeasurer m(faces_of({"latin.ttf"}));
  const paint::FontFace& f = m.faces()[0];
  const float scale = 20 / f.units_per_em();
  const auto v = m.vertical_metrics(20, FontFamily::sans_serif());
  // Whole pixels, as a line box places its text.
  EXPECT_FLOAT_EQ(v.ascent, std::round(*f.ascender() * scale));
  // The table stores the descender as a negative number below the baseline, and the measurer
  // reports it as a positive depth. At size 20 in a 1000-unit em, -212 units are 4.24 pixels,
  // which rounds to 4 here but stays 4.24 in font_metrics.
  EXPECT_EQ(v.descent, std::round(-scale * *f.descender()));
  const auto fm = m.font_metrics(20, FontFamily::sans_serif());
  EXPECT_FLOAT_EQ(fm.descender, -*f.descender() * scale);
  EXPECT_FLOAT_EQ(fm.line_gap, *f.line_gap() * scale);
}

// A text's ascent and descent run over the faces it is drawn with: the
// first available font's, and the fallback face's where it takes a letter.
TEST_F(TextMeasurerTest, TextLineMetricsTakeTheFallbackFaces) {
  shot::TextMeasurer m(faces_of({"latin.ttf", "greek.ttf"}));
  const FontFamily family = FontFamily::sans_serif();
  const auto first = m.vertical_metrics(20, family);
  const paint::FontFace& greek = m.faces()[m.face_for_char(U'\u03b1', family)];
  // The comparison only means something if alpha is drawn from another face than the space, whose
  // face gives the line its first metrics.
  ASSERT_NE(m.face_for_char(U'\u03b1', family), m.face_for_char(U' ', family));
  const float scale = 20 / greek.units_per_em();
  // Each face is rounded to whole pixels first and the larger value taken afterwards. Ascent and
  // descent are chosen separately, so they may come from different faces.
  const float ascent = std::fmax(first.ascent, std::round(*greek.ascender() * scale));
  const float descent = std::fmax(first.descent, std::round(-scale * *greek.descender()));
  const auto ascii = m.text_vertical_metrics("ab", 20, family);
  EXPECT_FLOAT_EQ(ascii.ascent, first.ascent);
  EXPECT_FLOAT_EQ(ascii.descent, first.descent);
  // The second text begins with Greek letters, to show that the first available font still counts
  // when it does not draw the first character.
  for (const char* text : {"a\xce\xb1", "\xce\xb1\xce\xb2 b"}) {
    SCOPED_TRACE(text);
    const auto mixed = m.text_vertical_metrics(text, 20, family);
    EXPECT_FLOAT_EQ(mixed.ascent, ascent);
    EXPECT_FLOAT_EQ(mixed.descent, descent);
  }
}

TEST_F(TextMeasurerTest, AnOpticalSizeVariantBeyondTheFacesIsIgnored) {
  // Slot 0 is given a variant for size 20 at face index 999, while the measurer holds one face.
  // The index has to be checked before use, and the slot then falls back to its own face.
  layout::install_slot_sizes({{0, {{20.0f, 999}}}});
  shot::TextMeasurer m(faces_of({"latin.ttf"}));
  EXPECT_FLOAT_EQ(m.measure("A", 20, false, FontFamily::sans_serif()), advance(m.faces()[0], 'A', 20));
}

TEST_F(TextMeasurerTest, WidthCacheStartsOverPerSizeAndFamily) {
  shot::TextMeasurer m(faces_of({"latin.ttf"}));
  const FontFamily f = FontFamily::sans_serif();
  // Stored under another size, this text must survive the emptying of the size-16 entries further
  // down.
  m.measure("kept", 17, false, f);
  // Fills size 16 exactly to its limit with distinct texts, so these calls are all misses and the
  // repeated "0" after the loop is the first hit.
  for (size_t i = 0; i < shot::kMaxCachedTextsPerSize; ++i) m.measure(std::to_string(i), 16, false, f);
  m.measure("0", 16, false, f);
  const uint64_t hits = m.counters().width_hits;
  EXPECT_EQ(hits, 1u);
  m.measure("new", 16, false, f);  // empties the size-16 texts
  m.measure("0", 16, false, f);
  m.measure("kept", 17, false, f);
  // Only "kept" adds a hit. If the limit did not empty size 16, "0" would hit as well and the
  // count would rise by 2; if it emptied all sizes, it would not rise at all.
  EXPECT_EQ(m.counters().width_hits, hits + 1);
}

// A pixel buffer of four bytes each, starting fully transparent, so a nonzero alpha byte marks a
// painted pixel whatever its colour. It has no padding between rows.
struct Canvas {
  uint32_t w, h;
  std::vector<uint8_t> px;
  Canvas(uint32_t w_, uint32_t h_) : w(w_), h(h_), px(size_t{w_} * h_ * 4, 0) {}
  // Leftmost and rightmost painted columns.
  std::pair<int, int> painted_columns() const {
    // Both stay -1 when nothing is painted, which callers test through the first value. The scan
    // goes row by row, so a lower row can still move either end.
    int lo = -1, hi = -1;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        if (px[(size_t{y} * w + x) * 4 + 3] != 0) {
          if (lo < 0 || static_cast<int>(x) < lo) lo = static_cast<int>(x);
          hi = std::max(hi, static_cast<int>(x));
        }
    return {lo, hi};
  }
  // Top painted row, -1 when nothing is painted.
  int painted_top() const {
    // Rows are visited from the top, so the first painted pixel found already gives the answer.
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x)
        if (px[(size_t{y} * w + x) * 4 + 3] != 0) return static_cast<int>(y);
    return -1;
  }
};

TEST_F(TextMeasurerTest, FillTextAlignsAndWritesAnOpaqueColourExactly) {
  shot::TextMeasurer m(faces_of({"latin.ttf"}));
  const uint32_t red = layout::pack_rgba(200, 10, 30, 255);
  const float t = m.measure_text("AVA", 30, "sans-serif");
  struct Case {
    // The anchor is x = 100. A text 60 pixels wide would start at 70 when centred and at 40 when
    // right-aligned.
    const char* align;
    float start;
  } cases[] = {{"start", 100}, {"left", 100}, {"center", 100 - t / 2}, {"right", 100 - t}, {"end", 100 - t}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.align);
    Canvas canvas(200, 50);
    m.fill_text(canvas.px, canvas.w, canvas.h, "AVA", 100, 40, 30, red, c.align, "sans-serif",
                layout::TextBaseline::kAlphabetic);
    auto [lo, hi] = canvas.painted_columns();
    ASSERT_GE(lo, 0);
    // Allows 3 pixels because the ink does not begin and end exactly at the advance box: glyphs
    // have side bearings and the edges are smoothed.
    EXPECT_NEAR(lo, c.start, 3);
    EXPECT_NEAR(hi, c.start + t, 3);
    bool exact = false;
    for (size_t i = 0; i < canvas.px.size(); i += 4)
      if (canvas.px[i + 3] == 255) {
        exact = true;
        EXPECT_EQ(canvas.px[i], 200);
        EXPECT_EQ(canvas.px[i + 1], 10);
        EXPECT_EQ(canvas.px[i + 2], 30);
      }
    EXPECT_TRUE(exact);
  }
}

TEST_F(TextMeasurerTest, FillTextPutsTheNamedBaselineOnY) {
  shot::TextMeasurer m(faces_of({"latin.ttf"}));
  const uint32_t ink = layout::pack_rgba(0, 0, 0, 255);
  const layout::FontMetrics fm = m.font_metrics(40, FontFamily::sans_serif());
  ASSERT_GT(fm.ascender, 0);
  ASSERT_GT(fm.descender, 0);
  using B = layout::TextBaseline;
  struct Case {
    B baseline;
    // Positive values move the glyphs down. With an ascender of 32 and a descender of 8, the
    // central baseline lowers them by 12, while the text-bottom baseline raises them by 8. Middle
    // uses half the x-height, or a quarter of the ascender when the font gives no x-height.
    float drop;  // how far below the alphabetic run the glyphs land
  } cases[] = {{B::kCentral, (fm.ascender - fm.descender) / 2}, {B::kMiddle, fm.x_height > 0 ? fm.x_height / 2 : fm.ascender / 4},
               {B::kHanging, fm.ascender * 0.8f},                {B::kMathematical, fm.ascender / 2},
               {B::kTextTop, fm.ascender},                      {B::kTextBottom, -fm.descender}};
  // Baseline 60 in a canvas 120 high leaves room for the letter to move either way without being
  // clipped, which would falsify the top row.
  Canvas plain(60, 120);
  m.fill_text(plain.px, plain.w, plain.h, "A", 10, 60, 40, ink, "left", "sans-serif", B::kAlphabetic);
  ASSERT_GE(plain.painted_top(), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.baseline));
    Canvas canvas(60, 120);
    m.fill_text(canvas.px, canvas.w, canvas.h, "A", 10, 60, 40, ink, "left", "sans-serif", c.baseline);
    // The same glyph is drawn each time, so the difference between the top rows is the shift
    // itself. One pixel of slack covers placement on whole rows.
    EXPECT_NEAR(canvas.painted_top() - plain.painted_top(), c.drop, 1.0f);
  }
}

TEST_F(TextMeasurerTest, FillTextClipsAtEveryEdgeAndIgnoresEmptyRuns) {
  shot::TextMeasurer m(faces_of({"latin.ttf"}));
  const uint32_t ink = layout::pack_rgba(0, 0, 0, 255);
  struct Case {
    float x, y;
    bool painted;
  } cases[] = {{-10, 20, true},  {25, 20, true},   {10, 5, true},   {10, 40, true},  {-1e10f, 20, false},
               {1e10f, 20, false}, {10, 1e10f, false}, {10, -1e10f, false}, {NAN, NAN, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Canvas canvas(30, 30);
    m.fill_text(canvas.px, canvas.w, canvas.h, "AVAVA", c.x, c.y, 24, ink, "start", "sans-serif", layout::TextBaseline::kAlphabetic);
    EXPECT_EQ(canvas.painted_columns().first >= 0, c.painted);
  }
  Canvas canvas(30, 30);
  m.fill_text(canvas.px, canvas.w, canvas.h, "", 5, 20, 24, ink, "start", "sans-serif", layout::TextBaseline::kAlphabetic);
  // Half a pixel is too small a size to leave any ink, just like the empty text before it.
  m.fill_text(canvas.px, canvas.w, canvas.h, "A", 5, 20, 0.5f, ink, "start", "sans-serif", layout::TextBaseline::kAlphabetic);
  EXPECT_LT(canvas.painted_columns().first, 0);
  // An ordinary comparison treats -0 and 0 as equal, so the sign bit is tested directly.
  EXPECT_TRUE(std::signbit(m.measure_text("", 16, "sans-serif")));
}

}  // namespace

namespace {

// Line metrics come from the family's own face even when it lacks 'x', as a
// subset web font does; the face that would draw an 'x' does not lend its own.
TEST_F(TextMeasurerTest, LineMetricsAreTheFirstAvailableFontsEvenWithoutAnX) {
  const std::string serif_file = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
  if (!std::filesystem::exists(serif_file)) GTEST_SKIP() << "fonts-liberation2 is not installed";
  auto serif = paint::FontFace::from_bytes(file_bytes(serif_file));
  ASSERT_TRUE(serif);
  std::vector<paint::FontFace> faces;
  faces.push_back(std::move(*serif));
  // This second position is the one custom(1) names below. An 'x' would have to come from face 0,
  // so metrics taken by way of that letter would be the serif font's.
  faces.push_back(face_of("latin.ttf"));  // maps the space but no 'x'
  ASSERT_FALSE(faces[1].maps('x'));
  ASSERT_TRUE(faces[0].maps('x'));
  // A separate copy for the expected values, as the list of faces is moved into the measurer on
  // the next line.
  const paint::FontFace latin = face_of("latin.ttf");
  shot::TextMeasurer m(std::move(faces));
  const float scale = 20.0f / latin.units_per_em();
  const layout::VerticalMetrics vm = m.vertical_metrics(20, FontFamily::custom(1));
  EXPECT_FLOAT_EQ(vm.ascent, std::round(static_cast<float>(*latin.ascender()) * scale));
  const layout::FontMetrics fm = m.font_metrics(20, FontFamily::custom(1));
  EXPECT_FLOAT_EQ(fm.ascender, static_cast<float>(*latin.ascender()) * scale);
  EXPECT_FLOAT_EQ(fm.descender, -static_cast<float>(*latin.descender()) * scale);
}

}  // namespace
