// The window as an object apart from its document: its identity and the
// names bound to it, what it reads and owns, and where its listeners sit on
// the event path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_console.h"

namespace window_object_test {

// The title 't' and the paragraph with id p are relied on by name in the tests below, so changing
// either breaks their expected texts.
constexpr std::string_view kPage = "<!doctype html><title>t</title><body><p id=p>x</p></body>";

struct Case {
  const char* expression;
  const char* expected;
};

// Checks all the expressions on one page after the prelude has run. They are evaluated in order
// and share state: a property deleted by one case is gone for those after it, so the cases of a
// table cannot be freely reordered or dropped.
void expect_each(std::string_view page, const std::string& prelude, const std::vector<Case>& cases) {
  std::vector<std::string> expressions;
  for (const Case& c : cases) expressions.emplace_back(c.expression);
  const std::vector<std::string> lines = js_test::expression_lines(page, prelude, expressions);
  // One line per expression is the precondition for pairing by index. The assertion leaves this
  // function on a mismatch, which keeps the loop from reading past the end of lines.
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i], cases[i].expected) << cases[i].expression;
}

TEST(WindowObject, IsItsOwnObjectAndTheNamesOfTheRealmBindToIt) {
  // The prelude stores the top-level this under a name, so that the identity case can compare it
  // with the window along with self, globalThis and frames.
  expect_each(kPage, "var top_this = this;\n",
              {{"window === document", "false"},
               {"self === window && globalThis === window && frames === window && top_this === window", "true"},
               {"window.window === window && window.self === window && window.globalThis === window", "true"},
               {"window.document === document && document.defaultView === window", "true"},
               {"top === window && parent === window", "true"},
               {"Object.prototype.toString.call(window)", "[object Window]"},
               {"window instanceof Window && window instanceof EventTarget", "true"},
               {"window instanceof Node || document instanceof Window", "false"},
               {"document instanceof Document", "true"},
               // A document script made has no window.
               {"document.implementation.createHTMLDocument('').defaultView", "null"}});
}

TEST(WindowObject, ReadsNoDocumentMembersAndTheDocumentNoGlobals) {
  // The prelude's var is a global, so it is read through window and self but must not show on
  // document. The reverse also holds: title is found on document, while 'title' in window is false
  // as long as script has not set it.
  expect_each(kPage, "var answer = 42;\n",
              {{"typeof window.nodeType + ' ' + typeof window.body + ' ' + typeof window.createElement", "undefined undefined undefined"},
               {"'appendChild' in window || 'title' in window", "false"},
               {"window.answer + ' ' + self.answer", "42 42"},
               {"typeof document.answer + ' ' + ('answer' in document)", "undefined false"},
               {"typeof document.setTimeout + ' ' + typeof window.setTimeout", "undefined function"},
               {"typeof document.window + ' ' + typeof document.self", "undefined undefined"},
               {"document.title + ' ' + window.document.title", "t t"},
               {"typeof window.addEventListener + ' ' + typeof window.innerWidth", "function number"}});
}

TEST(WindowObject, KeepsWhatScriptSetOnItApartFromTheDocument) {
  // All three assignments use the dotted form on purpose: one name per object, and then title,
  // which exists on document already. Setting window.title must neither reach the document's
  // setter nor change the page title, so the last case expects 't w'.
  expect_each(kPage, "window.fromWindow = 1; document.fromDocument = 2; window.title = 'w';\n",
              {{"fromWindow + ' ' + window.fromWindow + ' ' + window.hasOwnProperty('fromWindow')", "1 1 true"},
               {"typeof document.fromWindow", "undefined"},
               {"typeof fromDocument + ' ' + typeof window.fromDocument + ' ' + document.fromDocument",
                "undefined undefined 2"},
               // A window's title is its own property, not the document's.
               {"document.title + ' ' + window.title", "t w"}});
}

TEST(WindowObject, DeleteAndListingsReachWhatScriptSetOnIt) {
  // mine() keeps one-letter names only, which filters out the built-ins and mine itself. The cases
  // build on each other: the keys go from a,b,c to b,c after the first delete, to b,c,a when a is
  // set to 4, and to c,a once b is deleted. Deleting a name that does not exist answers true and
  // changes nothing.
  expect_each(kPage, "window.a = 1; window.b = 2; c = 3;\nfunction mine(keys) { return keys.filter(function (k) { return k.length === 1; }).join(); }\n",
              // An assignment to an unbound name makes a property of the window too.
              {{"mine(Object.keys(window))", "a,b,c"},
               {"delete window.a", "true"},
               {"typeof window.a + ' ' + typeof a + ' ' + window.hasOwnProperty('a') + ' ' + ('a' in window)",
                "undefined undefined false false"},
               {"mine(Object.keys(window)) + ' ' + mine(Object.getOwnPropertyNames(window))", "b,c b,c"},
               // A name set again comes after the others.
               {"(window.a = 4, mine(Object.keys(window)))", "b,c,a"},
               {"delete window.never", "true"},
               {"(delete self.b, mine(Object.keys(globalThis)))", "c,a"},
               {"JSON.stringify(Object.entries(window).filter(function (e) { return e[0].length === 1; }))",
                "[[\"c\",3],[\"a\",4]]"}});
}

// ECMA-262 §9.1.1.4: var and function declarations of page script are
// enumerable properties of the window that `delete` refuses (strict code
// hears a TypeError); names an assignment bound and the realm's built-ins
// can be deleted; a top-level let or const binds no property. The key
// lists hold the window's own members, the realm's built-ins only among
// all names, and script's names in the order they were made.
TEST(WindowObject, ScriptGlobalsAreItsPropertiesAsDeclaredOrAssigned) {
  // shape() writes a property's attributes as three letters, W for writable, E for enumerable and
  // C for configurable, with a dash for each one that is off and 'none' if there is no own
  // property. For example, var v gives WE- because delete must refuse it, and the assigned name
  // made gives WEC. mine() narrows a key list to the six names declared here.
  const std::string prelude =
      "var v = 1; let l = 2; const k = 3; function f() {} made = 4; window.own = 5;\n"
      "function shape(n) { var d = Object.getOwnPropertyDescriptor(window, n);"
      " return d ? (d.writable ? 'W' : '-') + (d.enumerable ? 'E' : '-') + (d.configurable ? 'C' : '-') : 'none'; }\n"
      "function mine(keys) { return keys.filter(function (k) { return ['v', 'l', 'k', 'f', 'made', 'own'].indexOf(k) >= 0; }).join(); }\n";
  // In the case on Object, JSON and HTMLElement, false is the good answer: the name is absent from
  // Object.keys and present among the own property names. In the case on l and k, the left side is
  // already text, so l + k adds the digits 2 and 3 as '23' and not as 5. Sloppy code gets false
  // from a refused delete and the binding keeps its value, while the strict function gets the
  // TypeError.
  expect_each(kPage, prelude,
              {{"['v', 'f', 'made', 'own', 'l', 'k', 'Object', 'setTimeout', 'NaN'].map(shape).join()",
                "WE-,WE-,WEC,WEC,none,none,W-C,WEC,---"},
               {"mine(Object.keys(window)) + ' ' + mine(Object.getOwnPropertyNames(window))",
                "v,f,made,own v,f,made,own"},
               {"['Object', 'JSON', 'HTMLElement'].map(function (n) { return Object.keys(window).indexOf(n) >= 0 ||"
                " Object.getOwnPropertyNames(window).indexOf(n) < 0; }).join()",
                "false,false,false"},
               {"['document', 'setTimeout', 'onload'].map(function (n) { return Object.keys(window).indexOf(n) >= 0; }).join()",
                "true,true,true"},
               {"typeof window.l + ' ' + ('k' in window) + ' ' + window.hasOwnProperty('l') + ' ' + l + k",
                "undefined false false 23"},
               {"delete window.v + ' ' + delete window.f + ' ' + v + ' ' + typeof f", "false false 1 function"},
               {"(function () { 'use strict'; try { delete window.v; return 'kept'; } catch (e) { return e.name + ': ' + e.message; } })()",
                "TypeError: Cannot delete property 'v' of #<Window>"},
               {"delete window.made + ' ' + typeof made + ' ' + delete window.escape + ' ' + typeof escape", "true undefined true undefined"},
               {"delete window.NaN + ' ' + delete window.document + ' ' + typeof window.document", "false false object"}});
}

// `delete name` asks the scope that binds the name, as `delete window.name`
// asks the window for a global.
TEST(WindowObject, DeleteOfABareNameAnswersAsTheBindingThatHoldsIt) {
  const std::string prelude =
      "var v = 1; let l = 2; const k = 3; function f() {} made = 4; window.own = 5;\n"
      "function local(p) { var q = 1; return [delete p, delete q, delete arguments, typeof q].join(); }\n"
      "var scope = {a: 1};\n";
  // A bare-name delete is a syntax error in strict code, so these cases need sloppy evaluation. An
  // unbound name answers true. Parameters, local variables and arguments answer false and stay.
  // Inside with, the name belongs to the scope object, so the delete removes its property a. In
  // the last case the function's own v is the one asked, and the global v is untouched.
  expect_each(kPage, prelude,
              {{"[delete v, delete f, delete l, delete k, typeof v + typeof f + typeof l + typeof k].join()",
                "false,false,false,false,numberfunctionnumbernumber"},
               {"[delete made, typeof made, delete own, typeof own].join()", "true,undefined,true,undefined"},
               {"[delete nothing_bound, delete NaN, delete undefined, delete document, typeof document].join()",
                "true,false,false,false,object"},
               {"[delete escape, typeof escape].join()", "true,undefined"},
               {"local(1)", "false,false,false,number"},
               {"(function () { with (scope) { return [delete a, 'a' in scope].join(); } })()", "true,false"},
               {"(function () { var v = 1; return [delete v, typeof v, typeof window.v].join(); })()",
                "false,number,number"}});
}

// HTML §8.1.8.2: the window and the document each have their own handler
// slots; body and frameset carry the window's.
TEST(WindowObject, ItsHandlerPropertiesAreApartFromTheDocuments) {
  // Script runs in one page and prints six lines, checked one by one below. Both handlers record
  // whether currentTarget is the object they were set on; the window's also checks this.
  const std::vector<std::string> lines = js_test::page_console_lines(kPage, R"(
    var order = [];
    var w = function (e) { order.push('w:' + (e.currentTarget === window) + ':' + (this === window)); };
    var d = function (e) { order.push('d:' + (e.currentTarget === document)); };
    window.onclick = w;
    document.onclick = d;
    console.log((window.onclick === w) + ' ' + (document.onclick === d) + ' ' + (onclick === w));
    document.getElementById('p').click();
    console.log(order.join(' '));
    order = [];
    document.onclick = null;
    window.dispatchEvent(new Event('click'));
    document.dispatchEvent(new Event('click', {bubbles: true}));
    console.log(order.join(' ') + ' ' + (window.onclick === w) + ' ' + document.onclick);
    // Each has the other's own handlers missing.
    console.log(typeof document.onhashchange + ' ' + window.onhashchange + ' ' + typeof window.onreadystatechange + ' ' +
                document.onreadystatechange);
    var h = function () {};
    document.body.onhashchange = h;
    document.body.onscroll = h;
    console.log((window.onhashchange === h) + ' ' + (window.onscroll === h) + ' ' + document.onscroll);
    onkeydown = h;
    console.log((window.onkeydown === h) + ' ' + document.onkeydown);
  )");
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "true true true");
  // The click bubbles from the paragraph, so the document's handler runs before the window's.
  EXPECT_EQ(lines[1], "d:true w:true:true");
  // With the document's handler set to null, the window's runs twice: once for the event sent to
  // the window itself, and once for the one that bubbles up from the document. Clearing one slot
  // leaves the other filled.
  EXPECT_EQ(lines[2], "w:true:true w:true:true true null");
  // Here undefined means that the object has no such handler property, while null means that the
  // slot exists and is empty. So onhashchange belongs to the window alone and onreadystatechange
  // to the document alone.
  EXPECT_EQ(lines[3], "undefined null undefined null");
  // Handlers set on body land in the window's slots. onscroll shows that this does not spill over
  // to the document, which has a slot of the same name that stays null.
  EXPECT_EQ(lines[4], "true true null");
  // Assigning the bare name onkeydown fills the window's handler slot, since the name resolves to
  // the window's property.
  EXPECT_EQ(lines[5], "true null");
}

TEST(WindowObject, ItsListenersRunAfterTheDocumentsWithItAsCurrentTarget) {
  // Each entry reads as listener label, current target and eventPhase, where 1 is capturing, 2 is
  // at the target and 3 is bubbling. The order array is emptied before each dispatch whose entries
  // are printed, so a line holds one event only.
  const std::vector<std::string> lines = js_test::page_console_lines(kPage, R"(
    var order = [];
    function note(where) { return function (e) {
      order.push(where + ':' + (e.currentTarget === window ? 'window' : e.currentTarget === document ? 'document' : e.currentTarget.nodeName) + ':' + e.eventPhase);
    }; }
    window.addEventListener('x', note('wc'), true);
    document.addEventListener('x', note('dc'), true);
    window.addEventListener('x', note('wb'));
    document.addEventListener('x', note('db'));
    var p = document.getElementById('p');
    p.addEventListener('x', note('p'));
    p.dispatchEvent(new Event('x', {bubbles: true}));
    console.log(order.join(' '));
    order = [];
    p.dispatchEvent(new Event('x'));
    console.log(order.join(' '));
    order = [];
    window.dispatchEvent(new Event('x', {bubbles: true}));
    console.log(order.join(' '));
    var seen;
    window.addEventListener('y', function (e) { seen = (e.target === window) + ' ' + (e.currentTarget === window); });
    window.dispatchEvent(new Event('y'));
    console.log(seen);
    // Removing through the window removes the window's registration only.
    var f = note('f');
    window.addEventListener('z', f);
    document.addEventListener('z', f);
    order = [];
    window.removeEventListener('z', f);
    document.dispatchEvent(new Event('z', {bubbles: true}));
    console.log(order.join(' '));
  )");
  ASSERT_EQ(lines.size(), 5u);
  // The window is the outermost stop on the path: first on the way down, last on the way up.
  EXPECT_EQ(lines[0], "wc:window:1 dc:document:1 p:P:2 db:document:3 wb:window:3");
  // Without bubbling the capturing listeners still run, but those of the document and window for
  // the bubbling phase do not.
  EXPECT_EQ(lines[1], "wc:window:1 dc:document:1 p:P:2");
  // With the window as the target, the path holds only the window, so the document's listeners
  // stay silent even for a bubbling event. Both of the window's listeners report phase 2, the
  // capturing one first.
  EXPECT_EQ(lines[2], "wc:window:2 wb:window:2");
  EXPECT_EQ(lines[3], "true true");
  // The same function was registered on both objects. If the two shared one listener list,
  // removing it through the window would leave nothing to run here; if the removal had failed, the
  // bubbling event would add a second entry for the window.
  EXPECT_EQ(lines[4], "f:document:2");
}

TEST(WindowObject, HearsTheLoadEventWithTheDocumentAsTarget) {
  const std::vector<std::string> lines = js_test::page_console_lines(kPage, R"(
    window.addEventListener('load', function (e) {
      console.log((e.target === document) + ' ' + (e.currentTarget === window) + ' ' + (this === window));
    });
  )");
  // Exactly one line also shows that the listener ran a single time.
  ASSERT_EQ(lines.size(), 1u);
  // The event is heard on the window although its target is the document, so a handler must not
  // expect target and currentTarget to be the same here.
  EXPECT_EQ(lines[0], "true true true");
}

// The object models the realm builds in script (WebAssembly's, the streams,
// IndexedDB's) wait until script first reaches for them; however it does,
// the globals and the window's listings read as if they had run at the start.
TEST(WindowObject, WhatItsPreludesMakeIsThereHoweverScriptFirstReachesIt) {
  // The report prints two lines: all own names and the enumerable keys of the window, then the
  // types of some names the preludes make. Since the lists are joined in order, comparing them
  // checks the position of each name as well as its presence.
  const std::string report =
      "console.log(Object.getOwnPropertyNames(window).join() + ' | ' + Object.keys(window).join());\n"
      "console.log([typeof WebAssembly, typeof TransformStream, typeof IDBFactory, String(indexedDB)].join());\n";
  // In the baseline run, the report's own key listing is the first thing that can reach for the
  // preludes.
  const std::vector<std::string> baseline = js_test::page_console_lines(kPage, "var mine = 1;\n" + report);
  ASSERT_EQ(baseline.size(), 2u);
  EXPECT_EQ(baseline[1], "object,function,function,[object IDBFactory]");
  // Without this check, every run could lack the same names and the comparisons below would still
  // pass.
  for (const char* name : {"WebAssembly", "TextDecoderStream", "IDBCursorWithValue", "indexedDB", "mine"})
    EXPECT_NE(baseline[0].find(name), std::string::npos) << name;
  // Each entry comes at the preludes by a different route: typeof of a bare name, a property read,
  // in, hasOwnProperty, a descriptor, a key listing, a delete, the this of a plain function,
  // for-in, and a method call. A new way for script to look at the window's properties belongs in
  // this list.
  const char* first_reaches[] = {
      "typeof indexedDB",
      "typeof IDBKeyRange",
      "window.WebAssembly",
      "'TransformStream' in self",
      "self.hasOwnProperty('IDBIndex')",
      "Object.getOwnPropertyDescriptor(window, 'IDBRequest')",
      "Object.keys(globalThis)",
      "delete window.nothing",
      "(function () { return this; })().document",
      "(function () { for (var k in window) return k; })()",
      "indexedDB.open('db', 1)",
  };
  for (const char* reach : first_reaches) {
    SCOPED_TRACE(reach);
    // Each route gets a page of its own, because a prelude that has run once would hide whether
    // the next route sets it off. void discards the expression's value, so the page prints the
    // report and nothing else.
    EXPECT_EQ(js_test::page_console_lines(kPage, "var mine = 1;\nvoid (" + std::string(reach) + ");\n" + report),
              baseline);
  }
  // A declaration of one of the names takes over from what the prelude made.
  EXPECT_EQ(js_test::first_console_line(kPage, "var IDBFactory = 5; console.log(IDBFactory + ' ' + typeof IDBIndex)"),
            "5 function");
}

TEST(WindowObject, ItsPreludesWaitForScriptAndAFrameStillSeesWhatTheyMake) {
  // A page that never reaches for them leaves them uncompiled.
  base::run_with_stack(base::kEngineThreadStack, [] {
    // The script touches the document only, which must not count as reaching for any of the
    // deferred names.
    const std::vector<js::PageScript> scripts = {{std::nullopt, "document.body.id = 'x';"}};
    std::unique_ptr<js::Vm> vm = js::run_page_scripts(dom::make_shared_document(html::parse_document(kPage)), scripts);
    // All four preludes are still queued. The number has to change when a deferred prelude is
    // added or removed.
    EXPECT_EQ(vm->deferred_preludes.size(), 4u);
    // The globals are searched directly from C++, which does not run the preludes, so the absence
    // of the names shows that they have not been made yet. Asking through script would create
    // them.
    EXPECT_TRUE(vm->globals.find("indexedDB") == vm->globals.end());
    EXPECT_TRUE(vm->globals.find("WebAssembly") == vm->globals.end());
  });
  // A frame's script reads the page's built-ins before the page's script
  // reached for any.
  const std::vector<std::string> lines = js_test::page_console_lines(
      "<!doctype html><body><iframe srcdoc=\"<script>console.log(typeof parent.IDBFactory + ' ' + "
      "typeof WebAssembly + ' ' + typeof indexedDB + ' ' + typeof TransformStream)</script>\"></iframe>",
      "1;");
  ASSERT_EQ(lines.size(), 1u);
  // The first word comes from the page's globals, read by the frame through parent, and the other
  // three from the frame's own. The page's script is just '1;', so it was the frame's access that
  // had to bring IDBFactory into being on the page.
  EXPECT_EQ(lines[0], "function object object function");
}

}  // namespace window_object_test
