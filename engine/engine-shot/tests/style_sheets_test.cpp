// Linked sheets made self-contained: url() rewriting, @import inlining with
// its wrappers, cycles and bounds over an in-memory fetcher, and the loader
// and the reload pass over a loopback site.
#include "shot/style_sheets.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "loader_sites.h"
#include "shot/load_page.h"

namespace style_sheets_test {

const url::Url kSheet = *url::parse("https://site.test/css/s.css");

// Sheets by absolute URL; every fetch is logged.
struct MemorySheets {
  std::map<std::string, std::string> files;
  // Holds the requests in call order, misses included, so its size counts fetch attempts rather
  // than sheets found.
  std::vector<std::string> asked;
  // The returned function captures this, so it must not outlive the MemorySheets it came from.
  // inline_sheet uses it only within one call.
  shot::ImportFetcher fetcher() {
    return [this](const url::Url& u) -> std::optional<std::vector<uint8_t>> {
      asked.push_back(u.serialize());
      auto it = files.find(u.serialize());
      if (it == files.end()) return std::nullopt;
      return std::vector<uint8_t>(it->second.begin(), it->second.end());
    };
  }
  // Each call starts with an empty seen list, so one object can inline the same import again in a
  // later call, while files and asked carry over between calls.
  std::string inline_sheet(std::string_view text, uint8_t depth = shot::kImportDepth) {
    std::vector<std::string> seen;
    return shot::inline_imports(text, kSheet, fetcher(), depth, seen);
  }
};

TEST(RewriteCssUrls, RelativeValuesBecomeAbsoluteAndTheRestStaysAsWritten) {
  // Only values that get resolved lose their quotes: the data: URL keeps them and drops just the
  // padding around it. The match on url( is case-sensitive, an unclosed url( is left alone, and
  // text inside a CSS comment is rewritten like any other.
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"a{background:url( 'img/x.png' )}", "a{background:url(https://site.test/css/img/x.png)}"},
      {"a{b:url(\"../i.png\")}", "a{b:url(https://site.test/i.png)}"},
      {"a{b:url(/root.png)}", "a{b:url(https://site.test/root.png)}"},
      {"a{b:url( 'data:image/png;base64,AA==' )}", "a{b:url('data:image/png;base64,AA==')}"},
      {"a{b:url(//cdn.test/x.png)}", "a{b:url(//cdn.test/x.png)}"},
      {"a{b:url(HTTPS://other.test/x.png)}", "a{b:url(HTTPS://other.test/x.png)}"},
      {"a{mask:url(#m)} b{c:url( )}", "a{mask:url(#m)} b{c:url()}"},
      {"a{b:URL(x.png)}", "a{b:URL(x.png)}"},
      {"a{b:url(x.png} c{d:e}", "a{b:url(x.png} c{d:e}"},
      {"/* url(c.png) */ é{b:url(x.png)}", "/* url(https://site.test/css/c.png) */ é{b:url(https://site.test/css/x.png)}"},
  };
  for (const Case& c : cases) EXPECT_EQ(shot::rewrite_css_urls(c.in, kSheet), c.out) << c.in;
}

TEST(InlineImports, ASheetWithoutImportsOrAtDepthZeroComesBackByteForByte) {
  MemorySheets sheets;
  // The trailing 0xff byte is not valid UTF-8, so a pass that decoded and re-encoded the text
  // would not return the same string.
  const std::string plain = "p{content:'é→'}\xff";
  EXPECT_EQ(sheets.inline_sheet(plain), plain);
  EXPECT_EQ(sheets.inline_sheet("@import 'a.css';p{}", 0), "@import 'a.css';p{}");
  EXPECT_TRUE(sheets.asked.empty());
}

TEST(InlineImports, WrapsTheImportedTextInItsLayerSupportsAndMediaConditions) {
  MemorySheets sheets;
  sheets.files["https://site.test/css/a.css"] = "a{b:url(i.png)}";
  // The layer block goes outermost, then supports, then media, whichever of them the rule has. The
  // supports condition gets one pair of parentheses around it, for a bare declaration and for a
  // not expression alike.
  struct Case {
    std::string_view rule, out;
  } cases[] = {
      {"@import 'a.css';", "a{b:url(https://site.test/css/i.png)}"},
      {"@import url('a.css') screen and (max-width: 600px);",
       "@media screen and (max-width: 600px){\na{b:url(https://site.test/css/i.png)}\n}\n"},
      {"@import url(a.css) layer;", "@layer{\na{b:url(https://site.test/css/i.png)}\n}\n"},
      {"@import url(a.css) layer(base);", "@layer base{\na{b:url(https://site.test/css/i.png)}\n}\n"},
      {"@import \"a.css\" layer(base) supports(display: grid) print;",
       "@layer base{\n@supports (display: grid){\n@media print{\na{b:url(https://site.test/css/i.png)}\n}\n}\n}\n"},
      {"@import url(a.css) supports(not (display: grid));",
       "@supports (not (display: grid)){\na{b:url(https://site.test/css/i.png)}\n}\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(sheets.inline_sheet(c.rule), c.out) << c.rule;
}

TEST(InlineImports, ImportsOutsideTheTopLevelAndMalformedOnesStayOrGo) {
  MemorySheets sheets;
  sheets.files["https://site.test/css/a.css"] = "A";
  // Rules that end in a semicolon but name no usable sheet vanish: an unquoted word, a bare
  // fragment, an empty string or a failed fetch. Text not taken as a top-level import, such as the
  // upper-case or unterminated forms, is copied through. A repeated import adds its text only the
  // first time, hence a single A.
  struct Case {
    std::string_view in, out;
  } cases[] = {
      {"p{content:\"@import 'a.css';\"}", "p{content:\"@import 'a.css';\"}"},
      {"/* @import 'a.css'; */x", "/* @import 'a.css'; */x"},
      {"@media print{@import 'a.css';}", "@media print{@import 'a.css';}"},
      {"@IMPORT 'a.css';", "@IMPORT 'a.css';"},
      {"@import 'a.css' {p{}}", "@import 'a.css' {p{}}"},
      {"x@import 'a.css'", "x@import 'a.css'"},
      {"@import nothing;y", "y"},
      {"@import url(a.css;z", "@import url(a.css;z"},
      {"@import '#frag';@import '';w", "w"},
      {"@import 'missing.css';v", "v"},
      {"@import 'a.css';@import 'a.css';", "A"},
  };
  for (const Case& c : cases) EXPECT_EQ(sheets.inline_sheet(c.in), c.out) << c.in;
}

TEST(InlineImports, CyclesInlineOnceMoreAndDepthAndCountAreBounded) {
  MemorySheets sheets;
  sheets.files["https://site.test/css/s.css"] = "@import 'b.css';S";
  sheets.files["https://site.test/css/b.css"] = "@import 's.css';B";
  // The linked sheet is not in the seen list: B brings it in once more, and
  // that copy's import of B is dropped without a fetch.
  EXPECT_EQ(sheets.inline_sheet("@import 'b.css';S"), "SBS");
  // One fetch for b.css and one for s.css.
  EXPECT_EQ(sheets.asked.size(), 2u);

  MemorySheets chain;
  // The outer text has depth 4, 1.css gets 3 and so on down to 4.css with 0, which comes back
  // untouched with its import of 5.css. Each number follows its sheet's import, so they come out
  // as 4321.
  for (int i = 1; i <= 6; ++i)
    chain.files["https://site.test/css/" + std::to_string(i) + ".css"] =
        "@import '" + std::to_string(i + 1) + ".css';" + std::to_string(i);
  // Four levels inlined; the fifth sheet keeps its own rule for the parser.
  EXPECT_EQ(chain.inline_sheet("@import '1.css';"), "@import '5.css';4321");

  MemorySheets wide;
  std::string many;
  // The names differ so that the duplicate check drops none of them, and 100 must stay above
  // kMaxImportsPerSheet for the bound to be reached.
  for (int i = 0; i < 100; ++i) {
    wide.files["https://site.test/css/w" + std::to_string(i) + ".css"] = "x";
    many += "@import 'w" + std::to_string(i) + ".css';";
  }
  // Each inlined sheet adds one x, so the length counts them. Imports past the bound leave no text
  // behind and are not fetched.
  EXPECT_EQ(wide.inline_sheet(many), std::string(shot::kMaxImportsPerSheet, 'x'));
  EXPECT_EQ(wide.asked.size(), shot::kMaxImportsPerSheet);
}

class SheetLoads : public loader_sites::ScriptedSiteSuite {};

TEST_F(SheetLoads, TheLoaderRewritesAndInlinesEachLinkedSheet) {
  site->write("imp/css/main.css", "@import url(parts/a.css) screen;main{b:url(i.png)}");
  // Both references resolve against parts/, the folder of a.css: ../b.css is found in css/, and
  // x.png becomes parts/x.png, not css/x.png.
  site->write("imp/css/parts/a.css", "@import '../b.css';a{b:url(x.png)}");
  site->write("imp/css/b.css", "b{}");
  site->write("imp/page.html", "<link rel=stylesheet href=css/main.css><p>x</p>");
  auto page = shot::load_page(site->url("/imp/page.html"), 800);
  ASSERT_TRUE(page) << page.error();
  // The screen condition on a.css also encloses b.css, which a.css pulls in. The last newline is
  // added after the linked sheet.
  EXPECT_EQ(page->external_css, "@media screen{\nb{}a{b:url(" + site->url("/imp/css/parts/x.png") + ")}\n}\nmain{b:url(" +
                                    site->url("/imp/css/i.png") + ")}\n");
}

TEST_F(SheetLoads, AReloadTakesUpOnlyNewLinksAndProcessesThem) {
  site->write("rel/one.css", "one{}");
  site->write("rel/two.css", "@import 'three.css';two{b:url(t.png)}");
  site->write("rel/three.css", "three{}");
  site->write("rel/page.html", "<link rel=stylesheet href=one.css><link rel=stylesheet href=gone.css><p>x</p>");
  auto page = shot::load_page(site->url("/rel/page.html"), 800);
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(page->external_css, "one{}\n");
  // Nothing new: nothing fetched, nothing appended (the failed link is not tried again).
  const int before = site->count("/rel/gone.css");
  shot::reload_stylesheets(page->document, page->base_url, page->stylesheet_urls, page->external_css,
                           shot::kSheetReloadBudget, false);
  EXPECT_EQ(page->external_css, "one{}\n");
  // Compared with the count taken before the reload, so the test does not depend on how many
  // requests the first load made for the missing sheet.
  EXPECT_EQ(site->count("/rel/gone.css"), before);
  {
    // What a script's inserted <link> leaves in the document.
    auto doc = page->document->borrow_mut();
    const dom::NodeId link = doc->create_element("link");
    doc->set_attribute(link, "rel", "stylesheet");
    doc->set_attribute(link, "href", "two.css");
    // Picks the element child of the root, passing over other nodes such as a doctype. The append
    // waits until the loop is done, so the child list does not change while it is walked.
    dom::NodeId html = doc->root();
    for (dom::NodeId kid : doc->node(doc->root()).children)
      if (doc->node(kid).element()) html = kid;
    ASSERT_TRUE(doc->append_child(html, link).has_value());
  }
  shot::reload_stylesheets(page->document, page->base_url, page->stylesheet_urls, page->external_css,
                           shot::kSheetReloadBudget, false);
  // The new sheet is added after the existing text, with its import inlined and t.png resolved
  // against /rel/.
  EXPECT_EQ(page->external_css, "one{}\nthree{}two{b:url(" + site->url("/rel/t.png") + ")}\n");
  // One request over the load and both reloads: a sheet already taken up is not fetched again.
  EXPECT_EQ(site->count("/rel/one.css"), 1);
}

}  // namespace style_sheets_test
