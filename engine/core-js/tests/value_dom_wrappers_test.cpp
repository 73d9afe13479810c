// DOM wrapper values: the text form by node, the interface-name table, class
// lists, equality by (node, document) and the document reference they hold.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dom/shared_document.h"
#include "js/dom_wrappers.h"
#include "js/value.h"

namespace value_dom_wrappers_test {

using js::Value;

// Builds one document holding nodes of several kinds and checks the script values that wrap them:
// their text form, the interface name found for a tag, and what makes two wrappers equal. Page
// fills its document in the constructor and keeps the node indexes, which a test pairs with doc to
// make wrappers. The last test also compares document holders and live heap cells before and after
// a block, so its wrappers must die inside that block.
struct Page {
  dom::SharedDocument doc = dom::make_shared_document();
  size_t anchor, bare_anchor, area, div, main, svg_div, text, comment, fragment, instruction, doctype, classy;
  Page() {
    // The mutable borrow is a local, so it ends with the constructor, before a test makes wrappers
    // over the same document.
    auto d = doc->borrow_mut();
    anchor = d->create_element("a");
    d->set_attribute(anchor, "href", "/x");
    // With no href, the expected text is empty, not the bracketed form that a div gives.
    bare_anchor = d->create_element("a");
    area = d->create_element("area");
    d->set_attribute(area, "href", "map.html#r");
    div = d->create_element("div");
    main = d->create_element("main");
    svg_div = d->create_element_ns("DIV", dom::kSvgNamespace);
    text = d->create_text("hi");
    comment = d->create_comment("c");
    fragment = d->create_fragment();
    instruction = d->create_processing_instruction("xml-stylesheet", "href=a.css");
    doctype = d->create_doctype("html", std::nullopt, std::nullopt);
    classy = d->create_element("span");
    d->set_attribute(classy, "class", "  a\tb\n\fc  ");
  }
};

TEST(DomWrappers, TextFormByNode) {
  Page p;
  struct Case {
    size_t node;
    const char* want;
  };
  // Index 0 is the document itself, there without Page creating it. An element whose tag has no
  // interface name, such as main, reads as plain HTMLElement.
  const Case cases[] = {
      {p.anchor, "/x"},
      {p.bare_anchor, ""},
      {p.area, "map.html#r"},
      {p.div, "[object HTMLDivElement]"},
      {p.main, "[object HTMLElement]"},
      {p.svg_div, "[object HTMLElement]"},  // tags compare byte for byte
      {p.text, "[object Text]"},
      {p.comment, "[object Comment]"},
      {p.fragment, "[object DocumentFragment]"},
      {p.instruction, "[object ProcessingInstruction]"},
      {p.doctype, "[object DocumentType]"},
      {0, "[object HTMLDocument]"},
      {1'000'000, "[object DocumentFragment]"},  // outside the arena: the placeholder
  };
  for (const Case& c : cases) EXPECT_EQ(Value::new_dom_node(p.doc, c.node).to_string(), c.want) << c.node;

  EXPECT_EQ(Value::new_dom_style(p.doc, p.div).to_string(), "[object CSSStyleDeclaration]");
  EXPECT_EQ(Value::new_dom_dataset(p.doc, p.div).to_string(), "[object DOMStringMap]");
  EXPECT_EQ(Value::new_canvas_ctx(p.doc, p.div).to_string(), "[object CanvasRenderingContext2D]");
  EXPECT_EQ(Value::new_dom_class_list(p.doc, p.classy).to_string(), "a b c");
  EXPECT_EQ(Value::new_dom_class_list(p.doc, p.div).to_string(), "");
  // A wrapper inside an array converts like any element.
  EXPECT_EQ(Value::new_array({Value::new_dom_node(p.doc, p.anchor), Value::number(1)}).to_string(), "/x,1");
}

TEST(DomWrappers, InterfaceNames) {
  struct Case {
    const char* tag;
    const char* want;  // null: none
  };
  const Case cases[] = {
      {"a", "HTMLAnchorElement"},       {"h4", "HTMLHeadingElement"},   {"th", "HTMLTableCellElement"},
      {"colgroup", "HTMLTableColElement"}, {"q", "HTMLQuoteElement"},   {"video", "HTMLVideoElement"},
      {"tfoot", "HTMLTableSectionElement"}, {"DIV", nullptr},           {"main", nullptr},
      {"section", nullptr},             {"", nullptr},                  {"divx", nullptr},
  };
  for (const Case& c : cases) {
    auto name = js::html_interface_name(c.tag);
    // The fallback text turns a missing name into an ordinary mismatch, so an empty optional is
    // never dereferenced.
    if (c.want) EXPECT_EQ(name.value_or("(none)"), c.want) << c.tag;
    else EXPECT_FALSE(name.has_value()) << c.tag;
  }
}

TEST(DomWrappers, EqualityListingAndRelease) {
  Page p;
  dom::SharedDocument other = dom::make_shared_document();
  // Both baselines are taken once the two documents exist, so only what the block below creates
  // can change them.
  long holders = p.doc.use_count();
  size_t cells = js::live_heap_cells();
  {
    Value a = Value::new_dom_node(p.doc, p.div), b = Value::new_dom_node(p.doc, p.div);
    // Two wrappers of one node are separate heap cells, so the equality on the next line can't
    // come from cell identity.
    EXPECT_NE(a.cell(), b.cell());
    EXPECT_TRUE(js::strict_equals(a, b));
    EXPECT_FALSE(js::strict_equals(a, Value::new_dom_node(p.doc, p.main)));
    // The same node under another kind of wrapper is not equal.
    EXPECT_FALSE(js::strict_equals(a, Value::new_dom_style(p.doc, p.div)));
    // Both sides use index 0, so only the document tells them apart.
    EXPECT_FALSE(js::strict_equals(Value::new_dom_node(other, 0), Value::new_dom_node(p.doc, 0)));
    Value ctx = Value::new_canvas_ctx(p.doc, p.div);
    EXPECT_TRUE(js::strict_equals(ctx, ctx));
    EXPECT_TRUE(a.to_boolean());
    EXPECT_TRUE(std::isnan(a.to_number()));
    EXPECT_EQ(a.debug_listing(), "Dom(" + std::to_string(p.div) + ")");
    EXPECT_EQ(ctx.kind_label(), "kind=CanvasCtx");
    EXPECT_GT(p.doc.use_count(), holders);
  }
  // The block has ended and its wrappers are gone, so a higher count here would mean one of them
  // kept its document reference.
  EXPECT_EQ(p.doc.use_count(), holders);
  EXPECT_EQ(js::live_heap_cells(), cells);
}

}  // namespace value_dom_wrappers_test
