/*
 * Checks how old HTML attributes such as width, align, bgcolor and rules turn into CSS
 * declarations. Each case adds an element to a small tree, runs the hints for it and reads one
 * property from the resulting map. Ancestors matter for cells, rows, links and children of center,
 * so those tests build the parents first. Values already in the map can survive a run, and one
 * test depends on that.
 */
#include <gtest/gtest.h>

#include "base/float_text.h"
#include "css/presentational_hints.h"
#include "tree_builder.h"

namespace {

using Attrs = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Holds a tree, the property map and the node hinted last. run() adds a new node to the same tree
// and writes into the same map, so a second run sees what the first one left unless props is
// cleared. Ancestors must be added through t before run(), which reads the tree at once.
struct Hinted {
  css_test::TreeBuilder t;
  css::PropertyMap props;
  dom::NodeId node = 0;

  Hinted(std::string_view tag, Attrs attrs, dom::NodeId parent = 0) { run(tag, attrs, parent); }
  Hinted() = default;
  void run(std::string_view tag, Attrs attrs, dom::NodeId parent = 0) {
    node = t.add(parent, tag, attrs);
    css::presentational_hints(t.doc, node, t.doc.tag(node), props);
  }
  std::string get(const std::string& name) const {
    auto it = props.find(name);
    return it == props.end() ? "<none>" : it->second;
  }
};

TEST(PresentationalHints, InputsAndReplacedElements) {
  // The expected text is built with the same float arithmetic and formatter, as a literal could
  // differ in the last digits. Size 10 gives about 75.4px; size 0 is not usable and counts as 20,
  // about 145.8px.
  EXPECT_EQ(Hinted("input", {{"size", "10"}}).get("width"), base::format_f32(((13.3333f * 10) * 0.528f) + 5) + "px");
  EXPECT_EQ(Hinted("input", {{"size", "0"}}).get("width"), base::format_f32(((13.3333f * 20) * 0.528f) + 5) + "px");
  EXPECT_EQ(Hinted("input", {{"type", ""}}).get("width"), "<none>");
  EXPECT_EQ(Hinted("input", {{"type", "CHECKBOX"}}).get("width"), "<none>");
  EXPECT_EQ(Hinted("img", {{"width", "50%"}}).get("width"), "50%");
  EXPECT_EQ(Hinted("img", {{"width", "50"}, {"height", " 7.5 "}}).get("height"), "7.5px");
  EXPECT_EQ(Hinted("img", {{"width", "auto"}}).get("width"), "<none>");
  Hinted img("img", {{"align", "left"}, {"width", "3"}});
  // On an image, align does not concern its text, so no text-align is set.
  EXPECT_EQ(img.get("text-align"), "<none>");
  EXPECT_EQ(Hinted("textarea", {}).get("width"), "176px");
  EXPECT_EQ(Hinted("textarea", {}).get("height"), "30px");
  // A cols value of 0.5 gives the same width as no cols at all.
  EXPECT_EQ(Hinted("textarea", {{"cols", "0.5"}, {"rows", "2"}}).get("width"), "176px");
  EXPECT_EQ(Hinted("textarea", {{"cols", "10"}, {"rows", "2"}}).get("height"), "30px");
}

TEST(PresentationalHints, TextAndColors) {
  // Relative sizes count from 3 and are clamped to 1 through 7: +2 is size 5 (24px), -5 ends at 1
  // (10px), and a plain 9 ends at 7 (48px). A fraction is ignored.
  EXPECT_EQ(Hinted("font", {{"size", "+2"}}).get("font-size"), "24px");
  EXPECT_EQ(Hinted("font", {{"size", "-5"}}).get("font-size"), "10px");
  EXPECT_EQ(Hinted("font", {{"size", "9"}}).get("font-size"), "48px");
  EXPECT_EQ(Hinted("font", {{"size", "3.5"}}).get("font-size"), "<none>");
  EXPECT_EQ(Hinted("font", {{"face", " Arial "}, {"color", "ff0000"}}).get("font-family"), " Arial ");
  EXPECT_EQ(Hinted("ol", {{"type", "i"}}).get("list-style-type"), "lower-roman");
  // Only a known marker letter selects a style; other text gives the default decimal.
  EXPECT_EQ(Hinted("ol", {{"type", "ii"}}).get("list-style-type"), "decimal");
  EXPECT_EQ(Hinted("ol", {}).get("list-style-type"), "decimal");
  // Hex digits without "#" get one and keep their case; a colour name is only trimmed.
  EXPECT_EQ(Hinted("div", {{"bgcolor", "ABC"}}).get("background-color"), "#ABC");
  EXPECT_EQ(Hinted("div", {{"bgcolor", "  red "}}).get("background-color"), "red");
  EXPECT_EQ(css::legacy_color("12345"), "#12345");
  EXPECT_EQ(css::legacy_color("#abc"), "#abc");
  EXPECT_EQ(Hinted("body", {{"text", "00ff00"}}).get("color"), "#00ff00");

  // The value is put in before the run, so the test can tell an overwrite from a hint that is set
  // only when absent.
  Hinted centered;
  centered.props.emplace("text-align", "left");
  centered.run("div", {{"align", "Center"}});
  EXPECT_EQ(centered.get("text-align"), "left");  // set only when absent; the exact rule ignores "Center"
  Hinted exact;
  exact.props.emplace("text-align", "left");
  exact.run("div", {{"align", "center"}});
  EXPECT_EQ(exact.get("text-align"), "center");

  Hinted child;
  // The paragraph has no attributes itself; its auto margins come from the center parent.
  dom::NodeId center = child.t.add(0, "center");
  child.run("p", {}, center);
  EXPECT_EQ(child.get("margin-left"), "auto");
  EXPECT_EQ(child.get("margin-right"), "auto");
}

// The colour sits on the body and is found through the link's ancestors, here with a paragraph
// between. The vlink colour differs, so a mix-up of the two would show.
TEST(PresentationalHints, TheBodysLinkColourReachesEveryLink) {
  Hinted h;
  const dom::NodeId html = h.t.add(0, "html", {});
  const dom::NodeId body = h.t.add(html, "body", {{"link", "a06060"}, {"vlink", "000000"}});
  const dom::NodeId p = h.t.add(body, "p", {});
  h.run("a", {{"href", "x.html"}}, p);
  EXPECT_EQ(h.get("color"), "#a06060");
  // An anchor without href is no link; other elements keep their colour.
  for (std::string_view tag : {"a", "span"}) {
    // Without this the colour from the previous run would still be in the map.
    h.props.clear();
    h.run(tag, {{"name", "x"}}, p);
    EXPECT_EQ(h.get("color"), "<none>") << tag;
  }
}

TEST(PresentationalHints, Tables) {
  Hinted bordered;
  dom::NodeId table = bordered.t.add(0, "table", {{"border", "1"}});
  dom::NodeId tr = bordered.t.add(table, "tr");
  // The cell takes its border from the table's attribute, past the row between them. Repeated px
  // suffixes are reduced to one, so "50pxpx" gives 50px.
  bordered.run("td", {{"width", "50pxpx"}}, tr);
  EXPECT_EQ(bordered.get("border-left-style"), "solid");
  EXPECT_EQ(bordered.get("border-top-width"), "1px");
  EXPECT_EQ(bordered.get("border-bottom-color"), "#808080");
  EXPECT_EQ(bordered.get("padding-right"), "2px");
  EXPECT_EQ(bordered.get("width"), "50px");

  Hinted padded;
  dom::NodeId t2 = padded.t.add(0, "table", {{"border", "0"}, {"cellpadding", "5"}});
  // The th hangs directly under the table, so finding the table does not depend on a row. Border 0
  // draws nothing, but cellpadding still applies.
  padded.run("th", {{"height", "auto"}}, t2);
  EXPECT_EQ(padded.get("padding-top"), "5px");
  EXPECT_EQ(padded.get("border-top-style"), "<none>");
  EXPECT_EQ(padded.get("height"), "autopx");

  // A cell without a table gets no default padding.
  Hinted loose("td", {});
  EXPECT_EQ(loose.get("padding-top"), "<none>");
  EXPECT_EQ(Hinted("hr", {{"width", "80%"}}).get("width"), "80%");
  EXPECT_EQ(Hinted("col", {{"width", "100px"}}).get("width"), "100px");
  EXPECT_EQ(Hinted("table", {{"border", "2.5"}}).get("border-left-width"), "2.5px");
  // A width attribute counts only on certain elements, and div is not one of them.
  EXPECT_EQ(Hinted("div", {{"width", "100"}}).get("width"), "<none>");
}

// A known rules value collapses the borders and hides the table's own; a
// border attribute still draws the frame.
TEST(PresentationalHints, TableRulesCollapseTheBorders) {
  struct Case {
    Attrs attrs;
    const char* collapse;
    const char* top_style;
  };
  // The value is trimmed and compared without case. An unknown or empty one does nothing, and
  // neither does frame alone. With border="1" the borders still collapse, but the top side is
  // solid instead of hidden.
  const Case cases[] = {
      {{{"rules", "none"}, {"frame", "void"}}, "collapse", "hidden"},
      {{{"rules", " ALL "}}, "collapse", "hidden"},
      {{{"rules", "groups"}}, "collapse", "hidden"},
      {{{"rules", "bogus"}}, "<none>", "<none>"},
      {{{"rules", ""}}, "<none>", "<none>"},
      {{{"frame", "void"}}, "<none>", "<none>"},
      {{{"rules", "none"}, {"border", "1"}}, "collapse", "solid"},
  };
  for (const Case& c : cases) {
    Hinted table("table", c.attrs);
    // The message prints the value of the first attribute, so each case needs at least one.
    EXPECT_EQ(table.get("border-collapse"), c.collapse) << c.attrs.begin()->second;
    EXPECT_EQ(table.get("border-top-style"), c.top_style) << c.attrs.begin()->second;
  }
}

// The rules are drawn by the cells: 1px sides, solid where the rules run,
// none elsewhere even when the table's border attribute drew them; their
// colour comes down from the table through its rows and groups.
TEST(PresentationalHints, TableRulesAreTheCellsBorders) {
  struct Case {
    const char* rules;
    const char* top_style;
    const char* left_style;
  };
  // Every table here also has border="1", which alone would give solid sides. "none" and "groups"
  // must therefore switch them off, while the unknown "bogus" leaves the border attribute in
  // force.
  const Case cases[] = {
      {"all", "solid", "solid"}, {"ROWS", "solid", "none"}, {"cols", "none", "solid"},
      {"none", "none", "none"},  {"groups", "none", "none"}, {"bogus", "solid", "solid"},
  };
  for (const Case& c : cases) {
    Hinted cell;
    dom::NodeId table = cell.t.add(0, "table", {{"rules", c.rules}, {"border", "1"}});
    cell.run("td", {}, cell.t.add(table, "tr"));
    EXPECT_EQ(cell.get("border-top-style"), c.top_style) << c.rules;
    EXPECT_EQ(cell.get("border-left-style"), c.left_style) << c.rules;
    EXPECT_EQ(cell.get("border-bottom-width"), "1px") << c.rules;
    // Under a known rules value the colour is inherited from the table; with "bogus" the cell
    // keeps the grey of an ordinary bordered table.
    EXPECT_EQ(cell.get("border-left-color"), std::string_view(c.rules) == "bogus" ? "#808080" : "inherit") << c.rules;
  }
  // The row has to inherit the colour too, otherwise the cell's "inherit" would stop at the row
  // and not reach the table's colour.
  Hinted row;
  row.run("tr", {}, row.t.add(0, "table", {{"rules", "all"}}));
  EXPECT_EQ(row.get("border-top-color"), "inherit");
  EXPECT_EQ(Hinted("tr", {}).get("border-top-color"), "<none>");
}

TEST(PresentationalHints, RuleSizeColourAndAlignment) {
  // HTML §15.3.11.
  struct Case {
    Attrs attrs;
    const char* property;
    const char* value;
  };
  // The two 1px borders count towards the size, so 6 gives a height of 4px, and " +12em" is read
  // as 12 and gives 10px. Size 1 leaves room for one border only, so the bottom one becomes 0.
  // With noshade the borders make up the whole rule: 6 gives 3px a side and no height. A colour
  // also makes the borders solid. Alignment works through the margins, with auto on the side that
  // takes the free space, and never through text-align.
  const Case cases[] = {
      {{{"size", "6"}}, "height", "4px"},
      {{{"size", " +12em"}}, "height", "10px"},
      {{{"size", "1"}}, "border-bottom-width", "0"},
      {{{"size", "0"}}, "height", "<none>"},
      {{{"size", "-3"}}, "height", "<none>"},
      {{{"size", "x"}}, "border-bottom-width", "<none>"},
      {{{"size", "6"}, {"noshade", ""}}, "border-left-width", "3px"},
      {{{"size", "6"}, {"noshade", ""}}, "height", "<none>"},
      {{{"noshade", ""}}, "border-top-style", "solid"},
      {{{"color", "red"}}, "color", "red"},
      {{{"color", "red"}}, "border-bottom-style", "solid"},
      {{{"align", "left"}}, "margin-left", "0"},
      {{{"align", "left"}}, "margin-right", "auto"},
      {{{"align", "RIGHT"}}, "margin-right", "0"},
      {{{"align", "center"}}, "margin-left", "auto"},
      {{{"align", "center"}}, "text-align", "<none>"},
      {{{"align", "left"}, {"width", "50%"}}, "width", "50%"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property);
    EXPECT_EQ(Hinted("hr", c.attrs).get(c.property), c.value);
  }
}

}  // namespace
