// Tree construction behaviour beyond the public suite: entry points, the
// selectedcontent pass, the depth cap and hostile markup.
#include <gtest/gtest.h>

#include <string>

#include "html/parser.h"
#include "html/tree_dump.h"
#include "tree/tree_builder.h"

namespace {

// Parses small inputs through the document and fragment entry points, then checks either an exact
// text dump or an upper bound. body_dump serves the exact comparisons, dumping from the document
// root. tree_depth and the node count serve the stress tests, where the exact tree matters less
// than its size staying limited. No state is shared: each test builds its own documents.
std::string body_dump(std::string_view html) {
  dom::Document doc = html::parse_document(html);
  return html::dump_tree(doc, doc.root());
}

// Walks the tree with its own stack instead of recursion, so measuring a very deep tree does not
// use up the call stack. The root counts as 0: a document with just html, head and body gives 2.
size_t tree_depth(const dom::Document& doc) {
  size_t deepest = 0;
  std::vector<std::pair<dom::NodeId, size_t>> stack = {{doc.root(), 0}};
  while (!stack.empty()) {
    // The pair is copied out, because pop_back and the later emplace_back would invalidate a
    // reference into the vector.
    auto [id, d] = stack.back();
    stack.pop_back();
    deepest = std::max(deepest, d);
    for (dom::NodeId c : doc.node(id).children) stack.emplace_back(c, d + 1);
  }
  return deepest;
}

TEST(TreeBuilder, EntryPointsAndSmallFunctions) {
  dom::Document empty = html::parse_document("");
  // No doctype means quirks mode, and html, head and body are created even for empty input.
  EXPECT_TRUE(empty.quirks_mode());
  EXPECT_EQ(html::dump_tree(empty, empty.root()), "| <html>\n|   <head>\n|   <body>\n");
  EXPECT_FALSE(html::parse_document("<!DOCTYPE html>").quirks_mode());
  EXPECT_TRUE(html::parse_document("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">").quirks_mode());
  EXPECT_FALSE(html::parse_document("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"x\">")
                   .quirks_mode());
  // Limited quirks (HTML §13.2.6.4.1): XHTML 1.0 transitional and frameset
  // with or without a system identifier, HTML 4.01 ones only with it.
  struct ModeCase {
    const char* doctype;
    bool quirks, limited;
  };
  // Quirks and limited quirks exclude each other. HTML 4.01 Transitional appears twice: with a
  // system identifier it is limited, without one it is full quirks. The lower-case row checks that
  // public identifiers match regardless of case.
  const ModeCase modes[] = {
      {"<!DOCTYPE html>", false, false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\">", false, true},
      {"<!DOCTYPE html PUBLIC \"-//w3c//dtd xhtml 1.0 frameset//en\" \"x\">", false, true},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\">", false, false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" \"x\">", false, true},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\" \"x\">", false, true},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", true, false},
      {"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\" \"x\">", false, false},
      {"", true, false},
  };
  for (const ModeCase& m : modes) {
    const dom::Document d = html::parse_document(m.doctype);
    EXPECT_EQ(d.quirks_mode(), m.quirks) << m.doctype;
    EXPECT_EQ(d.limited_quirks_mode(), m.limited) << m.doctype;
  }

  // In a title context markup is text but character references still decode, so &amp; becomes &.
  // The end tag stays text too, as no title start tag was seen in the input.
  dom::Document frag = html::parse_fragment("<b>x</b>&amp;</title>", "title", dom::kHtmlNamespace);
  // Node 2 is the fragment's html element, so the dumps below start there and list its children.
  EXPECT_EQ(html::document_element(frag), dom::NodeId{2});
  EXPECT_FALSE(frag.parent(1).has_value());
  EXPECT_EQ(html::dump_tree(frag, 2), "| \"<b>x</b>&</title>\"\n");
  // A template context accepts a bare tr, with no tbody put around it.
  dom::Document tpl = html::parse_fragment("<tr><td>a", "template", dom::kHtmlNamespace);
  EXPECT_EQ(html::dump_tree(tpl, 2), "| <tr>\n|   <td>\n|     \"a\"\n");

  EXPECT_TRUE(html::is_void_element("param"));
  EXPECT_FALSE(html::is_void_element("keygen"));
  // The lookup is case-sensitive and expects lower-case names.
  EXPECT_FALSE(html::is_void_element("BR"));
}

// CRLF and a lone CR both become LF. A pre loses one newline directly after its start tag: two
// leave one, and a newline after a comment stays.
TEST(TreeBuilder, TextLineEndsAndPre) {
  EXPECT_EQ(body_dump("a\r\nb\rc<pre>\n\nx</pre><pre>\n<!---->\ny</pre>"),
            "| <html>\n|   <head>\n|   <body>\n|     \"a\nb\nc\"\n|     <pre>\n|       \"\nx\"\n"
            "|     <pre>\n|       <!--  -->\n|       \"\ny\"\n");
}

TEST(TreeBuilder, ForeignContentEndsWhereTheTokenizerSaysSo) {
  // The script after a breakout gets script data: its "<b" is text.
  EXPECT_EQ(body_dump("<svg><p><script>a<b</script>"),
            "| <html>\n|   <head>\n|   <body>\n|     <svg svg>\n|     <p>\n|       <script>\n|         \"a<b\"\n");
}

TEST(TreeBuilder, SelectedContentMirrorsTheChosenOptionOnce) {
  const char* kSelect =
      "<select><option>a</option><option selected><i>b</i></option><option>c</option>"
      "<selectedcontent></selectedcontent><selectedcontent></selectedcontent></select>";
  dom::Document doc = html::parse_document(kSelect);
  std::string dump = html::dump_tree(doc, doc.root());
  // The match needs the second target right after the copied i, so extra nodes in the first target
  // fail too.
  EXPECT_NE(dump.find("<selectedcontent>\n|         <i>\n|           \"b\"\n|       <selectedcontent>\n"),
            std::string::npos)
      << dump;
  // Without a selected attribute the first option is copied; without a target nothing is.
  std::string first = body_dump("<select><option>a</option><option>b</option><selectedcontent></select>");
  EXPECT_NE(first.find("<selectedcontent>\n|         \"a\""), std::string::npos) << first;
  // Many targets cannot multiply the option's subtree.
  std::string many = "<select><option selected>";
  for (int i = 0; i < 200; ++i) many += "<b>x</b>";
  many += "</option>";
  for (int i = 0; i < 2000; ++i) many += "<selectedcontent></selectedcontent>";
  dom::Document big = html::parse_document(many + "</select>");
  // The option holds 400 nodes, so filling all 2,000 targets would add 800,000. One copy leaves
  // about 2,800 in total.
  EXPECT_LT(big.size(), size_t{5000});
}

TEST(TreeBuilder, DeepNestingStopsAtTheDepthCap) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<div>";
  deep += "x";
  dom::Document doc = html::parse_document(deep);
  // With html at depth 1, N nested open elements reach depth N and a text child N + 1; the bound
  // leaves one level more.
  EXPECT_LE(tree_depth(doc), html::kMaxOpenElements + 2);
  std::string dump = html::dump_tree(doc, doc.root());
  // Text that arrives past the cap must still land in the tree.
  EXPECT_NE(dump.find("\"x\""), std::string::npos);

  std::string foreign;
  // Even steps open math and mi, odd ones svg: 30,000 foreign start tags that must meet the same
  // cap.
  for (int i = 0; i < 20000; ++i) foreign += i % 2 ? "<svg>" : "<math><mi>";
  EXPECT_LE(tree_depth(html::parse_document(foreign)), html::kMaxOpenElements + 2);
}

TEST(TreeBuilder, HostileMarkupParsesInBoundedWork) {
  std::string formatting, soup, reopen;
  // Distinct ids keep the b elements from being dropped as duplicates in the list of active
  // formatting elements, which holds at most three identical entries.
  for (int i = 0; i < 5000; ++i) formatting += "<b id=" + std::to_string(i) + "><i><a>x</b></p>";
  for (int i = 0; i < 5000; ++i) soup += "<table><tr><td><caption><col><select><option><table>x</td></tr>";
  for (int i = 0; i < 600; ++i) reopen += "<div><b id=" + std::to_string(i) + ">";
  // Closing a div pops the b inside it but leaves it listed as active, so the following text asks
  // for it to be reopened.
  for (int i = 0; i < 3000; ++i) reopen += "</div>x<span>";
  for (const std::string* input : {&formatting, &soup, &reopen}) {
    dom::Document doc = html::parse_document(*input);
    // A limit proportional to the input length catches growth that multiplies; the message shows
    // the first 40 characters to tell the inputs apart.
    EXPECT_LT(doc.size(), input->size() * 8) << input->substr(0, 40);
    EXPECT_LE(tree_depth(doc), html::kMaxOpenElements + 2);
  }
}

}  // namespace
