/*
 * Runs a table of property and value pairs through quirky_lengths_in_px and compares the text that
 * comes back with the expected one.
 */
#include "css/quirky_length.h"

#include <gtest/gtest.h>

namespace {

// The Quirks Mode §3.9 cases of the unitless length quirk; "" for a value
// that stays as written.
TEST(QuirkyLength, BareNumbersOfOldLengthsArePixels) {
  struct Case {
    const char* property;
    const char* value;
    const char* px;
  };
  // Each bare number in a list gets its unit by itself: "1px 2" becomes "1px 2px", and in "calc(1)
  // 2" the 1 inside the function stays bare. Zero stays as written.
  const Case cases[] = {
      {"width", "100", "100px"},
      {"width", "+1.5", "+1.5px"},
      {"margin-left", "-1", "-1px"},
      {"width", ".5", ".5px"},
      {"width", "1e2", "1e2px"},
      {"margin", "1px 2", "1px 2px"},
      {"padding", "1 2px 3 4", "1px 2px 3px 4px"},
      {"border-spacing", "10 20", "10px 20px"},
      {"background-position", "10 20, 5 center", "10px 20px, 5px center"},
      {"font-size", "20", "20px"},
      {"border-top-width", "3", "3px"},
      {"vertical-align", "-2", "-2px"},
      {"width", "0", ""},
      {"width", "100px", ""},
      {"width", "auto", ""},
      {"width", "calc(1)", ""},
      {"margin", "calc(1) 2", "calc(1) 2px"},
      {"width", "1.", ""},
      {"width", "\\31 ", ""},
      {"width", "1a", ""},
      {"width", "#1", ""},
      {"font-family", "\"1\"", ""},
      {"line-height", "20", ""},
      {"border", "10 solid red", ""},
      {"outline-width", "3", ""},
      {"font", "10/20 serif", ""},
      {"margin-inline-start", "5", ""},
      {"flex-basis", "10", ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> px = css::quirky_lengths_in_px(c.property, c.value);
    // An absent result is read as "", so the table's empty strings mean that no rewritten value
    // was returned.
    EXPECT_EQ(px.value_or(""), c.px) << c.property << ": " << c.value;
  }
}

}  // namespace
