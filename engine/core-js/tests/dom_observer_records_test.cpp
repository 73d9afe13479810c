// What page scripts see of document changes and element state: the records
// of MutationObserver, the token list of classList, the content-box sizes
// and round cap of ResizeObserver, getComputedStyle's resolved texts, and
// the select, form and text-control methods that change the tree or a
// control's value.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/thread.h"
#include "fake_layout.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"

namespace dom_observer_records_test {

using fake_layout::boxes_by_id;
using fake_layout::g_boxes;
using fake_layout::g_doc;
using fake_layout::g_relayouts;
using fake_layout::g_growing;

// Every console line of the page run.
std::vector<std::string> run_page(std::string_view html, const std::string& script,
                                  std::vector<std::pair<std::string, js::NodeBox>> boxes = {}) {
  // This local backs both the page run and g_doc, so the pointer stored below is valid just until
  // run_page returns and is set back to null before that.
  dom::SharedDocument doc = dom::make_shared_document(html::parse_document(html));
  g_doc = &doc;
  // The boxes are keyed by element id and have to be in place before the scripts run, since a
  // script may read geometry in its first statement.
  g_boxes = std::move(boxes);
  g_relayouts = 0;
  std::vector<std::string> lines;
  // The body fills lines by reference, so the return at the end relies on run_with_stack having
  // finished the body.
  base::run_with_stack(base::kEngineThreadStack, [&] {
    // The text is copied into a string because a string_view does not own its characters and the
    // tests compare the lines after the page has ended. The uint8_t argument is dropped, so only
    // text is compared.
    js::set_console_sink([&](uint8_t, std::string_view line) { lines.emplace_back(line); });
    js::set_viewport_size(800, 600);
    js::set_layout_callback(boxes_by_id);
    const std::vector<js::PageScript> scripts{{std::nullopt, script}};
    // end_page takes the result of the script run while the sink and the layout callback are still
    // installed, so a line logged while the page ends is still recorded.
    js::end_page(js::run_page_scripts(doc, scripts));
    // Both hooks outlast a page unless they are cleared, and the sink refers to the local lines:
    // left in place, it would write to a dead vector when something else logs.
    js::set_layout_callback(nullptr);
    js::set_console_sink(nullptr);
  });
  g_doc = nullptr;
  // A test turns g_growing on before it calls run_page. Clearing it here limits the mode to one
  // page, so a test that needs it for two pages has to set it twice.
  g_growing = false;
  return lines;
}

std::string first_line(std::string_view html, const std::string& script,
                       std::vector<std::pair<std::string, js::NodeBox>> boxes = {}) {
  // Lines after the first are discarded, so a test that cares about the rest calls run_page
  // itself. With no output the placeholder makes the comparison fail readably, where front() on an
  // empty vector would be undefined.
  std::vector<std::string> lines = run_page(html, script, std::move(boxes));
  return lines.empty() ? std::string("(no line)") : lines.front();
}

// A record as one line: type, target id or name, attribute, old value,
// added and removed counts, sibling names.
const std::string kShow =
    "function who(n){return n===null?'null':(n.id||n.nodeName)}"
    "function show(r){return [r.type,who(r.target),r.attributeName,r.oldValue,r.addedNodes.length,"
    "r.removedNodes.length,who(r.previousSibling),who(r.nextSibling)].join(' ')}"
    "function log(rs){console.log(rs.map(show).join(' | '))}";

// The changes go through reflected properties as well as setAttribute and removeAttribute, and
// each way has to end in the same kind of record. The callbacks run after the script, so one log
// line holds the records of all its changes.
TEST(MutationRecords, AttributeOldValuesSubtreeAndFilters) {
  // p starts with title=t0, so its first title record has an old value, while lang is absent and
  // its first record has null. Array join prints null as nothing, which is why the expected text
  // has two spaces in "lang  0". s is a sibling of a, so an observer on it must stay silent even
  // with subtree.
  const std::string page = "<body><div id=a><p id=p title=t0></p></div><div id=s></div>";
  const std::string set_up = kShow + "const a=document.getElementById('a'), p=document.getElementById('p');";
  // The old value is the attribute's value before each change, null when
  // it was absent, and only for observers that asked for it.
  EXPECT_EQ(first_line(page, set_up +
                                 "new MutationObserver(log).observe(a,{attributes:true,subtree:true,attributeOldValue:true});"
                                 "p.title='t1'; p.setAttribute('title','t2'); p.removeAttribute('title'); p.lang='en'"),
            "attributes p title t0 0 0 null null | attributes p title t1 0 0 null null | "
            "attributes p title t2 0 0 null null | attributes p lang  0 0 null null");
  // Without subtree an ancestor hears nothing; a sibling never does; a
  // filter keeps its names only; attributeOldValue alone implies attributes.
  EXPECT_EQ(first_line(page, set_up +
                                 "new MutationObserver(rs=>console.log('a',rs.length)).observe(a,{attributes:true});"
                                 "new MutationObserver(rs=>console.log('s',rs.length)).observe(document.getElementById('s'),"
                                 "  {attributes:true,subtree:true});"
                                 "new MutationObserver(log).observe(a,{subtree:true,attributeFilter:['lang'],attributeOldValue:true});"
                                 "p.title='x'; p.lang='fr'; p.lang='de'"),
            "attributes p lang  0 0 null null | attributes p lang fr 0 0 null null");
  // An observer with two registrations on the path gets one record.
  EXPECT_EQ(first_line(page, set_up +
                                 "const o=new MutationObserver(log); o.observe(a,{attributes:true,subtree:true});"
                                 "o.observe(p,{attributes:true,attributeOldValue:true}); p.title='x'"),
            "attributes p title t0 0 0 null null");
}

// Records wait in the observer's queue until the script has ended, which is why takeRecords can
// still fetch them in the middle of it. In the first page three changes make one call, "3
// id,title,lang"; a call per change would log a line starting with 1 instead.
TEST(MutationRecords, DeliveryTakeRecordsAndDisconnect) {
  const std::string page = "<body><p id=p></p>";
  // One callback per observer and drain, with every record in order.
  EXPECT_EQ(first_line(page, kShow + "const p=document.getElementById('p');"
                                     "const o=new MutationObserver(rs=>console.log(rs.length, rs.map(r=>r.attributeName).join()));"
                                     "o.observe(p,{attributes:true}); p.id='q'; p.title='t'; p.lang='x'"),
            "3 id,title,lang");
  // takeRecords empties the queue, so the callback is not called for them;
  // disconnect drops what was queued and stops later records.
  EXPECT_EQ(first_line(page, kShow + "const p=document.getElementById('p');"
                                     "const o=new MutationObserver(rs=>console.log('called',rs.length));"
                                     "o.observe(p,{attributes:true}); p.title='a'; const t=o.takeRecords();"
                                     "console.log(t.length, o.takeRecords().length);"
                                     "p.title='b'; o.disconnect(); p.title='c';"
                                     "setTimeout(()=>console.log('end'),0)"),
            "1 0");
  // The full output matters here. The record for 'b' is queued and then dropped by disconnect, 'c'
  // is written while nothing is observed, and 'd' comes after p is observed again. That leaves one
  // call with one record; a record surviving disconnect would make it "called 2".
  std::vector<std::string> lines = run_page(page, "const p=document.getElementById('p');"
                                                  "const o=new MutationObserver(rs=>console.log('called',rs.length));"
                                                  "o.observe(p,{attributes:true}); p.title='b'; o.disconnect(); p.title='c';"
                                                  "o.observe(p,{attributes:true}); p.title='d';"
                                                  "setTimeout(()=>console.log('end'),0)");
  // "end" comes last because observer callbacks are microtasks, which run before the timer.
  // Comparing the whole vector also shows that no second call was made.
  EXPECT_EQ(lines, (std::vector<std::string>{"called 1", "end"}));
}

TEST(MutationRecords, ObserveOptionChecks) {
  // t turns a call into one word, "ok" or the name of the exception, so all the checks fit on one
  // line. The calls share one observer and one target, so an accepted call replaces the earlier
  // registration instead of adding another.
  const std::string set_up =
      "const p=document.getElementById('p'), o=new MutationObserver(()=>{});"
      "function t(opts){try{o.observe(p,opts);return 'ok'}catch(e){return e.name}}";
  // The words follow the calls in order. The first two name no kind of change, and subtree alone
  // is not one. The next three set a kind to false yet ask for its old value or filter, which is a
  // contradiction. When the kind is left out instead, the filter, even an empty one, or the
  // old-value option implies it, so these pass, as childList does. The last two refuse a target
  // that is not a node and a callback that is not a function.
  EXPECT_EQ(first_line("<body><p id=p></p>",
                       set_up + "console.log(t({}), t({subtree:true}), t({attributes:false,attributeOldValue:true}),"
                                " t({attributes:false,attributeFilter:[]}), t({characterData:false,characterDataOldValue:true}),"
                                " t({attributeFilter:[]}), t({characterDataOldValue:true}), t({childList:true}),"
                                " (()=>{try{o.observe({}, {childList:true});return 'ok'}catch(e){return e.name}})(),"
                                " (()=>{try{new MutationObserver(1);return 'ok'}catch(e){return e.name}})())"),
            "TypeError TypeError TypeError TypeError TypeError ok ok ok TypeError TypeError");
}

// The second page replaces both children of d at once: one record with two added and two removed
// nodes, and null siblings because nothing else is left in d.
TEST(MutationRecords, CharacterDataAndChildList) {
  // i stands before the text node, so a node inserted between them has a sibling on both sides to
  // report.
  const std::string page = "<body><div id=d><i id=i></i>text</div>";
  // Traced: the text goes from "text" to "next" to "next!", and each record carries the value
  // before its change. b is inserted between i and the text. splitText(2) then cuts "next!" into
  // "ne" and "xt!": the new node is reported first, with the old text node before it and null
  // after it, and then the shortening of the old node, with "next!" as old value.
  EXPECT_EQ(first_line(page, kShow + "const d=document.getElementById('d'), t=d.lastChild;"
                                     "new MutationObserver(log).observe(d,{characterData:true,characterDataOldValue:true,"
                                     "  childList:true,subtree:true});"
                                     "t.data='next'; t.appendData('!'); const b=document.createElement('b'); b.id='b';"
                                     "d.insertBefore(b,t); t.splitText(2)"),
            "characterData #text  text 0 0 null null | characterData #text  next 0 0 null null | "
            "childList d   1 0 i #text | childList d   1 0 #text null | characterData #text  next! 0 0 null null");
  // innerHTML reports the children it removed with the ones it added.
  EXPECT_EQ(first_line(page, kShow + "const d=document.getElementById('d');"
                                     "new MutationObserver(log).observe(d,{childList:true}); d.innerHTML='<u></u><s></s>'"),
            "childList d   2 2 null null");
}

// The last page counts records: add('a') writes the attribute again and remove('z') does too,
// which makes two although the text stays "a". The refused empty token and the replace of a
// missing 'q' add none.
TEST(ClassList, TokenTableWrittenBackWithRecords) {
  struct Case {
    const char* before;  // the class attribute, "-" for none
    const char* call;
    const char* want;  // result, then the attribute ("-" for none)
  };
  // A write stores the token set: split at whitespace, repeats dropped in favour of the first
  // place, joined by single spaces. So "  a\tb  a " plus c becomes "a b c", and replacing a by c
  // in "a b a" gives "c b". U+00A0 and U+000B do not separate tokens, so each of those rows holds
  // a single token. Reading changes nothing: value returns the raw "x y x" while length counts 2.
  // A force argument of undefined acts as if it was not given, but 0 forces removal. An empty
  // token is a SyntaxError, one with whitespace an InvalidCharacterError.
  const std::vector<Case> cases = {
      {"  a\tb  a ", "add('c')", "undefined|a b c"},
      {"-", "add()", "undefined|-"},
      {"-", "remove('a')", "undefined|-"},
      {"", "remove('a')", "undefined|"},
      {"a b a", "remove('a')", "undefined|b"},
      {"a a b", "add('b','c','c')", "undefined|a b c"},
      {"a b", "toggle('a')", "false|b"},
      {"b", "toggle('a')", "true|b a"},
      {"a", "toggle('a', true)", "true|a"},
      {"b", "toggle('a', 0)", "false|b"},
      {"b", "toggle('a', undefined)", "true|b a"},
      {"a b a", "replace('a','c')", "true|c b"},
      {"a b", "replace('b','a')", "true|a"},
      {"a", "replace('x','y')", "false|a"},
      {"a\u00a0b", "contains('a')", "false|a\u00a0b"},
      {"a\u000bb", "length", "1|a\u000bb"},
      {"x y", "item(1) + l.item(-1) + l.item(2)", "ynullnull|x y"},
      {"x y", "[0] + l[5]", "xundefined|x y"},
      {"x y x", "value + '/' + l.length + '/' + [...l].join()", "x y x/2/x,y|x y x"},
      {"", "add('')", "SyntaxError|"},
      {"", "add('a b')", "InvalidCharacterError|"},
      {"a", "replace('', 'b')", "SyntaxError|a"},
      {"a", "replace('a', 'b\\tc')", "InvalidCharacterError|a"},
      {"a", "toggle('')", "SyntaxError|a"},
      {"a", "supports('a')", "TypeError|a"},
  };
  for (const Case& c : cases) {
    // "-" leaves the attribute out and "" writes an empty one, and the two must stay apart: a call
    // without effect may not create the attribute. The value is put between single quotes, so a
    // row must not contain one.
    const std::string attr = std::string(c.before) == "-" ? "" : std::string(" class='") + c.before + "'";
    // A call starting with '[' is joined to l directly, the others with a dot, so "item(1) +
    // l.item(-1)" runs as "l.item(1) + l.item(-1)". String() turns undefined and null into words.
    // After an exception r holds its name and the attribute is still read, which shows that a
    // refused call left it as it was.
    const std::string script =
        "const l=document.body.classList; let r; try { r=String(l" + std::string(c.call[0] == '[' ? "" : ".") +
        c.call + ") } catch (e) { r=e.name }"
        "const v=document.body.getAttribute('class'); console.log(r + '|' + (v===null?'-':v))";
    EXPECT_EQ(first_line(std::string("<body") + attr + ">", script), c.want) << c.before << " " << c.call;
  }
  // The same object on every read; a write through value or an assignment
  // to classList reaches the attribute; every add and remove is a change
  // even when the text stays, a refused token is none.
  EXPECT_EQ(first_line("<body class=a>",
                       "const b=document.body, o=new MutationObserver(()=>{}); o.observe(b,{attributes:true});"
                       "b.classList.add('a'); b.classList.remove('z'); try{b.classList.add('')}catch(e){}"
                       "b.classList.replace('q','r'); const n=o.takeRecords().length;"
                       "b.classList.value='v w'; const same=b.classList===b.classList; b.classList='x';"
                       "console.log(n, same, b.className, b.classList.length)"),
            "2 true x 1");
}

// On the first page the width is 200 - 20 - 4 = 176 and the height 100 - 20 - 4 = 76.
// contentRect.x is 10 and not 12, because it counts from the inner edge of the border.
TEST(ResizeObservers, ContentBoxSizesAndTheRoundCap) {
  // A 200×100 border box with 10px padding and 2px borders: the content
  // rect sits at the padding and measures 176×76.
  EXPECT_EQ(first_line("<body><div id=d style='padding:10px;border:2px solid'></div>",
                       "new ResizeObserver(es=>{const e=es[0];console.log(e.contentRect.x, e.contentRect.width,"
                       " e.contentRect.height, e.borderBoxSize[0].inlineSize, e.contentBoxSize[0].blockSize)})"
                       ".observe(document.getElementById('d'))",
                       {{"d", js::NodeBox{0, 0, 200, 100}}}),
            "10 176 76 200 76");
  // A callback that changes a style and reads geometry resizes its own
  // target every time: each drain delivers at most 16 rounds, the rest
  // wait for the next turn (here a timer), and the page still ends.
  g_growing = true;
  // One target means one callback per round, so n counts rounds. The first timer stores n and
  // starts a second one, so n - first is what was delivered between the two timers.
  std::vector<std::string> lines = run_page(
      "<body><div id=d></div>",
      "let n=0; const d=document.getElementById('d');"
      "new ResizeObserver(()=>{n++; d.style.left=n+'px'; d.offsetWidth}).observe(d);"
      "setTimeout(()=>{const first=n; setTimeout(()=>console.log(first>0 && first%16===0, n-first),0)},0)",
      {{"d", js::NodeBox{0, 0, 100, 10}}});
  // "true" says that the rounds before the first timer came in whole batches of 16, however many
  // batches there were, and 16 says that the waiting rounds went on afterwards and were cut at the
  // cap again. Without the cap the page would never get to its timers.
  EXPECT_EQ(lines, (std::vector<std::string>{"true 16"}));
}

// In the last page s is taken before the inline style changes, so it still says white while a new
// call says red. The detached span has no box, so its width stays auto, and item past the end
// gives an empty string.
TEST(ComputedStyle, ResolvedTexts) {
  struct Case {
    const char* style;  // the style element's rules for #e (a div inside #c)
    const char* property;
    const char* want;
  };
  // Alpha is the byte over 255, with two decimals if they lead back to the same byte, else three:
  // 0x78 is 120/255 and prints 0.47, but 0xdd is 221/255 and needs 0.867, as 0.87 would mean 222.
  // Lengths become px with six significant digits, so 0.33333333em is 5.33333px. An em follows the
  // element's own font size: 2em at 20px is 40px. A custom property keeps its text even when it
  // looks like a colour.
  const std::vector<Case> cases = {
      {"#e{color:#0f8}", "color", "rgb(0, 255, 136)"},
      {"#e{color:#00FF80}", "color", "rgb(0, 255, 128)"},
      {"#e{color:RED}", "color", "rgb(255, 0, 0)"},
      {"#e{background-color:transparent}", "background-color", "rgba(0, 0, 0, 0)"},
      {"#e{color:#12345678}", "color", "rgba(18, 52, 86, 0.47)"},
      {"#e{background-color:#abcd}", "background-color", "rgba(170, 187, 204, 0.867)"},
      {"#e{color:hsl(120, 100%, 50%)}", "color", "rgb(0, 255, 0)"},
      {"#e{color:red;outline-color:currentcolor}", "outline-color", "rgb(255, 0, 0)"},
      {"#e{--brand-color:#123456}", "--brand-color", "#123456"},
      {"#e{font-size:20px;margin-top:2em}", "margin-top", "40px"},
      {"#e{margin-top:0.33333333em}", "margin-top", "5.33333px"},
      {"#e{padding-left:1.5rem}", "padding-left", "24px"},
      {"#e{border-spacing:1em 2em}", "border-spacing", "16px 32px"},
      {"#e{word-spacing:123.456789px}", "word-spacing", "123.457px"},
      {"#e{margin-right:10%}", "margin-right", "40px"},
      {"#e{text-indent:10%}", "text-indent", "10%"},
      {"", "display", "block"},
      {"", "z-index", "auto"},
      {"", "background-color", "rgba(0, 0, 0, 0)"},
      {"#e{padding:10px;border:2px solid;box-sizing:content-box}", "width", "176px"},
      {"#e{padding:10px;border:2px solid;box-sizing:border-box}", "width", "200px"},
      {"#e{padding:10px;border:2px solid}", "height", "76px"},
      {"#e{display:none;width:5px}", "width", "5px"},
  };
  for (const Case& c : cases) {
    // e has to be a child of c because margin percentages resolve against the parent's width: 10%
    // of 400px is 40px. text-indent keeps its percentage.
    const std::string page = std::string("<head><style>") + c.style + "</style></head><body><div id=c><div id=e></div></div>";
    // Both elements get a box in every row. For width the 200px border box loses 20px of padding
    // and 4px of border, giving 176px, unless box-sizing is border-box. With display:none the box
    // is ignored and the declared 5px is returned.
    EXPECT_EQ(first_line(page,
                         std::string("console.log(getComputedStyle(document.getElementById('e')).getPropertyValue('") +
                             c.property + "'))",
                         {{"c", js::NodeBox{0, 0, 400, 300}}, {"e", js::NodeBox{0, 0, 200, 100}}}),
              c.want)
        << c.style << " " << c.property;
  }
  // Camel-case aliases, a detached span, case-sensitive custom names, item
  // and length; the snapshot is not live.
  EXPECT_EQ(first_line("<head><style>#e{--Main:1;background-color:#fff}</style></head><body><div id=e></div>",
                       "const e=document.getElementById('e'), s=getComputedStyle(e);"
                       "const span=getComputedStyle(document.createElement('span'));"
                       "e.style.backgroundColor='red';"
                       "console.log(s.backgroundColor, span.display, span.width, s.getPropertyValue('--main')==='',"
                       " s.getPropertyValue('--Main'), s.item(s.length)==='', s.length>10,"
                       " getComputedStyle(e).backgroundColor)"),
            "rgb(255, 255, 255) inline auto true 1 true true rgb(255, 0, 0)");
}

TEST(FormMethods, SelectAddRemoveAndFormReset) {
  // The second option sits in an optgroup, so indexes must follow the options list and not the
  // children of the select. No option is marked selected and the checkbox has no checked
  // attribute, so a reset ends at option 0 with the box cleared.
  const std::string page =
      "<body><form id=f><select id=s><option id=o1>a</option><optgroup><option name=n2>b</option></optgroup>"
      "</select><input id=i value=start><input id=c type=checkbox><textarea id=t>abc</textarea></form>";
  const std::string set_up =
      "const s=document.getElementById('s'), f=document.getElementById('f');"
      "function names(){return [...s.options].map(o=>o.textContent).join()}"
      "function opt(t){const o=document.createElement('option'); o.textContent=t; return o}";
  // Traced: x goes to the front and y to the end, giving x,a,b,y. z goes before options[2], which
  // is b inside the optgroup, giving x,a,z,b,y. The indexes 99 and -1 remove nothing, and
  // remove(0) takes x. namedItem finds b by its name and a by its id, and an index past the end
  // gives null.
  EXPECT_EQ(first_line(page, set_up +
                                 "s.add(opt('x'), 0); s.add(opt('y')); s.add(opt('z'), s.options[2]);"
                                 "const before=names(); s.remove(99); s.remove(-1); const kept=names();"
                                 "s.remove(0); let err; try{s.add(document.createElement('p'))}catch(e){err=e.name}"
                                 "console.log(before, kept, names(), err, s.item(0).textContent, s.namedItem('n2').textContent,"
                                 " s.namedItem('o1').id, s.item(9));"
                                 "s.remove(); console.log(s.parentNode)"),
            "x,a,z,b,y x,a,z,b,y a,z,b,y TypeError a b o1 null");
  // Without an argument, remove takes the select itself out of its parent. The page above logs
  // that on its second line, which first_line drops, so it is checked here in a run of its own.
  std::vector<std::string> lines = run_page(page, set_up + "s.remove(); console.log(s.parentNode)");
  EXPECT_EQ(lines, (std::vector<std::string>{"null"}));
  // reset brings back the values before script's first change, the
  // checkedness of the checked attribute and the selected options; a
  // cancelled reset event changes nothing.
  EXPECT_EQ(first_line(page, set_up +
                                 "const i=document.getElementById('i'), c=document.getElementById('c'),"
                                 " t=document.getElementById('t');"
                                 "i.value='one'; i.value='two'; c.checked=true; t.value='new'; s.selectedIndex=1;"
                                 "f.addEventListener('reset', e=>{ if (f.dataset.stop) e.preventDefault() });"
                                 "f.dataset.stop='1'; f.reset(); const stopped=i.value;"
                                 "delete f.dataset.stop; f.reset();"
                                 "console.log(stopped, i.value, c.checked, t.value, s.selectedIndex)"),
            "two start false abc 0");
}

TEST(FormMethods, SetRangeTextModes) {
  struct Case {
    const char* call;
    const char* want;  // value start end
  };
  // The value is "hello" with 1 to 3 selected, so a call without a range replaces "el". The
  // default mode keeps the selection and moves its ends with the text: putting XY over 0 to 1
  // pulls the start back to 0 and shifts the end from 3 to 4. An end of 99 is cut to the length,
  // 5. A start beyond the end is an IndexSizeError, while a start without an end or an unknown
  // mode is a TypeError. A number input has no text selection, hence InvalidStateError.
  const std::vector<Case> cases = {
      {"i.setRangeText('XY')", "hXYlo 1 3"},
      {"i.setRangeText('XY', 0, 1)", "XYello 0 4"},
      {"i.setRangeText('Q', 0, 99, 'select')", "Q 0 1"},
      {"i.setRangeText('--', 2, 2, 'start')", "he--llo 2 2"},
      {"i.setRangeText('--', 2, 2, 'end')", "he--llo 4 4"},
      {"i.setRangeText('', 1, 3, 'preserve')", "hlo 1 1"},
      {"i.setRangeText('x', 4, 2)", "IndexSizeError"},
      {"i.setRangeText('x', 1)", "TypeError"},
      {"i.setRangeText('x', 1, 2, 'all')", "TypeError"},
      {"document.getElementById('n').setRangeText('x')", "InvalidStateError"},
  };
  for (const Case& c : cases) {
    // Each row gets a fresh page, so an earlier replacement cannot shift the offsets of the next.
    // The selection is set outside the try, so the names caught come from the call under test or
    // the reads after it.
    EXPECT_EQ(first_line("<body><input id=i value=hello><input id=n type=number>",
                         std::string("const i=document.getElementById('i'); i.setSelectionRange(1, 3);"
                                     "try { ") +
                             c.call +
                             "; console.log(i.value, i.selectionStart, i.selectionEnd) } catch (e) { console.log(e.name) }"),
              c.want)
        << c.call;
  }
}

}  // namespace dom_observer_records_test
