// The DOM bindings as a page's scripts see them: member reads and their
// precedence, layout on demand through the embedder's callback, the
// bookkeeping of changes and the inserted-script queue, and the node limit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/document_state.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_bindings_test {

dom::SharedDocument parse_page(std::string_view html) {
  return dom::make_shared_document(html::parse_document(html));
}

// Runs the scripts on an engine-sized stack (a thread of its own, with its
// own per-thread records: `before` and `after` run there too); the console
// lines, in order.
std::vector<std::string> run_scripts(const dom::SharedDocument& doc, const std::vector<std::string>& texts,
                                     const std::function<void()>& before = {},
                                     const std::function<void()>& after = {}) {
  std::vector<std::string> lines;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    std::vector<js::PageScript> scripts;
    for (const std::string& t : texts) scripts.push_back({std::nullopt, t});
    if (before) before();
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(doc, scripts);
    js::set_console_sink(nullptr);
    if (after) after();
    vm.reset();
  });
  return lines;
}

std::string first_line(const dom::SharedDocument& doc, const std::string& text,
                       const std::function<void()>& before = {}, const std::function<void()>& after = {}) {
  std::vector<std::string> lines = run_scripts(doc, {text}, before, after);
  return lines.empty() ? std::string("(no line)") : lines.front();
}

TEST(DomBindings, MemberReadsAndTheirPrecedence) {
  struct Case {
    const char* script;
    const char* want;
  };
  const std::vector<Case> cases = {
      {"console.log(document.nodeType, document.nodeName, document.body.nodeName, document.body.tagName)",
       "9 #document BODY BODY"},
      {"console.log(document.body.firstChild.nodeType, document.body.firstChild.nodeName)", "3 #text"},
      {"console.log(document.documentElement.parentNode, document.getElementById('p').parentNode.tagName)",
       "[object HTMLDocument] DIV"},
      {"console.log(document.getElementById('d').children.length, document.getElementById('d').childNodes.length)",
       "2 3"},
      {"console.log(document.getElementById('p').id, document.getElementById('p').className)", "p x y"},
      {"console.log(window === document, self === window, window.document === document, document.body.window)",
       "false true true undefined"},
      {"console.log(document.querySelector('.y, nothing').id, document.querySelector('nothing'), "
       "document.querySelectorAll('div, p').length)",
       "p null 2"},
      {"console.log(document.getElementById('d').outerHTML)", "<div id=\"d\">t<p id=\"p\" class=\"x y\">a &amp; b</p><i></i></div>"},
      // A callable script-set property wins over a built-in member; a
      // non-callable one does not.
      {"const p = document.getElementById('p'); p.appendChild = function () { return 'own' }; p.nodeType = 5;"
       "console.log(p.appendChild(), p.nodeType, p.custom, (p.custom = 3, p.custom))",
       "own 1 undefined 3"},
  };
  for (const Case& c : cases) {
    dom::SharedDocument doc = parse_page("<body> <div id=d>t<p id=p class='x y'>a &amp; b</p><i></i></div>");
    EXPECT_EQ(first_line(doc, c.script), c.want) << c.script;
  }
}

int g_relayouts = 0;
size_t g_box_node = 0;

void counting_relayout() {
  ++g_relayouts;
  // A geometry read while the callback runs does not call it again.
  (void)js::ensure_layout(g_box_node);
  js::set_layout_snapshot({{g_box_node, js::NodeBox{10, 20, 100.0f + static_cast<float>(g_relayouts), 50}}});
}

TEST(DomBindings, GeometryRelayoutsOncePerStalePeriod) {
  dom::SharedDocument doc = parse_page("<div id=b></div>");
  {
    auto d = doc->borrow();
    std::vector<size_t> all;
    d->descendants(d->root(), all);
    for (size_t n : all)
      if (d->get_attribute(n, "id") == "b") g_box_node = n;
  }
  g_relayouts = 0;
  auto install = [] { js::set_layout_callback(counting_relayout); };
  EXPECT_EQ(first_line(doc,
                       "const b = document.getElementById('b');"
                       "const a = [b.offsetWidth, b.offsetWidth, b.offsetLeft, b.offsetTop, b.offsetHeight];"
                       "b.className = 'c'; a.push(b.offsetWidth, b.offsetWidth);"
                       "b.id = 'b'; a.push(b.offsetWidth); console.log(a.join(' '))",
                       install),
            "101 101 10 20 50 102 102 103");
  EXPECT_EQ(g_relayouts, 3);
  // A fresh page run with the callback installed: reading twice without a
  // change lays out once.
  g_relayouts = 0;
  (void)first_line(doc, "const b = document.getElementById('b'); console.log(b.offsetWidth + b.offsetWidth)",
                   install);
  EXPECT_EQ(g_relayouts, 1);
  // Without a callback no layout is attempted and boxes read as zeros.
  g_relayouts = 0;
  EXPECT_EQ(first_line(doc, "console.log(document.getElementById('b').offsetWidth)"), "0");
  EXPECT_EQ(g_relayouts, 0);
}

TEST(DomBindings, ChangesMoveTheCountersAndStaleTheLayout) {
  dom::SharedDocument doc = parse_page("<p id=p>x</p>");
  js::reset_page_bindings();
  const uint64_t before = js::dom_mutation_count();
  (void)js::ensure_layout(0);  // no callback: the flag stays as it is
  js::note_attribute_change(doc, 4, "class");
  EXPECT_EQ(js::dom_mutation_count(), before + 1);
  EXPECT_EQ(js::dom_tree_version(), 1u);
  EXPECT_FALSE(js::layout_fresh());
  auto changes = js::attribute_change_list();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (std::pair<size_t, std::string>{4, "class"}));
  // Insertion steps with two empty lists still count as a change.
  js::run_node_insertion_steps(doc, 0, {}, {});
  EXPECT_EQ(js::dom_mutation_count(), before + 2);
  EXPECT_EQ(js::dom_tree_version(), 2u);
}

// The change list keeps the newest 65,536 changes in order however many
// come: the oldest give way one by one, and a new page starts it empty.
TEST(DomBindings, TheChangeListKeepsTheNewestChangesInOrder) {
  dom::SharedDocument doc = parse_page("<p id=p>x</p>");
  js::reset_page_bindings();
  const size_t total = 65536 + 1000;
  for (size_t i = 0; i < total; ++i) js::note_attribute_change(doc, i % 7, i % 2 ? "data-odd" : "class");
  auto changes = js::attribute_change_list();
  ASSERT_EQ(changes.size(), 65536u);
  const size_t first = total - 65536;
  EXPECT_EQ(changes.front(), (std::pair<size_t, std::string>{first % 7, first % 2 ? "data-odd" : "class"}));
  EXPECT_EQ(changes.back(), (std::pair<size_t, std::string>{(total - 1) % 7, (total - 1) % 2 ? "data-odd" : "class"}));
  for (size_t k = 1; k < changes.size(); ++k)
    if (changes[k].first != (first + k) % 7) {
      ADD_FAILURE() << "change " << k << " out of order";
      break;
    }
  js::reset_page_bindings();
  js::note_attribute_change(doc, 4, "id");
  changes = js::attribute_change_list();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0], (std::pair<size_t, std::string>{4, "id"}));
}

TEST(DomBindings, InsertionStepsQueueRunnableScripts) {
  struct Case {
    const char* type;  // nullptr: no type attribute
    const char* text;
    bool src;
    bool queued;
  };
  const std::vector<Case> cases = {
      {nullptr, "x()", false, true},
      {"", "x()", false, true},
      {"text/plain", "x()", false, false},
      {"Module", "x()", false, true},
      {"application/x-javascript", "x()", false, true},
      {" module", "x()", false, false},
      {"application/ecmascript", "x()", false, false},
      {nullptr, " \n\t\u3000", false, false},
      {nullptr, "", true, true},
  };
  for (const Case& c : cases) {
    dom::SharedDocument doc = parse_page("");
    js::reset_page_bindings();
    size_t script = 0;
    {
      auto d = doc->borrow_mut();
      script = d->create_element("script");
      if (c.type) d->set_attribute(script, "type", c.type);
      if (c.src) d->set_attribute(script, "src", "");
      if (*c.text) (void)d->append_child(script, d->create_text(c.text));
      (void)d->append_child(0, script);
    }
    js::run_node_insertion_steps(doc, 0, {js::Value::new_dom_node(doc, script)}, {});
    EXPECT_EQ(js::pending_inserted_scripts().size(), c.queued ? 1u : 0u) << (c.type ? c.type : "(none)");
    // Added twice before anything runs: queued once.
    js::run_node_insertion_steps(doc, 0, {js::Value::new_dom_node(doc, script)}, {});
    EXPECT_EQ(js::pending_inserted_scripts().size(), c.queued ? 1u : 0u);
  }
  // A script inside an added element is not looked for; one that already
  // ran is never queued again.
  dom::SharedDocument doc = parse_page("");
  js::reset_page_bindings();
  size_t div = 0, inner = 0;
  {
    auto d = doc->borrow_mut();
    div = d->create_element("div");
    inner = d->create_element("script");
    (void)d->append_child(inner, d->create_text("x()"));
    (void)d->append_child(div, inner);
  }
  js::run_node_insertion_steps(doc, 0, {js::Value::new_dom_node(doc, div)}, {});
  EXPECT_TRUE(js::pending_inserted_scripts().empty());
  js::note_started_script(inner);
  js::run_node_insertion_steps(doc, 0, {js::Value::new_dom_node(doc, inner)}, {});
  EXPECT_TRUE(js::pending_inserted_scripts().empty());
}

TEST(DomBindings, AppendedScriptsRunOrWaitInTheQueue) {
  dom::SharedDocument doc = parse_page("<body>");
  std::vector<size_t> pending;
  // An inline script runs (with its promise jobs) before appendChild
  // returns; one with a src stays queued for the event loop; a blank one
  // runs nothing.
  EXPECT_EQ(first_line(doc,
                       "const s = document.createElement('script'); s.textContent = "
                       "'ran = 1; Promise.resolve().then(() => { ran = 2 })';"
                       "document.body.appendChild(s); const before = ran;"
                       "const e = document.createElement('script'); e.id = 'e'; e.src = 'x.js';"
                       "document.body.appendChild(e);"
                       "const blank = document.createElement('script'); blank.textContent = '  ';"
                       "document.body.appendChild(blank); console.log(before, document.body.children.length)",
                       {}, [&] { pending = js::pending_inserted_scripts(); }),
            "2 3");
  ASSERT_EQ(pending.size(), 1u);
  auto d = doc->borrow();
  EXPECT_EQ(d->get_attribute(pending[0], "id"), "e");
}

TEST(DomBindings, TreeMethodsRefuseWhatWouldBreakTheTree) {
  dom::SharedDocument doc = parse_page("<div id=a><p id=b></p></div><i id=c></i>");
  EXPECT_EQ(first_line(doc,
                       "const a = document.getElementById('a'), b = document.getElementById('b');"
                       "const out = [];"
                       "try { b.appendChild(a) } catch (e) { out.push(e.name) }"
                       "try { a.removeChild(document.getElementById('c')) } catch (e) { out.push(e.name, e.message) }"
                       "out.push(a.removeChild(b) === b, b.parentNode, a.children.length);"
                       "b.remove(); document.getElementById('c').remove();"
                       "out.push(document.body.children.length); console.log(out.join('|'))"),
            "HierarchyRequestError|NotFoundError|the node to be removed is not a child of this node|true||0|1");
}

TEST(DomBindings, NodeCreationStopsAtTheDocumentLimit) {
  dom::SharedDocument doc = parse_page("");
  {
    auto d = doc->borrow_mut();
    while (d->size() < js::kMaxDocumentNodes - 1) (void)d->create_text("");
  }
  EXPECT_EQ(first_line(doc,
                       "const out = [document.createElement('b').nodeName];"
                       "for (const make of [() => document.createElement('i'), () => document.createTextNode('t'),"
                       "                    () => { document.body.textContent = 'x' }])"
                       "  try { make() } catch (e) { out.push(e.name + ': ' + e.message) }"
                       "console.log(out.join('|'))"),
            "B|RangeError: too many nodes in the document|RangeError: too many nodes in the document|"
            "RangeError: too many nodes in the document");
  EXPECT_EQ(doc->borrow()->size(), js::kMaxDocumentNodes);
}

// The thread's records are its own: a thread that starts sees the first
// values, whatever another thread's page left in its records.
TEST(DomBindings, EachThreadHasRecordsOfItsOwn) {
  // The page URL, the cookies document.cookie made and the session history.
  auto records = [] {
    const std::vector<std::pair<std::string, std::string>> cookies = js::document_cookies();
    return js::document_url() + " " + std::to_string(cookies.size()) + " " + std::to_string(js::history_length()) +
           "@" + std::to_string(js::history_index());
  };
  std::string first, second, again;
  base::run_with_stack(base::kEngineThreadStack, [&] {
    js::set_document_url("http://127.0.0.1/page");
    js::store_cookie_entry({"a", "1"});
    js::history_reset("http://127.0.0.1/page");
    js::history_push("http://127.0.0.1/page#two", js::Value::null());
    first = records();
    base::run_with_stack(base::kEngineThreadStack, [&] { second = records(); });
    again = records();
  });
  EXPECT_EQ(first, "http://127.0.0.1/page 1 2@1");
  EXPECT_EQ(second, "about:blank 0 0@0");
  EXPECT_EQ(again, first);
}

}  // namespace dom_bindings_test
