/*
 * Checks shadow roots, both attached directly and made from declarative templates, and then focus.
 * Two helpers build the trees under a given parent, and each test or table row starts from a fresh
 * Document. The two subjects meet where a button in a shadow tree depends on its host's hidden
 * attribute.
 */
#include <gtest/gtest.h>

#include "dom/document.h"
#include "dom/text_walk.h"

using dom::Document;
using dom::NodeId;

namespace {

// Creates and links in one step. A refused append only marks the test as failed, and the id is
// still returned.
NodeId add(Document& d, NodeId parent, std::string_view tag) {
  NodeId e = d.create_element(tag);
  EXPECT_TRUE(d.append_child(parent, e));
  return e;
}

// <template shadowrootmode=MODE><fragment>text</fragment></template> under `parent`.
NodeId add_template(Document& d, NodeId parent, std::string_view mode, std::string_view text) {
  NodeId t = add(d, parent, "template");
  d.set_attribute(t, "shadowrootmode", mode);
  NodeId contents = d.create_fragment();
  EXPECT_TRUE(d.append_child(t, contents));
  EXPECT_TRUE(d.append_child(contents, d.create_text(text)));
  return t;
}

TEST(Shadow, AttachLookupsAndOrder) {
  Document d;
  NodeId late = add(d, 0, "div");
  NodeId early_host = d.create_element("div");  // higher id, attached first below
  NodeId child = add(d, late, "span");
  // Ids here are late 1, early_host 2, child 3, s2 4 and s1 5, so attach order and host order
  // differ.
  NodeId s2 = d.attach_shadow(early_host);
  NodeId s1 = d.attach_shadow(late);
  size_t size = d.size();
  // Attaching again answers the existing root and creates no node, hence the unchanged size.
  EXPECT_EQ(d.attach_shadow(late), s1);
  EXPECT_EQ(d.size(), size);
  EXPECT_EQ(d.children(late), std::vector<NodeId>{child});
  EXPECT_TRUE(d.is_shadow_root(s1));
  EXPECT_FALSE(d.is_shadow_root(child));
  EXPECT_FALSE(d.is_shadow_root(999));
  NodeId inside = add(d, s1, "b");
  NodeId deeper = add(d, inside, "i");
  EXPECT_EQ(d.containing_shadow_root(deeper), s1);
  // A shadow root counts as contained in itself, while its host lies outside.
  EXPECT_EQ(d.containing_shadow_root(s1), s1);
  EXPECT_FALSE(d.containing_shadow_root(late));
  EXPECT_FALSE(d.containing_shadow_root(999));
  using P = std::pair<NodeId, NodeId>;
  // Pairs come sorted by host id and not by attach order: (1, 5) before (2, 4).
  EXPECT_EQ(d.shadow_roots(), (std::vector<P>{{late, s1}, {early_host, s2}}));
  // Walks over children never enter the shadow tree.
  std::vector<NodeId> order;
  d.descendants(late, order);
  EXPECT_EQ(order, (std::vector<NodeId>{late, child}));
}

TEST(Shadow, DeclarativeTemplates) {
  struct Row {
    // The mode is matched without regard to case or surrounding white space, so "  OPEN \n"
    // attaches; an empty or unknown mode does not.
    const char* mode;
    bool under_document;
    bool attaches;
  } rows[] = {
      {"  OPEN \n", false, true}, {"closed", false, true}, {"user-agent", false, false},
      {"", false, false},         {"open", true, false},
  };
  for (const Row& r : rows) {
    Document d;
    // A template directly under the document finds no element to host a root, so even "open" stays
    // an ordinary child.
    NodeId host = r.under_document ? 0 : add(d, 0, "div");
    NodeId t = add_template(d, host, r.mode, "x");
    d.attach_declarative_shadow_roots();
    std::optional<NodeId> shadow = d.shadow_root_of(host);
    EXPECT_EQ(shadow.has_value(), r.attaches) << r.mode;
    // A template that attached is removed from its host; the others keep their parent.
    EXPECT_EQ(d.parent(t).has_value(), !r.attaches) << r.mode;
    if (shadow) {
      EXPECT_EQ(js::text_content_of(d, *shadow), "x");
      EXPECT_TRUE(d.children(t).empty());
      EXPECT_TRUE(d.is_shadow_root(*shadow));
    }
  }
}

TEST(Shadow, FirstDeclarativeTemplateWinsAndNestedAttachInsideOut) {
  Document d;
  NodeId host = add(d, 0, "div");
  NodeId first = add_template(d, host, "open", "1");
  NodeId second = add_template(d, host, "open", "2");
  // A host inside the first template's contents with its own declarative root.
  NodeId contents = d.children(first)[0];
  NodeId inner_host = add(d, contents, "p");
  add_template(d, inner_host, "closed", "inner");
  d.attach_declarative_shadow_roots();
  ASSERT_TRUE(d.shadow_root_of(host));
  // The template's own fragment becomes the shadow root, so the id of contents stays valid and its
  // nodes are not copied.
  EXPECT_EQ(*d.shadow_root_of(host), contents);
  // The second template stays as a plain child, because the host already has a root.
  EXPECT_EQ(d.children(host), std::vector<NodeId>{second});
  ASSERT_TRUE(d.shadow_root_of(inner_host));
  EXPECT_EQ(js::text_content_of(d, *d.shadow_root_of(inner_host)), "inner");
  EXPECT_EQ(d.containing_shadow_root(inner_host), contents);
}

TEST(Focus, Focusability) {
  struct Row {
    const char* tag;
    std::vector<std::pair<const char*, const char*>> attrs;
    bool focusable;
  } rows[] = {
      {"a", {}, false},
      {"a", {{"href", "#"}}, true},
      {"a", {{"href", "#"}, {"disabled", ""}}, false},
      {"a", {{"href", "#"}, {"hidden", ""}}, false},
      {"input", {{"type", "HIDDEN"}}, false},
      {"input", {{"type", "text"}}, true},
      {"input", {}, true},
      {"div", {{"tabindex", "-1"}}, true},
      {"div", {{"contenteditable", "FALSE"}}, false},
      {"div", {{"contenteditable", ""}}, true},
      {"div", {}, false},
      {"video", {}, false},
      {"video", {{"controls", ""}}, true},
      {"BUTTON", {}, true},
  };
  for (const Row& r : rows) {
    Document d;
    NodeId e = add(d, 0, r.tag);
    for (auto [k, v] : r.attrs) d.set_attribute(e, k, v);
    // The attribute count in the message helps tell apart rows that share a tag.
    EXPECT_EQ(d.is_focusable(e), r.focusable) << r.tag << " " << r.attrs.size();
  }
  Document d;
  EXPECT_FALSE(d.is_focusable(0));
  EXPECT_FALSE(d.focus(999));
}

TEST(Focus, HiddenAncestorAcrossShadowHost) {
  Document d;
  NodeId host = add(d, 0, "div");
  d.set_attribute(host, "hidden", "");
  // The button's chain upwards runs through the shadow root to the host, so hidden on the host
  // reaches it.
  NodeId button = add(d, d.attach_shadow(host), "button");
  EXPECT_FALSE(d.is_focusable(button));
  d.remove_attribute(host, "hidden");
  EXPECT_TRUE(d.focus(button));
  EXPECT_EQ(d.focused(), button);
  // A refused focus must leave the earlier one in place.
  EXPECT_FALSE(d.focus(host));
  EXPECT_EQ(d.focused(), button);
}

TEST(Focus, AutofocusAndActiveElement) {
  Document d;
  NodeId html = add(d, 0, "html");
  // With an html element but no body there is nothing to fall back on.
  EXPECT_FALSE(d.active_element());
  NodeId body = d.create_element_ns("BODY", dom::kHtmlNamespace);
  ASSERT_TRUE(d.append_child(html, body));
  // The body is only a fallback answer; focused() stays empty until something takes focus.
  EXPECT_EQ(d.active_element(), body);
  EXPECT_FALSE(d.focused());
  NodeId off = add(d, body, "input");
  d.set_attribute(off, "autofocus", "");
  // The first autofocus element cannot take focus, so the search has to go on to the textarea and
  // stop there, before the button.
  d.set_attribute(off, "disabled", "");
  NodeId on = add(d, body, "textarea");
  d.set_attribute(on, "autofocus", "");
  NodeId later = add(d, body, "button");
  d.set_attribute(later, "autofocus", "");
  d.apply_autofocus();
  EXPECT_EQ(d.focused(), on);
  EXPECT_EQ(d.active_element(), on);
  ASSERT_TRUE(d.focus(later));
  d.apply_autofocus();  // keeps an existing focus
  EXPECT_EQ(d.focused(), later);
}

}  // namespace
