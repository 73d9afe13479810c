/*
 * Builds small DOM trees and checks which elements a selector matches. The fixture holds one
 * document and the ids of its nodes, and m() runs a selector's text against one of them; tests
 * that need another shape build their own tree. Further tests compare two routes to one answer:
 * compiled against textual arguments, the quick subject pre-test against the full match, and
 * reused element keys against freshly read ones. Hovered nodes are set through a free function,
 * not on a document, so the tests that set them clear them again at the end.
 */
#include <gtest/gtest.h>

#include "css/pseudo_class.h"
#include "css/selector.h"
#include "css/subject_filter.h"
#include "tree_builder.h"

namespace {

using css::matches_selector_text;
using dom::NodeId;

class SelectorMatch : public ::testing::Test {
 protected:
  css_test::TreeBuilder t;
  NodeId html, body, div, p, span, em, form, input, button, fieldset, legend, legend_input, other_input;

  // Parents are added before their children, because add() needs the parent's id. Siblings stand
  // in the order they are added, and the combinator and :nth tests count on that order.
  void SetUp() override {
    html = t.add(0, "html", {{"lang", "EN-us"}});
    body = t.add(html, "body", {{"dir", "rtl"}});
    div = t.add(body, "div", {{"id", "main"}, {"class", "foo Bar"}, {"data-x", "a-b c"}});
    p = t.add(div, "p", {{"title", "Hello World"}});
    t.comment(p, "note");
    span = t.add(p, "span", {{"dir", "auto"}});
    em = t.add(div, "em", {{"lang", ""}});
    form = t.add(body, "form");
    // This button has no member of its own but shapes several answers: it makes the later button
    // the second of its type, and the input between the two keeps "button + button" from matching.
    t.add(form, "button", {{"type", "reset"}});
    input = t.add(form, "input", {{"type", "SUBMIT"}});
    button = t.add(form, "button");
    fieldset = t.add(form, "fieldset", {{"disabled", ""}});
    legend = t.add(fieldset, "legend");
    legend_input = t.add(legend, "input");
    other_input = t.add(fieldset, "input", {{"required", ""}, {"placeholder", "x"}});
  }

  bool m(NodeId n, std::string_view s) { return matches_selector_text(t.doc, n, s); }
};

TEST_F(SelectorMatch, TypeIdClassAttribute) {
  EXPECT_TRUE(m(div, "DIV"));
  EXPECT_TRUE(m(div, "div#main.foo.Bar"));
  EXPECT_FALSE(m(div, ".Foo"));
  EXPECT_FALSE(m(div, "#Main"));
  EXPECT_TRUE(m(div, "[DATA-X]"));
  // The value is "a-b c". The |= test accepts "a" because a hyphen follows it, while ~= compares
  // whole words, here "a-b" and "c", so "c" is found and "a" is not.
  EXPECT_TRUE(m(div, "[data-x|=a]"));
  EXPECT_TRUE(m(div, "[data-x~=c]"));
  EXPECT_FALSE(m(div, "[data-x~=a]"));
  EXPECT_TRUE(m(p, "[title='Hello World']"));
  EXPECT_TRUE(m(p, "[title=\"hello world\" i]"));
  EXPECT_FALSE(m(p, "[title=\"hello world\" s]"));
  EXPECT_TRUE(m(p, "[title^=Hell][title$=rld][title*=o W]"));
  // An empty operand matches nothing, although every string begins with the empty string.
  EXPECT_FALSE(m(p, "[title^=]"));
  EXPECT_FALSE(m(p, "[title i]"));  // an attribute literally named "title i"
  EXPECT_FALSE(m(p, "[title"));
  EXPECT_TRUE(m(p, "*"));
  EXPECT_FALSE(m(p, ""));
}

TEST_F(SelectorMatch, Combinators) {
  EXPECT_TRUE(m(span, "div > p > span"));
  EXPECT_TRUE(m(span, "div>p span"));
  EXPECT_TRUE(m(span, "body span"));
  EXPECT_FALSE(m(span, "div > span"));
  EXPECT_TRUE(m(em, "p + em"));
  EXPECT_TRUE(m(em, "p ~ em"));
  EXPECT_FALSE(m(p, "em ~ p"));
  EXPECT_TRUE(m(button, "button ~ button"));
  EXPECT_FALSE(m(button, "button + button"));
  // With nothing to its left the combinator makes the match fail, even though p does have a
  // parent. The same form is valid inside :has(), as ":has(> p)" shows below.
  EXPECT_FALSE(m(p, "> p"));
  EXPECT_TRUE(m(p, "div >"));  // the empty last compound matches everything
  EXPECT_FALSE(m(p, "a, p"));  // a comma is an ordinary character
  EXPECT_TRUE(m(span, "html   >   body div p span"));
}

// The tree is a single chain, a > b1 > x > b2 > c. For "a > b c" the walk up from c settles on b2
// and fails there; b1, which is a child of a, is not tried afterwards. A matcher that went back
// for it would turn the first expectation around.
TEST(SelectorMatchTree, NoBacktracking) {
  css_test::TreeBuilder t;
  NodeId a = t.add(0, "a");
  NodeId b1 = t.add(a, "b");
  NodeId x = t.add(b1, "x");
  NodeId b2 = t.add(x, "b");
  NodeId c = t.add(b2, "c");
  EXPECT_FALSE(matches_selector_text(t.doc, c, "a > b c"));  // the nearest b's parent is x
  EXPECT_TRUE(matches_selector_text(t.doc, c, "a b c"));
  std::vector<NodeId> all;
  t.doc.descendants(0, all);
  EXPECT_EQ(css::collect_matching(all, t.doc, "b"), (std::vector<NodeId>{b1, b2}));
  EXPECT_TRUE(matches_selector_text(t.doc, a, ":first-child:last-child:only-child"));
}

TEST_F(SelectorMatch, LogicalAndStructural) {
  // Only the two spellings are compared, so this holds whether or not div is hovered.
  EXPECT_TRUE(m(div, ":HOVER") == m(div, ":hover"));
  EXPECT_FALSE(m(p, "::before"));
  EXPECT_FALSE(m(p, ":before"));
  // An empty argument list matches no element, so :is() and :has() are false and :not() is true.
  EXPECT_TRUE(m(p, ":not()"));
  EXPECT_FALSE(m(p, ":is()"));
  EXPECT_FALSE(m(div, ":has()"));
  EXPECT_TRUE(m(p, ":not(:is(.a))"));
  EXPECT_TRUE(m(p, ":-webkit-any(p, div)"));
  EXPECT_FALSE(m(p, ":-moz-any(p)"));
  EXPECT_TRUE(m(p, ":is(em, div > p)"));
  EXPECT_TRUE(m(div, ":has(> p)"));
  EXPECT_TRUE(m(div, ":has(span)"));
  EXPECT_FALSE(m(div, ":has(> span)"));
  EXPECT_TRUE(m(p, ":has(+ em)"));
  EXPECT_TRUE(m(p, ":has(~ em)"));
  EXPECT_FALSE(m(em, ":has(~ p)"));
  EXPECT_TRUE(m(html, ":root"));
  EXPECT_TRUE(m(span, ":empty"));
  EXPECT_FALSE(m(p, ":empty"));
  EXPECT_TRUE(m(p, ":first-child"));
  EXPECT_TRUE(m(em, ":last-of-type"));
  EXPECT_TRUE(m(em, ":nth-child(2)"));
  EXPECT_TRUE(m(em, ":nth-last-child(1)"));
  EXPECT_TRUE(m(button, ":nth-of-type(2)"));
  // With "of button" only the buttons among the siblings are counted. The reset button is first
  // and this one second, hence even; among all children of the form it would be third.
  EXPECT_TRUE(m(button, ":nth-child(even OF button)"));
  EXPECT_FALSE(m(input, ":nth-child(1 of button)"));
}

// A selector-list argument compiled with its selector matches as the same
// argument read from its text does, on every element of the fixture.
TEST_F(SelectorMatch, CompiledArgumentsMatchTheirText) {
  const char* parts[] = {":not(.foo)", ":not(p, div)", ":is(em, div > p)", ":where(.Bar)", ":not(:is(.a))",
                         ":not(.x, )", ":is()", ":not()", ":host(.foo)", ":host", ":matches(p)", ":any(div)",
                         ":-webkit-any(p, div)", ":not(:not(:first-child))", ":is(body > div, :nth-child(2))",
                         ":NOT(SPAN)", ":is(:not(em), [title])", ":not(:has(span))", ":where(#main span)"};
  // Only agreement between the two routes is asked for, not a particular answer. That is why the
  // list can hold empty arguments and a trailing comma without an expected result for each node.
  for (const char* part : parts)
    for (NodeId n : {html, body, div, p, span, em, form, input, button, fieldset, legend, legend_input, other_input})
      EXPECT_EQ(m(n, part), css::match_pseudo_class(t.doc, n, part)) << part << " on node " << n;
}

TEST(SelectorMatchTree, EmptyTextChildAndNthOf) {
  css_test::TreeBuilder t;
  NodeId ul = t.add(0, "ul");
  NodeId e = t.add(ul, "li");
  // A text node counts as content even when its text is empty, so e is not :empty. The comment
  // inside c does not count, so c is.
  t.text(e, "");
  NodeId c = t.add(ul, "li", {{"class", "x"}});
  t.comment(c, "c");
  NodeId d = t.add(ul, "li");
  NodeId f = t.add(ul, "li", {{"class", "x"}});
  EXPECT_FALSE(matches_selector_text(t.doc, e, ":empty"));
  EXPECT_TRUE(matches_selector_text(t.doc, c, ":empty"));
  // Among the .x items c is first and f second, so 2n picks f. In the :nth-of-type lines below,
  // the position is counted over all li elements instead: c is second and matches, d is third and
  // does not.
  EXPECT_TRUE(matches_selector_text(t.doc, f, ":nth-child(2n of .x)"));
  EXPECT_FALSE(matches_selector_text(t.doc, d, ":nth-child(2n of .x)"));
  EXPECT_TRUE(matches_selector_text(t.doc, c, ":nth-of-type(2n of .x)"));  // the formula reads A=2, B=0
  EXPECT_FALSE(matches_selector_text(t.doc, d, ":nth-of-type(2n of .x)"));
}

TEST(PseudoClass, NthFormulas) {
  struct Case {
    const char* formula;
    std::vector<int64_t> positions;
  };
  // The positions are those from 1 to 6 that the formula reaches with n counting up from 0: "-n+3"
  // gives 3, 2, 1 and then leaves the range. "0n+0" gives only 0, which is no position. "2x n+1"
  // matches just 1, as a step of zero with an offset of 1 would.
  const Case cases[] = {
      {"2n+1", {1, 3, 5}}, {"-n+3", {1, 2, 3}}, {"n", {1, 2, 3, 4, 5, 6}}, {"0n+0", {}}, {"3", {3}},
      {"2x n+1", {1}},     {"even", {2, 4, 6}}, {" ODD ", {1, 3, 5}},      {"2n - 1", {1, 3, 5}}, {"-2n+5", {1, 3, 5}},
      {"+5", {5}},         {"junk", {}},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> got;
    // Positions are tried in rising order, so the expected lists have to be written in rising
    // order too.
    for (int64_t b = 1; b <= 6; ++b)
      if (css::nth_matches(c.formula, b)) got.push_back(b);
    EXPECT_EQ(got, c.positions) << c.formula;
  }
}

TEST_F(SelectorMatch, LanguageDirectionLinksHoverFocus) {
  // p has no lang of its own and takes "EN-us" from html. The range "en" matches without regard to
  // case and ends at the hyphen; "english" is longer than that first part and fails.
  EXPECT_TRUE(m(p, ":lang(en)"));
  EXPECT_FALSE(m(em, ":lang(\"en-US\")"));  // lang="": the language is unknown, the parent's is not inherited
  EXPECT_FALSE(m(p, ":lang(english)"));
  // The span has dir="auto" and no text to judge by, and the answer is the rtl set on body. html
  // lies above body, so it stays ltr.
  EXPECT_TRUE(m(span, ":dir(rtl)"));
  EXPECT_FALSE(m(html, ":dir(rtl)"));
  EXPECT_TRUE(m(html, ":dir(ltr)"));
  NodeId hovered[] = {div};
  // Just the listed nodes count as hovered: p, a child of div, does not become hovered with it.
  css::set_hovered_nodes(hovered);
  EXPECT_TRUE(m(div, ":hover"));
  EXPECT_FALSE(m(p, ":hover"));
  css::set_hovered_nodes({});
  EXPECT_FALSE(m(div, ":hover"));
  // Focus is set on the fixture's own document, which is built anew for each test, so it needs no
  // clearing. The fieldset matches :focus-within as an ancestor of the focused input.
  ASSERT_TRUE(t.doc.focus(legend_input));
  EXPECT_TRUE(m(legend_input, ":focus:focus-visible"));
  EXPECT_TRUE(m(fieldset, ":focus-within"));
  EXPECT_FALSE(m(p, ":focus-within"));
}

TEST_F(SelectorMatch, FormStates) {
  // The default button is the form's first submit button. The reset button before this input does
  // not count, and the plain button after it comes too late.
  EXPECT_TRUE(m(input, ":default"));  // type SUBMIT lower-cases to submit
  EXPECT_FALSE(m(button, ":default"));
  EXPECT_FALSE(m(legend_input, ":disabled"));  // inside the first legend
  // This input has no disabled attribute; it is disabled by the fieldset around it. It still
  // counts as :invalid, being required and without a value.
  EXPECT_TRUE(m(other_input, ":disabled"));
  EXPECT_TRUE(m(legend_input, ":enabled"));
  EXPECT_TRUE(m(other_input, ":required:invalid:placeholder-shown"));
  EXPECT_TRUE(m(legend_input, ":optional:valid:read-write"));
  EXPECT_TRUE(m(other_input, ":read-only"));  // disabled
  EXPECT_FALSE(m(input, ":read-write"));
}

TEST(SelectorMatchTree, InputTypesAndChecked) {
  css_test::TreeBuilder t;
  NodeId form = t.add(0, "form");
  // A type that is present but empty is not treated like a missing one: legend_input, without a
  // type, is :read-write in the test above, and this input is not.
  NodeId empty_type = t.add(form, "input", {{"type", ""}});
  NodeId box = t.add(form, "input", {{"type", "Checkbox"}, {"checked", ""}});
  NodeId opt = t.add(form, "option", {{"selected", ""}});
  NodeId link = t.add(form, "a", {{"href", "/x"}});
  EXPECT_FALSE(matches_selector_text(t.doc, empty_type, ":read-write"));
  EXPECT_TRUE(matches_selector_text(t.doc, box, ":checked:default"));
  EXPECT_TRUE(matches_selector_text(t.doc, opt, ":checked"));
  EXPECT_TRUE(matches_selector_text(t.doc, link, ":link:any-link:enabled"));
  EXPECT_FALSE(matches_selector_text(t.doc, link, ":visited"));
}

TEST(SelectorMatchTree, ClassTokensFollowAttributeChanges) {
  css_test::TreeBuilder t;
  NodeId el = t.add(0, "div", {{"class", "a"}});
  EXPECT_TRUE(matches_selector_text(t.doc, el, ".a"));
  // The class list has already been read by the match above, so words remembered from that read
  // would show here as a wrong answer for .a or .b.
  t.doc.set_attribute(el, "class", "b");
  EXPECT_FALSE(matches_selector_text(t.doc, el, ".a"));
  EXPECT_TRUE(matches_selector_text(t.doc, el, ".b"));
  auto tokens = css::class_tokens_with_hashes("  Foo   bar ");
  ASSERT_EQ(tokens.size(), 2u);
  // The word keeps its case while its hash is that of the lower-case form. Equal hashes therefore
  // do not prove equal class names, and the text must still be compared.
  EXPECT_EQ(tokens[0].second, "Foo");
  EXPECT_EQ(tokens[0].first, css::class_hash("foo"));
}

TEST(SelectorMatchTree, ShadowHost) {
  css_test::TreeBuilder t;
  NodeId host = t.add(0, "div", {{"class", "h"}});
  NodeId plain = t.add(0, "div");
  t.doc.attach_shadow(host);
  EXPECT_TRUE(matches_selector_text(t.doc, host, ":host"));
  EXPECT_TRUE(matches_selector_text(t.doc, host, ":host(.h)"));
  EXPECT_FALSE(matches_selector_text(t.doc, host, ":host(.x)"));
  EXPECT_FALSE(matches_selector_text(t.doc, plain, ":host"));
}

TEST(SelectorMatchTree, DeepNestingIsBounded) {
  css_test::TreeBuilder t;
  NodeId el = t.add(0, "p");
  std::string shallow = "p";
  for (int i = 0; i < 20; ++i) shallow = ":is(" + shallow + ")";
  EXPECT_TRUE(matches_selector_text(t.doc, el, shallow));
  std::string deep = "p";
  // Each round adds two negations that cancel out, so by logic the selector still means p and
  // would match el. The false result comes from the limit on nesting, which the 20 levels above
  // stay within.
  for (int i = 0; i < 5000; ++i) deep = ":not(:not(" + deep + "))";
  EXPECT_FALSE(matches_selector_text(t.doc, el, deep));
}

}  // namespace

namespace {

// The pre-test run before a rule is matched: it may let a non-match through,
// never reject a match; and it does reject what the rightmost compound's
// tag, classes, id, :root, :hover and :focus rule out.
TEST_F(SelectorMatch, SubjectPreTestRejectsOnlyWhatCannotMatch) {
  struct Case {
    NodeId node;
    std::string_view selector;
    bool rejected;  // what the pre-test must say
  };
  // Only the rightmost compound is judged: "div > .foo" is rejected for p because p lacks the
  // class, whatever its parent is. One missing class is enough, as "extra" shows for div.
  const Case cases[] = {
      {div, "DIV", false},
      {div, "div#main.foo.Bar", false},
      {div, ".foo.Bar.extra", true},
      {div, ".bar", false},  // folded hashes meet; the full match tells them apart
      {div, "#other", true},
      {div, "span", true},
      {p, "div > p", false},
      {p, "div > .foo", true},
      {html, ":root", false},
      {body, ":root", true},
      {body, ":scope", true},
      {div, ":not(.foo)", false},  // a test under :not() is not the compound's own
      {div, ".foo:hover", true},
      {legend_input, "input:focus", true},
      {fieldset, ":focus-within", true},
      {div, "[data-x]", false},
  };
  auto check = [&](std::string_view state) {
    for (const Case& c : cases) {
      const NodeId node = c.node;
      auto compiled = css::compile_selector(c.selector);
      css::ElementKeys keys;
      keys.read(t.doc, node, t.doc.tag(node));
      const bool may = css::subject_may_match(css::subject_filter(*compiled), keys, t.doc, node);
      const bool matches = css::match_compiled(t.doc, node, *compiled);
      // This fails in one case only, when the pre-test rejects a node that the full match accepts.
      // A needless pass costs time but gives no wrong result, so it is allowed.
      EXPECT_TRUE(may || !matches) << state << ": " << c.selector;
      // The rejected column describes the tree with nothing hovered or focused. In the second run
      // ".foo:hover" may match div, so there only the rule above is checked.
      if (state == "at rest") EXPECT_EQ(!may, c.rejected) << c.selector;
    }
  };
  check("at rest");
  NodeId hovered[] = {div};
  css::set_hovered_nodes(hovered);
  ASSERT_TRUE(t.doc.focus(legend_input));
  check("hovered and focused");
  css::ElementKeys keys;
  keys.read(t.doc, div, "div");
  EXPECT_TRUE(css::subject_may_match(css::subject_filter(*css::compile_selector(".foo:hover")), keys, t.doc, div));
  // The hovered list is not part of the fixture's document, so it would otherwise still name this
  // test's node in later tests.
  css::set_hovered_nodes({});
}

}  // namespace

namespace {

// An element's keys read with the tags and class lists kept from earlier
// elements are the keys read afresh: over more tags and class texts than
// are kept (so kept ones are dropped and slots reused), tags that differ in
// case, texts too long to keep, white space of every kind, and the words
// read as views into the element's own text.
TEST(ElementKeys, KeptTagsAndClassListsGiveTheKeysReadAfresh) {
  css_test::TreeBuilder t;
  const dom::NodeId root = t.add(0, "div");
  const std::string long_list = std::string(300, 'x') + " y " + std::string(40, 'z');
  std::vector<dom::NodeId> elements;
  for (int i = 0; i < 700; ++i) {
    std::string tag = "t" + std::to_string(i % 45);
    if (i % 3 == 0) tag = "T" + tag.substr(1);
    // For 700 elements the pair i % 310 and i % 7 never repeats, so these lists all differ within
    // one pass. The literal is split before "d" because a hex escape takes in every hex digit that
    // follows it, and d is one.
    std::string classes = "a" + std::to_string(i % 310) + " b\tc" + std::to_string(i % 7) + "\xC2\xA0" + "d";
    if (i % 11 == 0) classes = long_list;
    // This comes after the long list and wins over it: element 143, a multiple of both 11 and 13,
    // gets only blanks, a class attribute without words.
    if (i % 13 == 0) classes = "  ";
    const std::string id = "n" + std::to_string(i % 5);
    if (i % 17 == 0) {
      elements.push_back(t.add(root, tag));
    } else if (i % 2 == 0) {
      elements.push_back(t.add(root, tag, {{"class", classes}, {"id", id}}));
    } else {
      elements.push_back(t.add(root, tag, {{"class", classes}}));
    }
  }
  // One object is read again and again here, while fresh is made anew for each element, so
  // anything left over from an earlier element shows as a difference.
  css::ElementKeys kept;
  auto same = [](const std::vector<css::HashedName>& a, const std::vector<css::HashedName>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].text != b[i].text || a[i].hash != b[i].hash) return false;
    return true;
  };
  // The second pass meets each tag and class text again after all the others have been read,
  // whether or not it is still kept.
  for (int pass = 0; pass < 2; ++pass) {
    for (dom::NodeId e : elements) {
      css::ElementKeys fresh;
      fresh.read(t.doc, e, t.doc.tag(e));
      kept.read(t.doc, e, t.doc.tag(e));
      ASSERT_EQ(kept.lower_tag, fresh.lower_tag) << e;
      EXPECT_TRUE(same(kept.tag_and_id, fresh.tag_and_id)) << e;
      EXPECT_TRUE(same(kept.classes, fresh.classes)) << e;
      EXPECT_EQ(kept.hashes, fresh.hashes) << e;
      const std::string_view text = t.doc.get_attribute_exact(e, "class").value_or("");
      // Equal text is not enough: each word must point into this element's own attribute, not into
      // that of an earlier element with the same list.
      for (const css::HashedName& word : kept.classes)
        EXPECT_TRUE(word.text.data() >= text.data() && word.text.data() + word.text.size() <= text.data() + text.size()) << e;
    }
  }
}

}  // namespace
