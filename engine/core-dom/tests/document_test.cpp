/*
 * Exercises the DOM document through its public calls: creation, attributes, namespaces, tree
 * moves, text walks, borrowing and change hooks. Nearly every test builds its own Document, on
 * which node ids count up from 0 in creation order, so many expectations are written as plain ids.
 * Reads with an id out of range mostly answer empty, while changes with one end the process. The
 * change hooks are set by a free function and not on a document, so the test that installs them
 * also clears them.
 */
#include "dom/document.h"

#include <gtest/gtest.h>

#include "dom/text_walk.h"

using dom::Document;
using dom::NodeId;

namespace {

std::vector<NodeId> kids(const Document& d, NodeId id) { return d.children(id); }

TEST(Document, NewHoldsOnlyTheDocumentNode) {
  Document d;
  EXPECT_EQ(d.size(), 1u);
  // The document node takes id 0, so the first node created gets 1. Other tests pass a bare 0
  // where they mean the root.
  EXPECT_EQ(d.root(), 0u);
  EXPECT_EQ(d.node(0).kind(), dom::NodeKind::Document);
  EXPECT_TRUE(d.children(0).empty());
  EXPECT_EQ(js::text_content_of(d, 0), "");
  EXPECT_FALSE(d.quirks_mode());
  EXPECT_FALSE(d.focused());
}

TEST(Document, CreationCaseAndIds) {
  Document d;
  // create_element lower-cases the tag, while create_element_ns keeps it as given: SVG names such
  // as foreignObject are case-sensitive.
  NodeId div = d.create_element("DIV");
  NodeId fo = d.create_element_ns("foreignObject", dom::kSvgNamespace);
  // An absent public id must stay distinct from an empty system id; the checks below expect no
  // value for the first and "" for the second.
  NodeId dt = d.create_doctype("html", std::nullopt, "");
  EXPECT_EQ(div, 1u);
  EXPECT_EQ(fo, 2u);
  EXPECT_EQ(d.tag(div), "div");
  EXPECT_EQ(d.tag(fo), "foreignObject");
  EXPECT_EQ(d.node(fo).element()->ns, dom::kSvgNamespace);
  const dom::DoctypeData& doctype = *d.node(dt).doctype();
  EXPECT_FALSE(doctype.public_id);
  EXPECT_EQ(doctype.system_id, "");
}

TEST(Document, AttributeCaseRules) {
  Document d;
  NodeId e = d.create_element("svg");
  // The plain attribute calls lower-case the name on the way in, so "Title" is stored as "title"
  // and "TITLE" finds it. The _exact calls use the name untouched.
  d.set_attribute(e, "Title", "t");
  EXPECT_EQ(d.get_attribute(e, "TITLE"), "t");
  d.set_attribute_exact(e, "viewBox", "0 0 1 1");
  EXPECT_EQ(d.get_attribute_exact(e, "viewBox"), "0 0 1 1");
  // This looks for "viewbox", which is not in the list; only the exact lookup can reach a
  // mixed-case key.
  EXPECT_FALSE(d.get_attribute(e, "viewBox"));
  d.remove_attribute(e, "viewBox");  // lowercased: a mixed-case key cannot be removed this way
  EXPECT_EQ(d.get_attribute_exact(e, "viewBox"), "0 0 1 1");
  // Attribute reads tolerate an id out of range and answer nothing, unlike set_attribute, which
  // stops the process.
  EXPECT_FALSE(d.get_attribute(e + 100, "title"));
  EXPECT_TRUE(d.attribute_names(e + 100).empty());
}

TEST(Document, AttributeOrder) {
  Document d;
  NodeId e = d.create_element("p");
  d.set_attribute(e, "a", "1");
  d.set_attribute(e, "b", "2");
  d.set_attribute(e, "c", "3");
  // Setting a name that is present replaces its value in place, so "a" stays first.
  d.set_attribute(e, "a", "again");
  EXPECT_EQ(d.attribute_names(e), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(d.get_attribute(e, "a"), "again");
  d.remove_attribute(e, "a");
  d.remove_attribute(e, "missing");
  // Once removed, a name has lost its place: a, b, c becomes b, c and then b, c, a.
  d.set_attribute(e, "a", "back");
  EXPECT_EQ(d.attribute_names(e), (std::vector<std::string>{"b", "c", "a"}));
}

// Exchanging a value hands back the old one and changes nothing for a
// missing name (the caller adds it, after its own checks).
TEST(Document, ExchangingAValueAnswersTheOldOne) {
  Document d;
  NodeId e = d.create_element("p");
  d.set_attribute(e, "title", "a");
  d.set_attribute_exact(e, "viewBox", "0");
  EXPECT_EQ(d.exchange_attribute_value(e, "TITLE", "b"), "a");
  EXPECT_EQ(d.get_attribute(e, "title"), "b");
  EXPECT_FALSE(d.exchange_attribute_value(e, "missing", "x"));
  EXPECT_FALSE(d.exchange_attribute_value(e, "viewBox", "1"));  // lower-cased: not the mixed-case key
  EXPECT_EQ(d.exchange_attribute_value_exact(e, "viewBox", "1"), "0");
  // The refused exchanges above must not have added "missing" or a lower-case "viewbox".
  EXPECT_EQ(d.attribute_names(e), (std::vector<std::string>{"title", "viewBox"}));
  // A text node has no attributes, so the exchange answers nothing instead of stopping.
  EXPECT_FALSE(d.exchange_attribute_value(d.create_text("t"), "title", "x"));
}

// Long lists are indexed: every name found, first-set order kept through
// updates and removals, and a copied element's lookups still right. 65,536
// names stay quick to set (the attribute benchmark shows it is linear).
TEST(Document, ManyAttributesKeepOrderAndLookups) {
  dom::Document d;
  const dom::NodeId e = d.create_element("div");
  const dom::NodeId other = d.create_element("div");
  constexpr size_t kCount = 65536;
  std::vector<std::string> names;
  for (size_t i = 0; i < kCount; ++i) {
    names.push_back("data-a" + std::to_string(i));
    d.set_attribute(e, names.back(), std::to_string(i));
  }
  // A second element with its own list shows that lookups do not leak between elements: "x0" must
  // be missing on e, yet "x11" is found here.
  for (size_t i = 0; i < 12; ++i) d.set_attribute(other, "x" + std::to_string(i), "v");
  EXPECT_EQ(d.attribute_names(e), names);
  // Samples every 97th name, 676 lookups in all, from data-a0 up to data-a65475.
  for (size_t i = 0; i < kCount; i += 97) ASSERT_EQ(d.get_attribute(e, names[i]), std::to_string(i)) << names[i];
  // Names are lower-cased before the lookup in a long list too.
  EXPECT_EQ(d.get_attribute(e, "DATA-A65535"), "65535");
  EXPECT_FALSE(d.get_attribute(e, "data-a65536"));
  EXPECT_FALSE(d.get_attribute(e, "x0"));
  EXPECT_EQ(d.get_attribute(other, "x11"), "v");

  d.set_attribute(e, "data-a5", "changed");  // in place, not moved to the end
  EXPECT_EQ(d.attribute_names(e)[5], "data-a5");
  EXPECT_EQ(d.get_attribute(e, "data-a5"), "changed");
  d.remove_attribute(e, "data-a0");
  d.remove_attribute(e, "data-a40000");
  // The higher index goes first. Erasing the front first would shift data-a40000 to index 39999,
  // and this line would then drop the wrong name.
  names.erase(names.begin() + 40000);
  names.erase(names.begin());
  EXPECT_EQ(d.attribute_names(e), names);
  EXPECT_FALSE(d.get_attribute(e, "data-a0"));
  EXPECT_FALSE(d.get_attribute(e, "data-a40000"));
  // With two earlier names gone, data-a40001 now sits at place 39999, so a lookup that kept the
  // old places would miss it or answer another value.
  EXPECT_EQ(d.get_attribute(e, "data-a40001"), "40001");
  EXPECT_EQ(d.get_attribute(e, "data-a65535"), "65535");
  d.set_attribute(e, "data-a0", "back");
  EXPECT_EQ(d.attribute_names(e).back(), "data-a0");

  // Removing down past the index's threshold and back up again.
  const dom::NodeId shrinking = d.create_element("p");
  for (int i = 0; i < 10; ++i) d.set_attribute(shrinking, "n" + std::to_string(i), std::to_string(i));
  for (int i = 0; i < 9; ++i) d.remove_attribute(shrinking, "n" + std::to_string(i));
  EXPECT_EQ(d.attribute_names(shrinking), (std::vector<std::string>{"n9"}));
  // Ten new names join the surviving n9, so the list grows to eleven; both the survivor and the
  // last newcomer must be found.
  for (int i = 0; i < 10; ++i) d.set_attribute(shrinking, "m" + std::to_string(i), "m");
  EXPECT_EQ(d.get_attribute(shrinking, "n9"), "9");
  EXPECT_EQ(d.get_attribute(shrinking, "m9"), "m");

  // A copied document answers from its own list, whatever the original does.
  const dom::Document copy = d;
  // The copy was taken before this removal, so it must still answer "1" for data-a1.
  d.remove_attribute(e, "data-a1");
  EXPECT_FALSE(d.get_attribute(e, "data-a1"));
  EXPECT_EQ(copy.get_attribute(e, "data-a1"), "1");
  EXPECT_EQ(copy.get_attribute(e, "data-a65535"), "65535");
}

// Removing from an indexed list in any order keeps every other name
// findable at its place: from the front, from the back and every third one
// of what is left, checked against a plain model after each step. The
// table shrinks on the way down and lookups stay right through it.
TEST(Document, RemovingManyAttributesKeepsTheRestFindable) {
  enum class Order { Front, Back, EveryThird };
  for (Order order : {Order::Front, Order::Back, Order::EveryThird}) {
    dom::Document d;
    const dom::NodeId e = d.create_element("div");
    constexpr size_t kCount = 3000;
    std::vector<std::string> model;
    for (size_t i = 0; i < kCount; ++i) {
      // 7919 shares no factor with 3000, so each number from 0 to 2999 turns up exactly once but
      // out of order: n0, n1919, n838 and so on. A repeated name would update in place and leave
      // the model longer than the list.
      model.push_back("n" + std::to_string(i * 7919 % kCount));
      d.set_attribute(e, model.back(), model.back());
    }
    size_t step = 0;
    while (!model.empty()) {
      // EveryThird removes at places 0, 3, 6 and so on of what is left, wrapping round by the
      // current size. The size is never zero here, as the loop ends on an empty model.
      size_t at = order == Order::Front ? 0 : order == Order::Back ? model.size() - 1 : (step * 3) % model.size();
      d.remove_attribute(e, model[at]);
      // The name is read from the model, so the model entry may be erased only after this check.
      ASSERT_FALSE(d.get_attribute(e, model[at])) << model[at];
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      ++step;
      // The full comparison looks up every name left, so it runs on each 97th removal and whenever
      // fewer than 12 names remain. That the removed name is gone is checked every time.
      if (step % 97 == 0 || model.size() < 12) {
        ASSERT_EQ(d.attribute_names(e), model) << "after " << step << " removals";
        for (const std::string& name : model) ASSERT_EQ(d.get_attribute(e, name), name) << name;
      }
    }
    EXPECT_TRUE(d.attribute_names(e).empty());
    // A list emptied by removals must still take and find new names.
    d.set_attribute(e, "again", "1");
    EXPECT_EQ(d.get_attribute(e, "again"), "1");
  }
}

TEST(Document, AttributesOnNonElementsDoNothing) {
  Document d;
  NodeId t = d.create_text("x");
  // The id is valid but names a text node, so the call is ignored; only an id out of range stops
  // the process.
  d.set_attribute(t, "id", "v");
  EXPECT_FALSE(d.get_attribute(t, "id"));
  EXPECT_TRUE(d.attribute_names(t).empty());
}

// Tree moves as a table: each row builds p with children a, b, c, then applies one change.
TEST(Document, TreeMoves) {
  struct Row {
    const char* name;
    // A plain function pointer, so the lambdas below capture nothing and get every node as an
    // argument. q starts as a parentless element with no children.
    void (*change)(Document&, NodeId p, NodeId a, NodeId b, NodeId c, NodeId q);
    // Offsets work because a, b and c get consecutive ids. With a = 2, the row {1, 2, 0} means the
    // ids 3, 4, 2, that is b, c, a.
    std::vector<int> p_kids;  // as offsets from a (0 = a, 1 = b, 2 = c)
    std::vector<int> q_kids;
  } rows[] = {
      {"append to own parent moves to end",
       [](Document& d, NodeId p, NodeId a, NodeId, NodeId, NodeId) { (void)d.append_child(p, a); },
       {1, 2, 0}, {}},
      {"append to another parent moves it",
       [](Document& d, NodeId, NodeId a, NodeId, NodeId, NodeId q) { (void)d.append_child(q, a); },
       {1, 2}, {0}},
      {"insert before a sibling",
       [](Document& d, NodeId p, NodeId a, NodeId b, NodeId c, NodeId) { (void)d.insert_before(p, c, a); },
       {2, 0, 1}, {}},
      {"insert before a non-child appends",
       [](Document& d, NodeId p, NodeId a, NodeId, NodeId, NodeId q) { (void)d.insert_before(p, a, q); },
       {1, 2, 0}, {}},
      {"insert before itself appends",
       [](Document& d, NodeId p, NodeId, NodeId b, NodeId, NodeId) { (void)d.insert_before(p, b, b); },
       {0, 2, 1}, {}},
      {"detach middle child",
       [](Document& d, NodeId, NodeId, NodeId b, NodeId, NodeId) { d.detach(b); }, {0, 2}, {}},
      {"detach parentless node changes nothing",
       [](Document& d, NodeId, NodeId, NodeId, NodeId, NodeId q) { d.detach(q); }, {0, 1, 2}, {}},
      {"cut after the first child, then append back in order",
       [](Document& d, NodeId p, NodeId a, NodeId, NodeId, NodeId q) {
         // The cut nodes come back in their old child order, so appending them one by one keeps b
         // before c under q.
         for (NodeId k : d.detach_children_after(p, a)) (void)d.append_child(q, k);
       },
       {0}, {1, 2}},
      {"cut after the last child takes nothing",
       [](Document& d, NodeId p, NodeId, NodeId, NodeId c, NodeId) { (void)d.detach_children_after(p, c); },
       {0, 1, 2}, {}},
      {"cut after a node that is no child takes nothing",
       [](Document& d, NodeId p, NodeId, NodeId, NodeId, NodeId q) { (void)d.detach_children_after(p, q); },
       {0, 1, 2}, {}},
  };
  for (const Row& r : rows) {
    Document d;
    NodeId p = d.create_element("p");
    // Must stay in this order with nothing created in between, since the expected lists are
    // offsets from a. The ids here are p 1, a 2, b 3, c 4 and q 5.
    NodeId a = d.create_element("a"), b = d.create_element("b"), c = d.create_element("c");
    NodeId q = d.create_element("q");
    for (NodeId k : {a, b, c}) ASSERT_TRUE(d.append_child(p, k));
    r.change(d, p, a, b, c, q);
    std::vector<NodeId> want_p, want_q;
    for (int o : r.p_kids) want_p.push_back(a + o);
    for (int o : r.q_kids) want_q.push_back(a + o);
    EXPECT_EQ(kids(d, p), want_p) << r.name;
    EXPECT_EQ(kids(d, q), want_q) << r.name;
    // Child lists and parent links must agree after a move, so each expected child is also asked
    // for its parent.
    for (NodeId k : want_p) EXPECT_EQ(d.parent(k), p) << r.name;
    for (NodeId k : want_q) EXPECT_EQ(d.parent(k), q) << r.name;
  }
}

TEST(Document, RefusesMovesThatWouldMakeACycle) {
  Document d;
  NodeId outer = d.create_element("div");
  NodeId inner = d.create_element("span");
  NodeId leaf = d.create_text("x");
  ASSERT_TRUE(d.append_child(0, outer));
  ASSERT_TRUE(d.append_child(outer, inner));
  ASSERT_TRUE(d.append_child(inner, leaf));
  // The tree is now document, outer, inner, leaf, with a shadow root hosted by inner and in_shadow
  // beneath that root.
  NodeId shadow = d.attach_shadow(inner);
  NodeId in_shadow = d.create_element("b");
  ASSERT_TRUE(d.append_child(shadow, in_shadow));

  EXPECT_FALSE(d.append_child(outer, outer));
  EXPECT_FALSE(d.append_child(inner, outer));
  // The reference child is a real child of inner, so the refusal comes from the cycle alone.
  EXPECT_FALSE(d.insert_before(inner, outer, leaf));
  // The walk up passes from the shadow root to its host.
  EXPECT_FALSE(d.append_child(in_shadow, outer));
  EXPECT_FALSE(d.append_child(in_shadow, inner));
  // Neither the document node nor a shadow root can become a child.
  EXPECT_FALSE(d.append_child(outer, 0));
  EXPECT_FALSE(d.append_child(outer, shadow));
  // Nothing moved.
  EXPECT_EQ(d.parent(outer), 0u);
  // Checked after all the refusals: a refused move must leave the node where it was and not detach
  // it first.
  EXPECT_EQ(kids(d, outer), std::vector<NodeId>{inner});
  EXPECT_EQ(kids(d, inner), std::vector<NodeId>{leaf});
  EXPECT_EQ(d.shadow_root_of(inner), shadow);
  EXPECT_EQ(d.append_child(inner, outer).error(), "a node cannot be inserted into its own descendant");
  // A sibling subtree may still move under another.
  NodeId other = d.create_element("p");
  ASSERT_TRUE(d.append_child(0, other));
  // Allowed because other is not above in_shadow; the walk up from in_shadow meets the shadow
  // root, inner, outer and the document. The move also takes other out of the document's children.
  EXPECT_TRUE(d.append_child(in_shadow, other));
}

TEST(Document, DetachKeepsShadowRootOnItsHost) {
  Document d;
  NodeId host = d.create_element("div");
  NodeId shadow = d.attach_shadow(host);
  // A shadow root's parent link names its host, although the root is not in the host's child list.
  // Detaching it is therefore a no-op that keeps the link.
  d.detach(shadow);
  EXPECT_EQ(d.parent(shadow), host);
  EXPECT_TRUE(d.is_shadow_root(shadow));
}

TEST(Document, DescendantsAndTextWalk) {
  Document d;
  NodeId p = d.create_element("p");
  NodeId a = d.create_text("a");
  NodeId comment = d.create_comment("no");
  NodeId b = d.create_text("b");
  NodeId span = d.create_element("span");
  NodeId c = d.create_text("c");
  for (NodeId k : {a, comment, b, span}) ASSERT_TRUE(d.append_child(p, k));
  ASSERT_TRUE(d.append_child(span, c));
  NodeId shadow = d.attach_shadow(span);
  ASSERT_TRUE(d.append_child(shadow, d.create_text("hidden")));

  // collect_text adds to the string it is given, so the leading ">" must survive. The comment's
  // "no" and the shadow tree's "hidden" are left out.
  std::string out = ">";
  js::collect_text(d, p, out);
  EXPECT_EQ(out, ">abc");
  EXPECT_EQ(js::text_content_of(d, c), "c");
  EXPECT_EQ(js::text_content_of(d, 999), "");

  std::vector<NodeId> order;
  d.descendants(p, order);
  // The walk lists the start node first and then goes depth first in child order: span comes
  // before its own child c, and the shadow tree is not entered.
  EXPECT_EQ(order, (std::vector<NodeId>{p, a, comment, b, span, c}));
  order.clear();
  d.descendants(999, order);
  // An id out of range is not checked by the walk; it is listed by itself, with no children.
  EXPECT_EQ(order, std::vector<NodeId>{999});

  // Template contents are a child fragment and do contribute.
  NodeId tmpl = d.create_element("template");
  NodeId contents = d.create_fragment();
  ASSERT_TRUE(d.append_child(tmpl, contents));
  ASSERT_TRUE(d.append_child(contents, d.create_text("t")));
  EXPECT_EQ(js::text_content_of(d, tmpl), "t");
}

TEST(Document, OutOfRangeReadsAsPlaceholder) {
  Document d;
  const dom::Node& n = d.node(12345);
  EXPECT_EQ(n.kind(), dom::NodeKind::Fragment);
  EXPECT_FALSE(n.parent);
  EXPECT_TRUE(n.children.empty());
  EXPECT_EQ(d.tag(12345), "");
}

TEST(DocumentDeathTest, ChangesWithIdsOutOfRangeStop) {
  Document d;
  // EXPECT_DEATH runs the statement in a child process and matches the text against its error
  // output, so d here is unchanged for the next line.
  EXPECT_DEATH((void)d.append_child(0, 77), "node id out of range");
  EXPECT_DEATH(d.set_attribute(77, "a", "b"), "node id out of range");
  // children() is strict although it only reads; it stops where node() and get_attribute() would
  // answer empty.
  EXPECT_DEATH((void)d.children(77), "node id out of range");
}

}  // namespace

#include "dom/shared_document.h"

namespace {

TEST(SharedDocument, BorrowsTheSameDocument) {
  dom::SharedDocument shared = dom::make_shared_document();
  // Copying the handle shares the one document, so a change made through shared shows through
  // wrapper.
  dom::SharedDocument wrapper = shared;
  {
    // The inner block ends this mutable borrow; without it the borrow() calls below would overlap
    // with it.
    auto doc = shared->borrow_mut();
    (void)doc->append_child(doc->root(), doc->create_element("html"));
  }
  EXPECT_EQ(wrapper->borrow()->children(0).size(), 1u);
  // Kept alive on purpose: while this read borrow lasts, a mutable borrow through the other handle
  // must stop the process.
  auto reading = wrapper->borrow();
  EXPECT_DEATH((void)shared->borrow_mut(), "already borrowed");
}

}  // namespace

namespace {

// Namespace bytes: the built-in URIs keep theirs, new ones are interned
// once each until the byte runs out; attributes are found by namespace and
// local name whatever their prefix.
TEST(DocumentNamespaces, InternedUrisAndNamespacedAttributes) {
  dom::Document d;
  EXPECT_EQ(d.intern_namespace("http://www.w3.org/2000/svg"), dom::kSvgNamespace);
  EXPECT_EQ(d.namespace_uri(dom::kNoNamespace), std::nullopt);
  const std::optional<dom::Namespace> a = d.intern_namespace("urn:a");
  ASSERT_TRUE(a);
  EXPECT_EQ(d.intern_namespace("urn:a"), a);
  EXPECT_EQ(d.namespace_uri(*a), "urn:a");
  // find_namespace only looks. If it interned the URI, the count below would come out one short.
  EXPECT_EQ(d.find_namespace("urn:none"), std::nullopt);
  // Starts at 1 to count urn:a. Each success adds one and the first refusal ends the loop, so the
  // final value is the number of bytes open to new URIs.
  size_t interned = 1;
  while (d.intern_namespace("urn:n" + std::to_string(interned))) ++interned;
  EXPECT_EQ(interned, 256u - dom::kFirstInternedNamespace);
  // A full table refuses new URIs but still answers the ones it holds.
  EXPECT_EQ(d.intern_namespace("urn:a"), a);

  const dom::NodeId e = d.create_element_ns("g", dom::kSvgNamespace);
  // A prefixed name is stored as prefix, space, local name. That is why "xlink href" is found
  // below under the XLink namespace and "href".
  d.set_attribute_exact(e, "xlink href", "#x");
  d.set_attribute_ns(e, *a, "p", "x", "1");
  d.set_attribute_ns(e, *a, "q", "x", "2");  // same attribute: the prefix stays
  // The same local name without a namespace is a separate attribute, so "x" is listed beside "p
  // x".
  d.set_attribute_ns(e, dom::kNoNamespace, std::nullopt, "x", "3");
  EXPECT_EQ(d.attribute_names(e), (std::vector<std::string>{"xlink href", "p x", "x"}));
  EXPECT_EQ(d.find_attribute_ns(e, dom::kXlinkNamespace, "href"), "xlink href");
  EXPECT_EQ(d.get_attribute_exact(e, "p x"), "2");
  // The local name matches, but the namespace differs, so nothing is found.
  EXPECT_EQ(d.find_attribute_ns(e, dom::kXmlNamespace, "href"), std::nullopt);
  d.set_element_prefix(e, "svg");
  EXPECT_EQ(d.element_prefix(e), "svg");
  EXPECT_EQ(d.element_prefix(0), std::nullopt);
}

}  // namespace

// The tree-change hooks see each removal before the node leaves and each
// insertion after the node arrived; a move is both.
namespace tree_hooks {
// The hooks are given as free functions without a context argument, so they record here; the test
// clears the list before its first move.
std::vector<std::string> g_seen;
// Reads the parent without checking it, which holds only because the hook runs while the node is
// still linked. Called after the removal, there would be no parent to name.
void before_remove(const dom::Document& d, dom::NodeId n) {
  g_seen.push_back("remove " + std::to_string(n) + " from " + std::to_string(*d.parent(n)));
}
void after_insert(const dom::Document& d, dom::NodeId n) {
  g_seen.push_back("insert " + std::to_string(n) + " into " + std::to_string(*d.parent(n)));
}
}  // namespace tree_hooks

TEST(Document, TreeChangeHooksAndProcessingInstructions) {
  dom::Document d;
  const NodeId a = d.create_element("a"), b = d.create_element("b");
  const NodeId pi = d.create_processing_instruction("xml-stylesheet", "href=x");
  dom::set_tree_change_hooks({tree_hooks::before_remove, tree_hooks::after_insert});
  tree_hooks::g_seen.clear();
  ASSERT_TRUE(d.append_child(d.root(), a));
  ASSERT_TRUE(d.append_child(a, pi));
  // Moves pi from a to the document, so it is reported twice, first as leaving 3 from 1 and then
  // as arriving 3 into 0.
  ASSERT_TRUE(d.insert_before(d.root(), pi, a));
  d.detach(pi);
  ASSERT_TRUE(d.append_child(d.root(), pi));
  // A cut tells each node leaving, the last first.
  EXPECT_EQ(d.detach_children_after(d.root(), a), std::vector<NodeId>{pi});
  EXPECT_FALSE(d.parent(pi).has_value());
  // The hooks would outlive this document and reach later tests. Clearing them first also keeps
  // the append of b out of the expected list.
  dom::set_tree_change_hooks({});
  ASSERT_TRUE(d.append_child(a, b));
  EXPECT_EQ(tree_hooks::g_seen, (std::vector<std::string>{"insert 1 into 0", "insert 3 into 1", "remove 3 from 1",
                                                           "insert 3 into 0", "remove 3 from 0", "insert 3 into 0",
                                                           "remove 3 from 0"}));
  EXPECT_EQ(d.node(pi).kind(), dom::NodeKind::ProcessingInstruction);
  // ASSERT and not EXPECT, as the next line reads through the pointer.
  ASSERT_NE(d.node(pi).text(), nullptr);
  EXPECT_EQ(*d.node(pi).text(), "href=x");
  d.replace_text(pi, "changed");
  EXPECT_EQ(*d.node(pi).text(), "changed");
  // An element has no text of its own, so the call changes nothing.
  d.replace_text(a, "ignored");
  EXPECT_EQ(d.node(a).text(), nullptr);
}
