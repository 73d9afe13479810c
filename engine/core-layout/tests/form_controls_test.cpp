/*
 * Checks the boxes that form controls produce, from markup to the paint hint that tells the
 * painter what to draw. Most tests are tables: each row is built into a page, the control is found
 * by its tag, and its child outline, hint and intrinsic size are compared. Date and time texts are
 * also checked directly through date_control_text. The last two tests lay out whole pages, because
 * text field widths and baselines depend on font metrics and the surrounding line.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "box_test_util.h"
#include "laid_page.h"
#include "layout/date_texts.h"

namespace {

using layout_test::build_page;
using layout_test::find_tag;
using layout_test::outline_children;

// Rows fill these fields by position, so their order matters. An absent hint or size is itself an
// expectation: the box must then have none.
struct ControlCase {
  const char* name;
  const char* html;
  const char* css;
  const char* tag;
  const char* children;              // outline of the control's children; "(missing)" for no box
  std::optional<std::string> hint;   // after the leading U+0001
  std::optional<std::pair<float, float>> size;
};

// A failed ASSERT leaves only this helper, so the remaining rows of the table still run. The trace
// adds the row's name to any failure.
void expect_control(const ControlCase& c) {
  SCOPED_TRACE(c.name);
  auto page = build_page(c.html, c.css);
  const layout::LayoutBox* box = find_tag(page.root, c.tag);
  // The string_view makes this compare characters; two plain char pointers would compare
  // addresses.
  if (std::string_view(c.children) == "(missing)") {
    EXPECT_EQ(box, nullptr);
    return;
  }
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(outline_children(box), c.children);
  if (c.hint) {
    ASSERT_TRUE(box->paint_hint);
    // The marker byte stays in a literal of its own: in "\x01col" the c would be read as part of
    // the hex escape.
    EXPECT_EQ(*box->paint_hint, "\x01" + *c.hint);
  } else {
    EXPECT_FALSE(box->paint_hint);
  }
  // Both sides must agree on having a size before either is dereferenced below.
  ASSERT_EQ(box->intrinsic_size.has_value(), c.size.has_value());
  if (c.size) {
    EXPECT_FLOAT_EQ(box->intrinsic_size->first, c.size->first);
    EXPECT_FLOAT_EQ(box->intrinsic_size->second, c.size->second);
  }
}

// Text-like inputs get one text child. A non-empty value wins over the placeholder, but a value of
// blanks counts as empty. Password text shows one bullet per character and not per byte, so the
// three bytes of "a\xC3\xA9" give two. The type is matched without regard to case but is not
// trimmed: HIDDEN makes no box, while ' hidden' falls back to a text input.
TEST(FormControls, BuildsInputBoxes) {
  // In the hints, "ctlc1d" is a checked, disabled checkbox and "ctlr0" an unchecked radio button.
  // A range writes its position as a fraction with four decimals: 3 between 0 and 10 is 0.3000,
  // and a range of one point is 0.0000. The colour hint is trimmed and falls back to black for
  // anything but a hex colour, while the text child keeps the raw value. A styled width or height
  // replaces the default 13, but a height of 0 does not. Without appearance, a checkbox loses both
  // hint and size.
  const ControlCase cases[] = {
      {"bare input", "<input>", "", "input", "", std::nullopt, std::nullopt},
      {"placeholder collapses its white space", "<input placeholder=' Name  x'>", "", "input",
       "I::placeholder\" Name x\"",
       std::nullopt, std::nullopt},
      {"placeholder with its style", "<input placeholder=Name>", "input::placeholder{color:red}", "input",
       "I::placeholder\"Name\"", std::nullopt, std::nullopt},
      {"blank value shows the placeholder", "<input value='  ' placeholder=P>", "input::placeholder{color:red}",
       "input", "I::placeholder\"P\"", std::nullopt, std::nullopt},
      {"value wins and takes the element style", "<input value=v placeholder=P>", "input::placeholder{color:red}",
       "input", "I\"v\"", std::nullopt, std::nullopt},
      {"password is masked", "<input type=password value='a\xC3\xA9'>", "", "input",
       "I\"\xE2\x80\xA2\xE2\x80\xA2\"", std::nullopt, std::nullopt},
      {"submit label", "<input type=SUBMIT>", "input::placeholder{color:red}", "input", "I\"Submit\"", std::nullopt,
       std::nullopt},
      {"reset with a value", "<input type=reset value=Go>", "", "input", "I\"Go\"", std::nullopt, std::nullopt},
      {"checked disabled checkbox", "<input type=checkbox checked disabled value=x>", "", "input", "", "ctlc1d",
       std::pair{13.0f, 13.0f}},
      {"plain radio", "<input type=radio>", "", "input", "", "ctlr0", std::pair{13.0f, 13.0f}},
      {"checkbox sized by style", "<input type=checkbox>", "input{width:20px;height:0px}", "input", "", "ctlc0",
       std::pair{20.0f, 13.0f}},
      {"checkbox sized in em", "<input type=checkbox>", "input{font-size:10px;height:2em}", "input", "", "ctlc0",
       std::pair{13.0f, 20.0f}},
      {"checkbox without appearance", "<input type=checkbox>", "input{appearance:None}", "input", "",
       std::nullopt, std::nullopt},
      {"colour keeps its case", "<input type=color value=' #FFaa00 '>", "", "input", "I\" #FFaa00 \"",
       "col#FFaa00", std::pair{50.0f, 27.0f}},
      {"colour name is not a colour", "<input type=color value=red>", "", "input", "I\"red\"", "col#000000",
       std::pair{50.0f, 27.0f}},
      {"range fraction", "<input type=range min=0 max=10 value=3>", "", "input", "", "rng0.3000",
       std::pair{129.0f, 16.0f}},
      {"range of one point", "<input type=range min=5 max=5>", "", "input", "", "rng0.0000",
       std::pair{129.0f, 16.0f}},
      {"range defaults", "<input type=range>", "", "input", "", "rng0.5000", std::pair{129.0f, 16.0f}},
      {"file", "<input type=file>", "", "input", "", "fil", std::pair{253.0f, 21.0f}},
      {"empty date", "<input type=date>", "input::placeholder{color:red}", "input", "I::placeholder\"yyyy/mm/dd\"",
       "cal", std::nullopt},
      {"date value", "<input type=date value=2024-03-09>", "input::placeholder{color:red}", "input",
       "I\"2024/03/09\"", "cal", std::nullopt},
      {"week value", "<input type=week value=2024-W07>", "", "input", "I\"Week 7, 2024\"", "cal", std::nullopt},
      {"time", "<input type=time value=' 13:45 '>", "", "input", "I\"13:45\"", "clk", std::nullopt},
      {"hidden in capitals", "<p><input type=HIDDEN value=x></p>", "", "input", "(missing)", std::nullopt,
       std::nullopt},
      {"hidden with a space is a text input", "<input type=' hidden' value=x>", "", "input", "I\"x\"",
       std::nullopt, std::nullopt},
      {"textarea keeps its children", "<textarea placeholder=p>t</textarea>", "", "textarea",
       "I::placeholder\"p\" I\"t\"",
       std::nullopt, std::nullopt},
  };
  for (const ControlCase& c : cases) expect_control(c);
}

// The default sizes scale with the font: progress is 10em by 1em, so 160 by 16 at 16px and 100 by
// 10 at 10px, and a meter is 5em by 1em. Progress writes -1 when there is no value or max is 0,
// and otherwise value / max, capped at 1.
TEST(FormControls, BuildsProgressAndMeterBoxes) {
  // The letter after "mtr" grades the value by its distance from the part of the range that holds
  // the optimum: g for the same part, y for the next one, r for two parts away. With low 0.3, high
  // 0.7 and optimum 0.9, a value of 0.8 is g and 0.1 is r. Without an optimum the middle part is
  // best, so 0.8 is y. A value of 25 on a range of 10 to 20 is clamped to 20 and gives 1.0000.
  const ControlCase cases[] = {
      {"indeterminate progress", "<progress>x</progress>", "", "progress", "", "prg-1.0000",
       std::pair{160.0f, 16.0f}},
      {"progress half way", "<progress value=30 max=60></progress>", "progress{font-size:10px}", "progress", "",
       "prg0.5000", std::pair{100.0f, 10.0f}},
      {"progress over its max", "<progress value=90 max=60></progress>", "", "progress", "", "prg1.0000",
       std::pair{160.0f, 16.0f}},
      {"progress with a zero max", "<progress value=1 max=0></progress>", "", "progress", "", "prg-1.0000",
       std::pair{160.0f, 16.0f}},
      {"meter above high", "<meter value=0.8 low=0.3 high=0.7></meter>", "", "meter", "", "mtry0.8000",
       std::pair{80.0f, 16.0f}},
      {"meter between low and high", "<meter value=0.5 low=0.3 high=0.7></meter>", "", "meter", "", "mtrg0.5000",
       std::pair{80.0f, 16.0f}},
      {"meter optimum above high, value below low", "<meter value=0.1 low=0.3 high=0.7 optimum=0.9></meter>", "",
       "meter", "", "mtrr0.1000", std::pair{80.0f, 16.0f}},
      {"meter optimum above high, value above high", "<meter value=0.8 low=0.3 high=0.7 optimum=0.9></meter>", "",
       "meter", "", "mtrg0.8000", std::pair{80.0f, 16.0f}},
      {"meter optimum below low, value in the middle", "<meter value=0.5 low=0.3 high=0.7 optimum=0.1></meter>",
       "", "meter", "", "mtry0.5000", std::pair{80.0f, 16.0f}},
      {"meter optimum below low, value above high", "<meter value=0.9 low=0.3 high=0.7 optimum=0.1></meter>", "",
       "meter", "", "mtrr0.9000", std::pair{80.0f, 16.0f}},
      {"meter on a custom range", "<meter min=10 max=20 value=25></meter>", "", "meter", "", "mtrg1.0000",
       std::pair{80.0f, 16.0f}},
  };
  for (const ControlCase& c : cases) expect_control(c);
}

// Numbers from the page: NaN takes the default, max never falls below min,
// and every marker is finite.
TEST(FormControls, HostileNumbersGiveFiniteMarkers) {
  struct HintCase {
    const char* tag;
    const char* html;
    const char* hint;
  };
  // With min 5 and max 1, max is raised to 5 and the empty range gives 0. Infinite bounds also
  // give 0, and so does a range up to 1e39, which does not fit a float. The span from -3e38 to
  // 3e38 is 6e38, above the largest float of about 3.4e38, yet 0 must still land at 0.5000, so the
  // bounds cannot simply be subtracted as floats. Negative zero prints without its sign. A
  // progress value of nan counts as 0 and not as missing, so it does not give -1.
  const HintCase cases[] = {
      {"meter", "<meter min=5 max=1 value=3></meter>", "mtrg0.0000"},
      {"meter", "<meter min=nan max=NaN value=nan></meter>", "mtrg0.0000"},
      {"meter", "<meter min=0 max=nan value=0.5></meter>", "mtrg0.5000"},
      {"meter", "<meter min=-inf max=inf value=1></meter>", "mtrg0.0000"},
      {"meter", "<meter min=0 max=1 value=inf></meter>", "mtrg1.0000"},
      {"meter", "<meter min=-3e38 max=3e38 value=1e39></meter>", "mtrg1.0000"},
      {"meter", "<meter min=0 max=1 value=-0></meter>", "mtrg0.0000"},
      {"meter", "<meter value=0.5 low=nan high=nan optimum=nan></meter>", "mtrg0.5000"},
      {"input", "<input type=range min=nan max=nan value=nan>", "rng0.5000"},
      {"input", "<input type=range min=10 max=0 value=5>", "rng0.0000"},
      {"input", "<input type=range min=-inf max=inf value=0>", "rng0.0000"},
      {"input", "<input type=range min=0 max=1e39 value=1e39>", "rng0.0000"},
      {"input", "<input type=range min=-3e38 max=3e38 value=0>", "rng0.5000"},
      {"progress", "<progress value=nan max=nan></progress>", "prg0.0000"},
      {"progress", "<progress value=inf max=inf></progress>", "prg0.0000"},
      {"progress", "<progress value=inf></progress>", "prg1.0000"},
      {"progress", "<progress value=-5 max=-inf></progress>", "prg-1.0000"},
      {"progress", "<progress value=1e30 max=1e-30></progress>", "prg1.0000"},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.html);
    auto page = build_page(c.html);
    const layout::LayoutBox* box = find_tag(page.root, c.tag);
    // Unlike in expect_control, a failure here ends the whole test, because the loop runs in the
    // test body.
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->paint_hint);
    // The std::string is needed because two char pointers cannot be added.
    EXPECT_EQ(*box->paint_hint, std::string("\x01") + c.hint);
  }
}

TEST(FormControls, FormatsDateAndTimeTexts) {
  struct DateCase {
    const char* type;
    const char* value;
    std::optional<std::string> text;
  };
  // A date is cut by position: "2024-3-9" is too short and gives the placeholder, while text after
  // the tenth character is dropped. Months must come out between 1 and 12, and a number too long
  // to parse is refused like 13. A week needs "-W" and loses its leading zero. A local date and
  // time needs a capital T, and a bad half replaces both halves with placeholders.
  const DateCase cases[] = {
      {"date", "2024-03-09", "2024/03/09"},
      {"date", "2024-3-9", "yyyy/mm/dd"},
      {"date", "abcd-ef-gh", "abcd/ef/gh"},
      {"date", "", "yyyy/mm/dd"},
      {"date", "2024-03-09-extra", "2024/03/09"},
      {"date", "2024-03", "yyyy/mm/dd"},
      {"time", " 13:45 ", "13:45"},
      {"time", "", "--:--"},
      {"month", "2024-03", "March 2024"},
      {"month", "2024-13", "--------- ----"},
      {"month", "2024-x", "--------- ----"},
      {"month", "2024-+7", "July 2024"},
      {"month", "2024-0", "--------- ----"},
      {"month", "2024-99999999999999999999", "--------- ----"},
      {"month", "2024", "--------- ----"},
      {"week", "2024-W07", "Week 7, 2024"},
      {"week", "2024-W00", "Week , 2024"},
      {"week", "2024W07", "Week --, ----"},
      {"datetime-local", "2024-03-09T08:30", "2024/03/09, 08:30"},
      {"datetime-local", "2024-03-09t08:30", "yyyy/mm/dd, --:--"},
      {"datetime-local", "2024-3-9T08:30", "yyyy/mm/dd, --:--"},
      {"datetime-local", "  ", "yyyy/mm/dd, --:--"},
      {"text", "2024-03-09", std::nullopt},
      {"DATE", "2024-03-09", std::nullopt},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.value);
    // No text means that the type is not a date or time control, which differs from the
    // placeholder of an empty one. Type names are matched in lower case here, so the caller has to
    // lower them first.
    EXPECT_EQ(layout::date_control_text(c.type, c.value), c.text);
  }
}

}  // namespace

namespace {

// The cascade converts a text field's size with the fonts that layout
// measures with: here a face whose average character is 0.6 em and whose
// glyph box is 1.9 em.
TEST(FormControls, TextFieldSizeUsesTheMeasuredFont) {
  // Widths depend on text length and size alone, so the expected numbers can be worked out by hand
  // whatever fonts are installed.
  class WidthsMeasure final : public layout::TextMeasure {
   public:
    float measure(std::string_view text, float size, bool, layout::FontFamily) const override {
      return static_cast<float>(text.size()) * size * 0.6f;
    }
    layout::FontMetrics font_metrics(float size, layout::FontFamily) const override {
      // The values are positional; the last two are the average character and the glyph box that
      // the field width uses.
      return {0.8f * size, 0.2f * size, 0, 0.5f * size, 0.6f * size, 1.9f * size};
    }
  };
  const WidthsMeasure measure;
  layout_test::Laid laid = layout_test::lay_out_page("<input id=a size=10><input id=b size=10 style='font-size:20px'>",
                                                     "", 800, measure);
  const layout::LayoutBox* a = layout_test::find_id(laid.doc, laid.result.root, "a");
  const layout::LayoutBox* b = layout_test::find_id(laid.doc, laid.result.root, "b");
  ASSERT_TRUE(a && b);
  // 13.33 px: the glyph box 25.33 rounds to 25, the average 8 per further column.
  EXPECT_FLOAT_EQ(a->width, 25 + 9 * 8);
  // At 20px the glyph box is 1.9 * 20 = 38 and the average 0.6 * 20 = 12. The first of the ten
  // columns takes the glyph box and the other nine the average, which makes 146.
  EXPECT_FLOAT_EQ(b->width, 38 + 9 * 12);
}

// An empty text field keeps the baseline of the text it would show: its line
// is as tall as the line of a field with a value, not lifted onto its bottom.
TEST(FormControls, AnEmptyTextFieldSitsOnTheBaselineOfItsText) {
  // The styles change how the paragraph's line relates to the field: the default, a tight line
  // height, and paragraph text smaller than its default.
  for (const char* css : {"", "p{line-height:1}", "p{font-size:10px}"}) {
    layout_test::Laid laid = layout_test::lay_out_page(
        "<!DOCTYPE html><p id=e>a <input> b</p><p id=v>a <input value=x> b</p><p id=l><input></p>", css, 800);
    const layout::LayoutBox* e = layout_test::find_id(laid.doc, laid.result.root, "e");
    const layout::LayoutBox* v = layout_test::find_id(laid.doc, laid.result.root, "v");
    const layout::LayoutBox* l = layout_test::find_id(laid.doc, laid.result.root, "l");
    // The boxes are dereferenced below, so a missing one must stop the test here. The style is
    // printed to tell the three rounds apart.
    ASSERT_TRUE(e && v && l) << css;
    // If the empty field stood with its bottom edge on the baseline, the line would grow upwards
    // and e would be taller than v.
    EXPECT_FLOAT_EQ(e->height, v->height) << css;
    // Here the field has no words beside it, so the height must hold without neighbouring text to
    // set the line.
    EXPECT_FLOAT_EQ(l->height, v->height) << css;
  }
}

}  // namespace
