/*
 * Builds pages holding a select element and checks the boxes made for it, either a drop-down with
 * one text or a list box with a row per shown option or group label. Most checks go through a
 * helper that flattens the select's children into a short string, so a whole tree is compared in
 * one line of a table. Where a box breaks the expected structure, the helper writes a marker into
 * that string, which makes the comparison fail and shows the place.
 */
#include <gtest/gtest.h>

#include <string>

#include "box_test_util.h"

namespace {

using layout_test::build_page;
using layout_test::find_tag;

// Stands before the label of an option inside a group; an option directly in the select gets none.
constexpr const char* kIndent = "\xC2\xA0\xC2\xA0\xC2\xA0";

// "drop:TEXT" for a drop-down (or "drop:" without text), else "list:" and one
// item per row: "*" when selected, the label, "@" when the label is a group's.
std::string select_summary(const layout::LayoutBox& select) {
  // The hint is optional, so its presence is tested before it is read. A select with no hint or a
  // different one counts as a drop-down.
  const bool list_box = select.paint_hint && *select.paint_hint == "\x01listbox";
  std::string out = list_box ? "list:" : "drop:";
  for (size_t i = 0; i < select.children.size(); ++i) {
    const layout::LayoutBox& child = select.children[i];
    if (!list_box) {
      out += child.text.value_or("?");
      // A drop-down's text box must carry the select's own node, unlike the row boxes of a list,
      // which carry none.
      if (child.node != select.node) out += "(node?)";
      continue;
    }
    if (i) out += '|';
    if (child.kind != layout::BoxKind::Block || child.node || child.children.size() != 1) out += "(row?)";
    if (child.paint_hint && *child.paint_hint == "\x01selrow") out += '*';
    // A row without children has no text box to read; it has already been marked above.
    if (child.children.empty()) continue;
    const layout::LayoutBox& text = child.children[0];
    out += text.text.value_or("?");
    // Only a group's heading text has a node, which is how it is told from an option's text.
    if (text.node) out += '@';
  }
  return out;
}

// For a multiple select, an unreadable size gives four rows and size 0 gives one, while a plain
// select with an unreadable size stays a drop-down. Fewer options than rows leave no empty rows.
TEST(SelectLists, ChoosesTheFormAndRows) {
  struct SelectCase {
    const char* name;
    std::string html;
    const char* css;
    std::string expected;
  };
  const std::string opts5 = "<option>a<option selected>b<option>c<option>d<option>e";
  const SelectCase cases[] = {
      {"selected option shown", "<select><option>A<option selected>B</select>", "", "drop:B"},
      {"first option shown", "<select><option> A  a <option>B</select>", "", "drop: A a "},
      {"no options", "<select></select>", "", "drop:"},
      {"option in a group shown", "<select><optgroup><option>g</optgroup><option selected>s</select>", "",
       "drop:s"},
      {"size 3 of five", "<select size=3>" + opts5 + "</select>", "", "list:a|*b|c"},
      {"size 1", "<select size=1>" + opts5 + "</select>", "", "drop:b"},
      {"size x", "<select size=x>" + opts5 + "</select>", "", "drop:b"},
      {"multiple with size x", "<select multiple size=x>" + opts5 + "</select>", "", "list:a|*b|c|d"},
      {"multiple with size 0", "<select multiple size=0>" + opts5 + "</select>", "", "list:a"},
      {"multiple with size +2", "<select multiple size=' +2'>" + opts5 + "</select>", "", "list:a|*b"},
      {"multiple, two options", "<select multiple><option>a<option selected>b</select>", "", "list:a|*b"},
      {"list box without options is a drop-down", "<select multiple></select>", "", "drop:"},
      {"group heading and indent", "<select size=5><optgroup label=' G  h'><option>a</optgroup><option>b</select>",
       "", std::string("list: G h@|") + kIndent + "a|b"},
      {"group without a label", "<select multiple><optgroup><option>a</optgroup></select>", "",
       std::string("list:") + kIndent + "a"},
      {"options inside other elements are not listed",
       "<select multiple><div><option>x</option></div><option>y</select>", "", "list:y"},
      {"white space collapses", "<select><option>  x \n y </select>", "", "drop: x y "},
  };
  for (const SelectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto page = build_page(c.html, c.css);
    const layout::LayoutBox* select = find_tag(page.root, "select");
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select_summary(*select), c.expected);
    // Neither form may be given an intrinsic size.
    EXPECT_FALSE(select->intrinsic_size);
  }
}

TEST(SelectLists, RowTextTakesThePxFontSize) {
  auto page = build_page("<select multiple><option>a</select>", "select{font-size:12.5px}");
  const layout::LayoutBox* select = find_tag(page.root, "select");
  ASSERT_NE(select, nullptr);
  ASSERT_EQ(select->children.size(), 1u);
  // 12.5 has an exact float value, so plain equality works, and its fraction would expose rounding
  // to whole pixels.
  EXPECT_EQ(select->children[0].children.at(0).font_size, 12.5f);
}

// A huge size asks for more rows than there are options: the rows stop at the
// options present.
TEST(SelectLists, RowsStopAtTheOptionsPresent) {
  // The largest unsigned 32-bit number, so arithmetic on the row count in that width could wrap
  // round. The second page's size does not fit in 64 bits either, and must still list both
  // options.
  std::string html = "<select multiple size=4294967295>";
  for (int i = 0; i < 5000; ++i) html += "<option>o";
  html += "</select>";
  auto page = build_page(html);
  const layout::LayoutBox* select = find_tag(page.root, "select");
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->children.size(), 5000u);
  auto nested = build_page("<select size=99999999999999999999999 multiple><option>a<option>b</select>");
  EXPECT_EQ(select_summary(*find_tag(nested.root, "select")), "list:a|b");
}

}  // namespace
