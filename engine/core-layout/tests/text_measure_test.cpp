/*
 * Checks two text measurers against fixed expected widths, then checks the store that remembers
 * space widths while a scope object is alive. The measurer tests build a measurer and compare its
 * results for literal UTF-8 strings, so they depend on no installed font. The store test instead
 * uses a measurer that counts its calls, because a remembered width and a freshly measured one
 * look the same by value.
 */
#include <gtest/gtest.h>

#include "inline/width_memo.h"
#include "layout/text_measure.h"

namespace {

using layout::AhemTextMeasure;
using layout::ApproxTextMeasure;
using layout::FontFamily;

// Rows are filled by position, so reordering the fields means reordering each row. The width is
// the total for the whole text at that size, not a per-em factor.
struct MeasureCase {
  const char* text;
  float size;
  bool bold;
  FontFamily family;
  float width;
};

TEST(ApproxTextMeasure, EstimatesWidthsPerCharacterClass) {
  const ApproxTextMeasure m;
  // Widths are em factors summed per character and scaled by size. "MW" at 10 is 2 * 0.9 * 10 =
  // 18, and bold multiplies that by 1.06 to give 19.08. Mono uses 0.6 for each character and
  // ignores bold, so "Mm" stays at 12. The two CJK characters give 1.2, which shows that
  // characters are counted rather than their six bytes.
  const MeasureCase cases[] = {
      {"", 10, false, FontFamily::sans_serif(), 0},
      {"", 10, true, FontFamily::mono(), 0},
      {"", 10, false, FontFamily::custom(3), 0},
      {"Mm", 10, false, FontFamily::mono(), 12.0f},
      {"Mm", 10, true, FontFamily::mono(), 12.0f},
      {"MW", 10, false, FontFamily::sans_serif(), 18.0f},
      {"MW", 10, true, FontFamily::sans_serif(), 19.08f},
      {"1", 1, false, FontFamily::serif(), 0.55f},
      {"A", 1, false, FontFamily::sans_serif(), 0.68f},
      {"\xC3\xA9", 1, false, FontFamily::sans_serif(), 0.5f},      // é
      {"\xE2\x80\x87", 1, false, FontFamily::sans_serif(), 0.28f},  // figure space
      {"\xE2\x80\xAF", 1, false, FontFamily::sans_serif(), 0.28f},  // narrow no-break space
      {"\xC2\xA0", 1, false, FontFamily::sans_serif(), 0.28f},      // no-break space
      {"il|", 1, false, FontFamily::sans_serif(), 0.84f},
      {"frt", 1, false, FontFamily::sans_serif(), 1.02f},
      {"\x01", 1, false, FontFamily::sans_serif(), 0.5f},
      {"\xE4\xB8\xAD\xE6\x96\x87", 1, false, FontFamily::mono(), 1.2f},  // two CJK characters
  };
  for (const MeasureCase& c : cases)
    EXPECT_NEAR(m.measure(c.text, c.size, c.bold, c.family), c.width, 1e-5f) << c.text;
}

TEST(ApproxTextMeasure, DefaultMetrics) {
  const ApproxTextMeasure m;
  EXPECT_FLOAT_EQ(m.space_width(10, FontFamily::sans_serif()), 2.8f);
  EXPECT_FLOAT_EQ(m.space_width(10, FontFamily::mono()), 6.0f);
  EXPECT_FLOAT_EQ(m.vertical_metrics(20, {}).ascent, 16.0f);
  EXPECT_FLOAT_EQ(m.vertical_metrics(20, {}).descent, 4.0f);
  // These stay zero even though vertical_metrics splits the same size into 0.8 ascent and 0.2
  // descent.
  EXPECT_EQ(m.font_metrics(20, {}).ascender, 0);
  EXPECT_EQ(m.font_metrics(20, {}).line_gap, 0);
}

TEST(ApproxTextMeasure, MalformedUtf8CountsAsReplacementCharacters) {
  const ApproxTextMeasure m;
  // A lone continuation byte and a truncated sequence each read as U+FFFD (0.5 em).
  EXPECT_FLOAT_EQ(m.measure("\x80", 10, false, {}), 5.0f);
  // The letter takes 5 and the two leftover bytes together take another 5; one replacement per
  // byte would give 15.
  EXPECT_FLOAT_EQ(m.measure("a\xE2\x80", 10, false, {}), 10.0f);
}

TEST(AhemTextMeasure, EveryCharacterIsOneEmExceptZeroWidthOnes) {
  const AhemTextMeasure m;
  EXPECT_FLOAT_EQ(m.measure("Hello world", 10, false, {}), 110.0f);
  EXPECT_FLOAT_EQ(m.measure("Hello world", 10, true, FontFamily::mono()), 110.0f);
  EXPECT_FLOAT_EQ(m.measure(" ", 10, false, {}), 10.0f);
  EXPECT_FLOAT_EQ(m.space_width(16, {}), 16.0f);
  // U+200B, U+200C, U+200D, U+2060, U+FEFF advance nothing.
  EXPECT_FLOAT_EQ(m.measure("a\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xE2\x81\xA0\xEF\xBB\xBF" "b", 10, false, {}), 20.0f);
  EXPECT_FLOAT_EQ(m.measure("\xE2\x80\x8E", 10, false, {}), 10.0f);  // U+200E is not zero-width here
  EXPECT_FLOAT_EQ(m.vertical_metrics(10, {}).ascent, 8.0f);
  EXPECT_FLOAT_EQ(m.vertical_metrics(10, {}).descent, 2.0f);
  EXPECT_FLOAT_EQ(m.font_metrics(10, {}).ascender, 8.0f);
  EXPECT_FLOAT_EQ(m.font_metrics(10, {}).descender, 2.0f);
  EXPECT_FLOAT_EQ(m.font_metrics(10, {}).line_gap, 0.0f);
}

}  // namespace

namespace {

// Space widths that count their measurements and change when told, to show
// what the per-layout store keeps.
class SpaceCounter final : public layout::TextMeasure {
 public:
  explicit SpaceCounter(float per_px) : per_px(per_px) {}
  float measure(std::string_view text, float size, bool, FontFamily) const override {
    ++calls;
    // Counts bytes, which is enough for a one-byte space: 1 * 16 * 0.25 = 4.
    return static_cast<float>(text.size()) * size * per_px;
  }
  float per_px;
  // Mutable because measure is const yet must record each call.
  mutable int calls = 0;
};

TEST(SpaceWidthMemo, KeepsEachMeasurersWidthPerSizeAndFamilyForOneScope) {
  // Both factors are powers of two, so the products are exact and EXPECT_EQ can compare floats.
  SpaceCounter a(0.25f), b(0.5f);
  // Outside a scope every call measures.
  EXPECT_EQ(layout::memo_space_width(a, 16, FontFamily::sans_serif()), 4.0f);
  EXPECT_EQ(layout::memo_space_width(a, 16, FontFamily::sans_serif()), 4.0f);
  EXPECT_EQ(a.calls, 2);
  {
    const layout::WidthMemoScope scope;
    const layout::WidthMemoScope inner;  // shares the outer store
    for (int round = 0; round < 3; ++round) {
      EXPECT_EQ(layout::memo_space_width(a, 16, FontFamily::sans_serif()), 4.0f);
      EXPECT_EQ(layout::memo_space_width(b, 16, FontFamily::sans_serif()), 8.0f);
      EXPECT_EQ(layout::memo_space_width(a, 8, FontFamily::sans_serif()), 2.0f);
      EXPECT_EQ(layout::memo_space_width(a, 16, FontFamily::custom(2)), 4.0f);
      EXPECT_EQ(layout::memo_space_width(a, -0.0f, FontFamily::serif()), -0.0f);
      EXPECT_EQ(layout::memo_space_width(a, 0.0f, FontFamily::serif()), 0.0f);
    }
    // Fifteen lookups on a cost five measurements, one per distinct size and family. Negative and
    // positive zero are stored separately, which only this count reveals, since they compare equal
    // as floats.
    EXPECT_EQ(a.calls, 2 + 5);
    EXPECT_EQ(b.calls, 1);
    // Many sizes: the store grows and keeps answering.
    for (int size = 1; size <= 3000; ++size)
      EXPECT_EQ(layout::memo_space_width(b, static_cast<float>(size), FontFamily::mono()), size * 0.5f);
    // Still answered from the entry made before the growth, so the count below gains only the 3000
    // mono sizes.
    EXPECT_EQ(layout::memo_space_width(b, 16, FontFamily::sans_serif()), 8.0f);
    EXPECT_EQ(b.calls, 1 + 3000);
  }
  // A new scope measures again: a measurer's fonts may have changed between layouts.
  a.per_px = 1;
  // A width left over from the earlier scope would give 4 here instead of 16.
  const layout::WidthMemoScope next;
  EXPECT_EQ(layout::memo_space_width(a, 16, FontFamily::sans_serif()), 16.0f);
}

}  // namespace
