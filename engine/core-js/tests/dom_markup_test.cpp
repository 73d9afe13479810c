// Markup insertion beside elements, the serialiser's escapes, rendered text,
// the attribute and selector natives, live collections, createEvent and the
// tree walkers, as page scripts see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "page_console.h"

namespace dom_markup_test {

// The console lines of one script run over the page, on an engine-sized stack.
std::vector<std::string> run_script(std::string_view page, const std::string& text) {
  // The result also holds the engine's own messages, not just what the script logs, so a test that
  // expects such a message has to search the lines rather than rely on a position.
  return js_test::page_console_lines(page, text);
}

struct Case {
  // Borrowed, not owned. Many cases pass c_str() of a temporary string, which lives until the end
  // of the full expression, here the whole expect_cases call. Putting such a list in a named
  // variable first would leave these pointers dangling.
  const char* script;
  // The exact text of the line. Values passed to one console.log are joined by single spaces, so
  // one case can check several results; scripts use JSON.stringify where line breaks or empty
  // strings have to show.
  const char* want;
};

// Each script logs one line; the page is parsed afresh for each.
void expect_cases(std::string_view page, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A new page for each case lets scripts remove nodes or change attributes without affecting
    // the cases after them, so the order of a list does not matter.
    const std::vector<std::string> lines = run_script(page, c.script);
    // Only the first line is compared; later ones do not affect the result. The placeholder avoids
    // calling front() on an empty vector when a script logs nothing. EXPECT rather than ASSERT
    // lets the remaining cases run after a mismatch, and the streamed script tells which one
    // failed.
    EXPECT_EQ(lines.empty() ? std::string("(no line)") : lines.front(), c.want) << c.script;
  }
}

// Logs the error's name, or "no error".
const std::string kCatch = "function nameOf(f) { try { f(); return 'no error'; } catch (e) { return e.name; } }\n";

// Two positions insert inside the element and two beside it, and the latter need a parent that is
// an element. So a detached div refuses 'beforebegin' even for empty markup, and the html element,
// whose parent is the document, refuses 'afterend', while 'afterbegin' on the same detached div
// works. Position names ignore the case of ASCII letters only: U+0130, a dotted capital I, must
// not fold to "i".
TEST(InsertAdjacentHtml, FourPositionsInMixedCaseAndTheirErrors) {
  const std::string_view page = "<!DOCTYPE html><body><div id=o><span id=r><i id=c></i></span></div></body>";
  const std::string pre = "var o = document.getElementById('o'), r = document.getElementById('r');\n" + kCatch;
  // The context element decides which tags survive parsing. In the table case innerHTML supplies a
  // tbody around the first row, so 'afterend' on that row parses in the tbody and keeps the tr and
  // td; parsed as body content, those tags would be dropped and only the text "1" left.
  expect_cases(page, {
      {(pre + "r.insertAdjacentHTML('AfterBegin', '<p></p><q></q>'); console.log(r.innerHTML);").c_str(),
       "<p></p><q></q><i id=\"c\"></i>"},
      {(pre + "r.insertAdjacentHTML('beforeEnd', 'x<b>y</b>'); console.log(r.innerHTML);").c_str(),
       "<i id=\"c\"></i>x<b>y</b>"},
      {(pre + "r.insertAdjacentHTML('BEFOREBEGIN', '<a></a>1'); console.log(o.innerHTML);").c_str(),
       "<a></a>1<span id=\"r\"><i id=\"c\"></i></span>"},
      // afterend on the last child appends to the parent, in order.
      {(pre + "r.insertAdjacentHTML('afterend', '<u></u><s></s>'); console.log(o.innerHTML);").c_str(),
       "<span id=\"r\"><i id=\"c\"></i></span><u></u><s></s>"},
      {(pre + "console.log(nameOf(() => r.insertAdjacentHTML('bar', 'x')), nameOf(() => "
              "r.insertAdjacentHTML('', 'x')), nameOf(() => r.insertAdjacentHTML('beforebeg\\u0130n', 'x')));")
           .c_str(),
       "SyntaxError SyntaxError SyntaxError"},
      {(pre + "var lone = document.createElement('div'); console.log(nameOf(() => "
              "lone.insertAdjacentHTML('beforebegin', '')), nameOf(() => lone.insertAdjacentHTML('afterend', "
              "'<b></b>')), nameOf(() => document.documentElement.insertAdjacentHTML('afterend', 'x')), "
              "nameOf(() => lone.insertAdjacentHTML('afterbegin', 'ok')), lone.textContent);")
           .c_str(),
       "NoModificationAllowedError NoModificationAllowedError NoModificationAllowedError no error ok"},
      // Beside body the context is the html element, which parses as body:
      // no second head or body appears.
      {(pre + "document.body.insertAdjacentHTML('afterend', '<p>'); document.head.insertAdjacentHTML("
              "'beforebegin', '<p>'); console.log(document.getElementsByTagName('head').length, "
              "document.getElementsByTagName('body').length, document.getElementsByTagName('p').length);")
           .c_str(),
       "1 1 2"},
      // A table row parses in the context of a tbody.
      {(pre + "var t = document.createElement('table'); t.innerHTML = '<tr id=a></tr>'; "
              "var row = t.querySelector('tr'); row.insertAdjacentHTML('afterend', '<tr id=b><td>1</td></tr>'); "
              "console.log(t.innerHTML);")
           .c_str(),
       "<tbody><tr id=\"a\"></tr><tr id=\"b\"><td>1</td></tr></tbody>"},
  });
}

TEST(InsertAdjacentHtml, ScriptsFromMarkupNeverRun) {
  const std::string_view page = "<!DOCTYPE html><body><div id=d></div></body>";
  // JavaScript reads <\/script> as </script>, so two real script elements are inserted, one nested
  // in a div. The count of 2 shows that they are in the tree, and reading ran from a timer gives a
  // wrongly queued script the chance to run before the check for 0.
  expect_cases(page, {{"var ran = 0; var d = document.getElementById('d');"
                       "d.insertAdjacentHTML('beforeend', '<script>ran = 1<\\/script><div><script>ran = 2<\\/script></div>');"
                       "setTimeout(() => console.log(ran, d.getElementsByTagName('script').length), 0);",
                       "0 2"}});
}

// document.write appends a parsed fragment to the body, its scripts queued
// in tree order (nested ones too); writeln adds a line feed; nothing
// happens without text or without a body.
TEST(DocumentWrite, AppendsToTheBodyAndQueuesItsScripts) {
  // The five element children are the original p, then b, script and div from the first call, and
  // the script from the second. The script inside the div is not a child of the body, yet its 2
  // comes between 1 and 3. The last child is still the text "w\n" because the two empty writes
  // after writeln add nothing. The timer reads the results after the queued scripts have run.
  expect_cases("<!DOCTYPE html><body><p>x</p></body>", {
      {"var ran = []; document.write('<b>1</b><script>ran.push(1)<\\/script>', '<div><script>ran.push(2)<\\/script></div>');"
       "document.write('<script>ran.push(3)<\\/script>'); document.writeln('w'); document.write(); document.write('');"
       "setTimeout(() => console.log(ran.join(), document.body.children.length, JSON.stringify(document.body.lastChild.data)), 0);",
       "1,2,3 5 \"w\\n\""},
  });
  // The parser supplies a body even when the source has none, so the script removes the whole root
  // element to reach the state without one. The write must then neither throw nor create a p.
  expect_cases("<!DOCTYPE html><html><head></head></html>", {
      {"document.documentElement.remove(); document.write('<p>lost</p>');"
       "console.log(document.getElementsByTagName('p').length);",
       "0"},
  });
}

// A script that writes a script that writes again stops at the page's
// bound on inserted scripts instead of running for ever.
TEST(DocumentWrite, SelfWritingScriptsAreBounded) {
  // Searches all lines instead of using expect_cases, since the engine's warning shares the
  // console with the script's own line and either could come first. The range on n is wide on
  // purpose: it shows that the chain went well past the first call and still ended, without fixing
  // the exact count.
  const std::vector<std::string> lines =
      run_script("<!DOCTYPE html><body></body>",
                 "var n = 0; function w() { n++; document.write('<script>w()<\\/script>'); } w();"
                 "setTimeout(() => console.log(n > 10 && n < 100000), 0);");
  // The timer ran; the scripts past each turn's cap were left for later
  // turns with a warning.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "true"), lines.end());
  // Both the number 96 and the wording are matched exactly, so a change to the cap or to the
  // message has to be made here too.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "engine: stopped after 96 injected scripts"), lines.end());
}

// The implementation object makes documents of their own.
TEST(DomImplementation, CreateHtmlDocumentAndCreateDocument) {
  // The title is kept raw and escaped only when serialised. Leaving out the title argument gives a
  // head with no children, and an empty qualified name gives a document with no root element.
  // 'a:b' fails because a prefix needs a namespace. New and parsed documents stay apart from the
  // page: its body remains empty, and getElementById('x') finds the p only in the parsed document,
  // whose script has not run by the time the timer fires.
  expect_cases("<!DOCTYPE html><body></body>", {
      {"var h = document.implementation.createHTMLDocument('T&<>'); console.log(h.title, h.documentElement.outerHTML, "
       "document.implementation.createHTMLDocument().head.childNodes.length, h.body.parentNode === h.documentElement, "
       "document.body.childNodes.length);",
       "T&<> <html><head><title>T&amp;&lt;&gt;</title></head><body></body></html> 0 true 0"},
      {(kCatch + "var x = document.implementation.createDocument('urn:x', 'p:root', null); console.log(x.documentElement.tagName, "
                 "x.documentElement.namespaceURI, document.implementation.createDocument(null, '').documentElement, "
                 "nameOf(() => document.implementation.createDocument(null, 'a:b')), document.implementation.hasFeature());")
           .c_str(),
       "p:root urn:x null NamespaceError true"},
      {(kCatch + "var t = document.implementation.createDocumentType('html', 'p', 's'); console.log(t.nodeType, t.nodeName, "
                 "t.parentNode, nameOf(() => document.implementation.createDocumentType('a b', '', '')), "
                 "nameOf(() => document.implementation.createDocumentType('x>', '', '')));")
           .c_str(),
       "10 html null InvalidCharacterError InvalidCharacterError"},
      {(kCatch + "var ran = 0; var p = new DOMParser(); var doc = p.parseFromString('<title>T</title><p id=x>y</p><script>ran = 1<\\/script>', "
                 "'text/html'); setTimeout(() => console.log(doc.title, doc.getElementById('x').textContent, ran, "
                 "document.getElementById('x'), nameOf(() => p.parseFromString('<a/>', 'text/xml')), "
                 "nameOf(() => p.parseFromString('', 'text/foo'))), 0);")
           .c_str(),
       "T y 0 null no error TypeError"},
  });
}

// Text is inserted as data and never parsed, so 'a<b&c' becomes one text node with its characters
// unchanged. Unlike insertAdjacentHTML, insertAdjacentElement beside an element without a parent
// returns null instead of throwing; on success it returns the inserted element.
TEST(InsertAdjacentNodes, TextAndElementAtEachPlace) {
  const std::string_view page = "<!DOCTYPE html><body><div id=o><b id=r>m</b></div></body>";
  const std::string pre = "var o = document.getElementById('o'), r = document.getElementById('r');\n" + kCatch;
  // The refusals have different causes: an unknown position is a SyntaxError, a string in place of
  // an element is a TypeError, and putting o inside its own descendant r is a
  // HierarchyRequestError. The document refuses a second element child and any text child with
  // that same error.
  expect_cases(page, {
      {(pre + "r.insertAdjacentText('beforeend', 'a<b&c'); console.log(r.childNodes.length, r.lastChild.data);").c_str(),
       "2 a<b&c"},
      {(pre + "r.insertAdjacentText('beforebegin', '1'); r.insertAdjacentText('afterend', '2'); "
              "r.insertAdjacentText('afterbegin', '0'); console.log(o.innerHTML);")
           .c_str(),
       "1<b id=\"r\">0m</b>2"},
      {(pre + "var e = document.createElement('em'); console.log(r.insertAdjacentElement('afterend', e) === e, "
              "o.lastChild === e, document.createElement('p').insertAdjacentElement('beforebegin', e));")
           .c_str(),
       "true true null"},
      {(pre + "console.log(nameOf(() => r.insertAdjacentElement('x', document.createElement('i'))), "
              "nameOf(() => r.insertAdjacentElement('afterend', 'text')), "
              "nameOf(() => r.insertAdjacentElement('afterbegin', o)), nameOf(() => r.insertAdjacentText('nowhere', 't')));")
           .c_str(),
       "SyntaxError TypeError HierarchyRequestError SyntaxError"},
      // A document takes one element child.
      {(pre + "console.log(nameOf(() => document.documentElement.insertAdjacentElement('beforebegin', "
              "document.createElement('i'))), nameOf(() => document.documentElement.insertAdjacentText('afterend', 'x')));")
           .c_str(),
       "HierarchyRequestError HierarchyRequestError"},
  });
}

// The serialiser's escapes: "&", U+00A0, "<" and ">" in text and attribute
// values, '"' in values only; raw-text parents write their text as it is;
// void elements have no end tag; template contents stand for the children;
// foreign elements keep their case.
TEST(HtmlSerializer, EscapeTable) {
  const std::string_view page = "<!DOCTYPE html><body><div id=d></div></body>";
  const std::string pre = "var d = document.getElementById('d');\n";
  // Each case parses markup and serialises the result, so the expected text depends on both steps.
  // The parser drops the first line feed after a pre start tag and the serialiser does not put it
  // back: two go in and one comes out. That gives the outerHTML length of 40: 12 for the div's
  // start tag, 22 for its content and 6 for its end tag. The template reports 0 child nodes
  // although its contents are written, because they live in a separate fragment.
  expect_cases(page, {
      {(pre + "d.innerHTML = '<p title=\"a&amp;&quot;&lt;&gt;&nbsp;\\'\">x&amp;&lt;&gt;&nbsp;\"\\'</p>'; "
              "console.log(d.innerHTML);")
           .c_str(),
       "<p title=\"a&amp;&quot;&lt;&gt;&nbsp;'\">x&amp;&lt;&gt;&nbsp;\"'</p>"},
      {(pre + "d.innerHTML = '<style>a>b&c</style><script>1<2&&3</script><xmp><&></xmp><noscript><b></noscript>';"
              "console.log(d.innerHTML);")
           .c_str(),
       "<style>a>b&c</style><script>1<2&&3</script><xmp><&></xmp><noscript><b></noscript>"},
      {(pre + "d.innerHTML = '<br><img src=x><input><hr>t<wbr>'; console.log(d.innerHTML);").c_str(),
       "<br><img src=\"x\"><input><hr>t<wbr>"},
      {(pre + "d.innerHTML = '<template><b>1</b>&lt;</template>'; console.log(d.innerHTML, d.firstChild.childNodes.length);")
           .c_str(),
       "<template><b>1</b>&lt;</template> 0"},
      {(pre + "d.innerHTML = '<svg viewBox=\"0 0 1 1\"><foreignObject><p>x</p></foreignObject><linearGradient/></svg>';"
              "console.log(d.innerHTML);")
           .c_str(),
       "<svg viewBox=\"0 0 1 1\"><foreignObject><p>x</p></foreignObject><linearGradient></linearGradient></svg>"},
      {(pre + "d.innerHTML = '<!--a-->b<pre>\\n\\nc</pre>'; console.log(JSON.stringify(d.innerHTML), d.outerHTML.length);")
           .c_str(),
       "\"<!--a-->b<pre>\\nc</pre>\" 40"},
  });
}

// innerText: block boundaries give one line break, p two, br one; runs of
// white space collapse and vanish at line ends; hidden and display none
// content is left out; table cells are tab-separated; text-transform
// applies; an element that is not rendered gives its text content.
TEST(InnerText, LinesFromTheComputedStyles) {
  const std::string_view page = "<!DOCTYPE html><body><div id=d></div></body>";
  // t() replaces the whole content of d before reading it, so several calls in one script are
  // independent. JSON.stringify makes tabs and line breaks visible and keeps each result on one
  // console line.
  const std::string pre = "var d = document.getElementById('d');\nfunction t(h) { d.innerHTML = h; return JSON.stringify(d.innerText); }\n";
  // White space collapses across element boundaries: in 'b  <span> c' the spaces before and inside
  // the span become one. An img counts as content, so the spaces on both sides of it survive and
  // "abc  def" has two. With d set to display none, and for the never attached div, the result is
  // plain text content, so the p adds no line breaks and "q r" comes out. innerText is undefined
  // on the svg element, which is not an HTML element.
  expect_cases(page, {
      {(pre + "console.log(t('<div>a</div><div>b</div>'), t('a<br>b'), t('<p>x</p><p>y</p>'));").c_str(),
       "\"a\\nb\" \"a\\nb\" \"x\\n\\ny\""},
      {(pre + "console.log(t('  a \\n  b  <span> c </span> '), t('<div> x </div> y'));").c_str(),
       "\"a b c\" \"x\\ny\""},
      {(pre + "console.log(t('a<span hidden>b</span><span style=\"DISPLAY : NONE\">c</span><script>d</script>"
              "<style>e{}</style>f'));")
           .c_str(),
       "\"af\""},
      {(pre + "console.log(t('<table><tr><td>1</td><td>2</td></tr><tr><td>3</td></tr></table>'));").c_str(),
       "\"1\\t2\\n3\""},
      {(pre + "console.log(t('<pre>a  b\\n c</pre>'), t('<span style=\"text-transform: uppercase\">ab</span>c'));").c_str(),
       "\"a  b\\n c\" \"ABc\""},
      // Replaced elements hold the spaces beside them and hide their content;
      // an inline-block starts its own line; floats and option rows break.
      {(pre + "console.log(t('abc <img> def'), t('<canvas>x</canvas> a'), t('1<span style=\"display:inline-block\"> "
              "b </span>2'), t('a<span style=\"float:left\">f</span>b'), t('<select><option>o1<option>o2</select>'), "
              "t('a<optgroup>x</optgroup>b'), t('<svg><text>s</text></svg>'));")
           .c_str(),
       "\"abc  def\" \" a\" \"1b2\" \"a\\nf\\nb\" \"o1\\no2\" \"a\\nb\" \"s\""},
      {(pre + "d.innerHTML = '<textarea>t</textarea><svg></svg>'; console.log(JSON.stringify(d.firstChild.innerText), "
              "d.lastChild.innerText, JSON.stringify(document.createElement('div').innerText));")
           .c_str(),
       "\"\" undefined \"\""},
      {(pre + "d.innerHTML = '<i>x<b>y</b></i>'; var lone = document.createElement('div'); lone.innerHTML = '<p>q</p> r';"
              "d.style.display = 'none'; console.log(JSON.stringify(d.innerText), JSON.stringify(lone.innerText), "
              "JSON.stringify(lone.outerText));")
           .c_str(),
       "\"xy\" \"q r\" \"q r\""},
  });
}

// The setter makes a br of each line break.
TEST(InnerText, TheSetterWritesLineBreaksAsBr) {
  // The pair \r\n counts as one break, while \r\r counts as two, hence the double br between c and
  // d; the final \n still gives a br. Setting the empty string removes the old children and leaves
  // no empty text node behind, so the child count is 0.
  expect_cases("<!DOCTYPE html><body><div id=d><b>old</b></div></body>", {
      {"var d = document.getElementById('d'); d.innerText = 'a\\nb\\r\\nc\\r\\rd\\n'; var h = d.innerHTML;"
       "d.innerText = ''; console.log(h, d.childNodes.length, JSON.stringify(d.innerText));",
       "a<br>b<br>c<br><br>d<br> 0 \"\""},
  });
}

// The script builds the toggle table from pairs, where a one-element pair leaves force undefined
// and so tests the plain toggle. An added attribute has an empty value, as in "true:true:", but
// forcing true on one already present keeps its value, as in "true:true:v". 'HIDDEN' reaches the
// same attribute as 'hidden' because names are lower-cased on HTML elements.
TEST(AttributeNatives, ToggleForceTableAndTheAttributeList) {
  const std::string_view page = "<!DOCTYPE html><body><div id=d data-x=1></div></body>";
  // Names in the attribute list come in the order they were added, after those from the markup,
  // and each is the qualified name, so an attribute set through a namespace shows its prefix, as
  // in xlink:href.
  const std::string pre = "var d = document.getElementById('d');\n" + kCatch;
  // (present before, force) -> answer and presence after.
  expect_cases(page, {
      {(pre + "var r = []; for (const [had, force] of [[0], [1], [0, true], [1, true], [0, false], [1, false]]) {"
              "  if (had) d.setAttribute('hidden', 'v'); else d.removeAttribute('hidden');"
              "  const got = force === undefined ? d.toggleAttribute('HIDDEN') : d.toggleAttribute('hidden', force);"
              "  r.push(got + ':' + d.hasAttribute('hidden') + ':' + d.getAttribute('hidden'));"
              "} console.log(r.join(' '));")
           .c_str(),
       "true:true: false:false:null true:true: true:true:v false:false:null false:false:null"},
      {(pre + "console.log(nameOf(() => d.toggleAttribute('a b')), nameOf(() => d.toggleAttribute('')));").c_str(),
       "InvalidCharacterError InvalidCharacterError"},
      {(pre + "var e = document.createElement('p'); console.log(e.hasAttributes(), d.hasAttributes()); "
              "d.setAttributeNS('http://www.w3.org/1999/xlink', 'xlink:href', 'u');"
              "console.log(d.getAttributeNames().join());")
           .c_str(),
       "false true"},
      {(pre + "d.setAttributeNS('http://www.w3.org/1999/xlink', 'xlink:href', 'u'); d.setAttributeNS('urn:x', 'k', 'v');"
              "console.log(d.getAttributeNames().join());")
           .c_str(),
       "id,data-x,xlink:href,k"},
  });
}

// closest starts at the element itself, so b.closest('b') is b and b.closest('.s') stops at mid
// before reaching top. An empty or blank selector, a missing list member and a leading, trailing
// or doubled combinator are syntax errors, checked through both matches and querySelector so that
// the two keep the same grammar.
TEST(SelectorNatives, MatchesClosestAndTheRootOfQuerySelectorAll) {
  const std::string_view page =
      "<!DOCTYPE html><body><section class=s id=top><div class=s id=mid><b id=in></b></div></section></body>";
  const std::string pre = "var b = document.getElementById('in'), mid = document.getElementById('mid');\n" + kCatch;
  // querySelectorAll returns descendants only, yet matches against the whole tree. From mid, '.s,
  // div, b' gives 1, the b, because mid itself is never a result; 'div b' also gives 1, because
  // mid may still serve as the div. The four backslashes before the comma shrink to two in the
  // script and one in the selector, where they make the comma part of a type name instead of a
  // list separator.
  expect_cases(page, {
      {(pre + "console.log(b.matches('i, b'), b.webkitMatchesSelector('.s b'), b.matches('p,  section b'), b.matches('i'));")
           .c_str(),
       "true true true false"},
      {(pre + "console.log(b.closest('.s').id, b.closest('b').id, mid.closest('section, nav').id, b.closest('nav'));").c_str(),
       "mid in top null"},
      {(pre + "console.log(['', '  ', '[', 'b)', 'a,', ',b', 'a,,b', '> b', 'b >', 'a + + b', '[title=\"x]', ':not(b'].map("
              "s => nameOf(() => b.matches(s)) + '/' + nameOf(() => document.querySelector(s))).join(' '));")
           .c_str(),
       // A string or block the text leaves open is closed at its end, as
       // chromium reads '[title="x]' and ':not(b'.
       "SyntaxError/SyntaxError SyntaxError/SyntaxError SyntaxError/SyntaxError SyntaxError/SyntaxError "
       "SyntaxError/SyntaxError SyntaxError/SyntaxError SyntaxError/SyntaxError SyntaxError/SyntaxError "
       "SyntaxError/SyntaxError SyntaxError/SyntaxError no error/no error no error/no error"},
      // Brackets, parentheses, quotes and escapes hide commas and combinators.
      {(pre + "console.log(['b:nth-child(2n+1)', '[title~=\"x,y\"]', '.s > b, i', 'b\\\\,', ':not(i, u)', '*'].map("
              "s => nameOf(() => b.matches(s))).join(' '), document.querySelectorAll('section  >  div > b').length);")
           .c_str(),
       "no error no error no error no error no error no error 1"},
      {(pre + "console.log(mid.querySelectorAll('.s, div, b').length, mid.querySelectorAll('div b').length);").c_str(),
       "1 1"},
  });
}

// A collection is a live view: after the first p is removed, the same object has length 1, its
// item(0) is the p with id x, and item(1) is null. Any cached members must therefore be renewed
// when a class is set or removed and when a node goes away, and reading one collection must not
// disturb another.
TEST(LiveCollections, NamespacesQualifiedNamesLengthAndNamedItem) {
  const std::string_view page =
      "<!DOCTYPE html><body><div id=d><p id=a name=x></p><p name=b id=x></p><svg><g></g><foreignObject></foreignObject></svg></div></body>";
  const std::string pre = "var d = document.getElementById('d');\n";
  // The two p elements are crossed on purpose: the first has name x and id a, the second id x and
  // name b. namedItem('x') must return the second, as an id match wins over an earlier name match,
  // and namedItem('b') finds the same one by name. 'H:AB' is lower-cased to h:ab for HTML elements
  // and so misses the element named h:aB; local names given to the namespace variant keep their
  // case, so 'foreignobject' finds nothing.
  expect_cases(page, {
      {(pre + "var ps = d.getElementsByTagName('P'); console.log(ps.length); ps[0].remove(); console.log(ps.length);").c_str(),
       "2"},
      {(pre + "var ps = d.getElementsByTagName('p'); ps[0].remove(); console.log(ps.length, ps.item(0).id, ps.item(1));").c_str(),
       "1 x null"},
      // The members kept between reads follow attribute and tree changes, and
      // two collections read in turn keep their own members.
      {(pre + "var c = d.getElementsByClassName('k'); var a = c.length; d.firstChild.className = 'k'; var b = c.length;"
              "var first = c[0].id; d.firstChild.removeAttribute('class'); var ps = d.getElementsByTagName('p'), "
              "gs = d.getElementsByTagName('g'); var r = [ps.length, gs.length, ps[1].id, gs[0].tagName, ps[0].id];"
              "ps[0].remove(); console.log(a, b, first, c.length, c[0] === undefined, r.join(), ps.length, ps[0].id, gs.length);")
           .c_str(),
       "0 1 a 0 true 2,1,x,g,a 1 x 1"},
      // namedItem: the first member whose id is the key, before any whose name is.
      {(pre + "var ps = d.getElementsByTagName('p'); console.log(ps.namedItem('x').id, ps.namedItem('b').id, "
              "ps.namedItem(''), ps.namedItem('none'), d.getElementsByTagName('g').namedItem('q'));")
           .c_str(),
       "x x null null null"},
      {(pre + "var svg = 'http://www.w3.org/2000/svg'; console.log(d.getElementsByTagNameNS(svg, 'g').length, "
              "d.getElementsByTagNameNS('*', 'foreignObject').length, d.getElementsByTagNameNS(svg, 'foreignobject').length, "
              "d.getElementsByTagNameNS(svg, '*').length, "
              "d.getElementsByTagNameNS(null, 'p').length, d.getElementsByTagNameNS('http://www.w3.org/1999/xhtml', 'p').length, "
              "d.getElementsByTagNameNS('urn:none', '*').length);")
           .c_str(),
       "1 1 0 3 0 2 0"},
      {(pre + "var e = document.createElementNS('urn:x', 'pre:Tag'); d.appendChild(e); "
              "var h = document.createElementNS('http://www.w3.org/1999/xhtml', 'h:aB'); d.appendChild(h);"
              "console.log(d.getElementsByTagName('pre:Tag').length, d.getElementsByTagName('Tag').length, "
              "d.getElementsByTagName('pre:tag').length, d.getElementsByTagName('H:AB').length, "
              "d.getElementsByTagNameNS('urn:x', 'Tag').length);")
           .c_str(),
       "1 0 0 0 1"},
  });
}

// A table's rows: its thead's first, then its own and its tbodies' in tree
// order, then its tfoot's, whatever the source order.
TEST(LiveCollections, TableSectionsRowsAndCells) {
  // The source order is f, b1, h, b2, which must read as h,b1,b2,f. A row appended to the second
  // tbody lands after b2 but still before the tfoot's row. ids() reads the collection taken before
  // that change, so the second list also shows that rows is live, and t.rows must keep returning
  // the same object. Both the td and the th count as cells.
  expect_cases("<!DOCTYPE html><body><table id=t><caption>c</caption><tfoot><tr id=f></tr></tfoot>"
               "<tbody><tr id=b1><td>1</td><th>2</th></tr></tbody><thead><tr id=h></tr></thead>"
               "<tbody><tr id=b2></tr></tbody></table></body>",
               {
                   {"var t = document.getElementById('t'); var rows = t.rows; var ids = () => Array.from(rows, r => r.id).join();"
                    "var before = ids(); t.tBodies[1].appendChild(document.createElement('tr')).id = 'b3';"
                    "console.log(before, '/', ids(), t.tBodies.length, t.rows === rows, t.tBodies[0].rows.length, "
                    "document.getElementById('b1').cells.length, t.tHead.firstChild.id, t.tFoot.firstChild.id, "
                    "t.caption.textContent);",
                    "h,b1,b2,f / h,b1,b2,b3,f 2 true 1 2 h f c"},
               });
}

// Checking a radio button unchecks the others of its group: same form
// owner, same name (letter case counts), type radio in any letter case.
TEST(RadioGroups, CheckingOneUnchecksTheRestOfItsGroupOnly) {
  // Checking b clears only a: c has another letter case in its name, d another form, e no form,
  // and f is a checkbox. The created button x has no form owner either, so it clears e. Once a
  // script has set b.checked, even to false, adding the checked attribute no longer changes its
  // state and a stays checked. In the second page p4 is checked while still detached, and p3 is
  // cleared when p4 joins the form.
  expect_cases("<!DOCTYPE html><body><form><input type=radio name=g id=a checked><input type=RADIO name=g id=b>"
               "<input type=radio name=G id=c checked></form><form><input type=radio name=g id=d checked></form>"
               "<input type=radio name=g id=e checked><input type=checkbox name=g id=f checked></body>",
               {
                   {"var $ = id => document.getElementById(id); $('b').checked = true;"
                    "console.log(['a', 'b', 'c', 'd', 'e', 'f'].map(id => id + '=' + $(id).checked).join(' '));",
                    "a=false b=true c=true d=true e=true f=true"},
                   {"var $ = id => document.getElementById(id); var x = document.createElement('input'); x.type = 'radio';"
                    "x.name = 'g'; document.body.appendChild(x); x.checked = true; $('a').checked = false;"
                    "console.log($('e').checked, $('a').checked, $('d').checked, x.checked);",
                    "false false true true"},
                   // Adding the checked attribute checks a button no script
                   // or click has set, and unchecks the rest of its group;
                   // rewriting it adds nothing, removing it unchecks again.
                   {"var $ = id => document.getElementById(id); $('b').setAttribute('checked', '');"
                    "var one = [$('a').checked, $('b').checked, $('c').checked]; $('a').setAttribute('checked', 'x');"
                    "var two = [$('a').checked, $('b').checked]; $('b').removeAttribute('checked');"
                    "console.log(one.join(), two.join(), $('b').checked, $('e').checked)",
                    "false,true,true false,true false true"},
                   {"var $ = id => document.getElementById(id); $('b').checked = false; $('b').setAttribute('checked', '');"
                    "console.log($('a').checked, $('b').checked)",
                    "true false"},
               });
  // Of the members parsed with the checked attribute, the last one is
  // checked; adding the attribute to an earlier one checks that one.
  expect_cases("<!DOCTYPE html><body><form><input type=radio name=p id=p1 checked><input type=radio name=p id=p2>"
               "<input type=radio name=p id=p3 checked><input type=radio name=q id=q1 checked></form>",
               {
                   {"var $ = id => document.getElementById(id);"
                    "console.log(['p1', 'p2', 'p3', 'q1'].map(id => $(id).checked).join())",
                    "false,false,true,true"},
                   {"var $ = id => document.getElementById(id); $('p2').setAttribute('checked', '');"
                    "console.log(['p1', 'p2', 'p3', 'q1'].map(id => $(id).checked).join())",
                    "false,true,false,true"},
                   {"var $ = id => document.getElementById(id); var p4 = document.createElement('input');"
                    "p4.type = 'radio'; p4.name = 'p'; p4.setAttribute('checked', ''); $('p1').parentNode.append(p4);"
                    "console.log(['p1', 'p3'].map(id => $(id).checked).join(), p4.checked)",
                    "false,false true"},
                   {"var $ = id => document.getElementById(id); $('p3').checked = false;"
                    "console.log(['p1', 'p2', 'p3', 'q1'].map(id => $(id).checked).join())",
                    "false,false,false,true"},
               });
}

TEST(ElementState, FocusBlurAndCheckValidity) {
  // Disabled and hidden inputs are exempt from required. A textarea with only spaces has a value
  // and passes. The select s1 fails while its first option, with an empty value, is selected, and
  // passes once its options are replaced by 'z'. Checking rb satisfies ra, because a required
  // radio button needs only some member of its group checked. The form is valid only when all its
  // controls are, which takes all five changes in the last script.
  expect_cases("<!DOCTYPE html><body><input id=i><div id=d></div><form id=f>"
               "<input id=r required><input id=rv required value=x><input id=rd required disabled>"
               "<input id=cb type=checkbox required><input id=h type=hidden required>"
               "<input id=ra type=radio name=g required><input id=rb type=radio name=g>"
               "<textarea id=t required>  </textarea><textarea id=te required></textarea>"
               "<select id=s1 required><option value=''>pick</option><option>a</option></select>"
               "<select id=s2 required><option>a</option></select></form></body>",
               {
                   {"var $ = id => document.getElementById(id); $('i').focus(); var a = document.activeElement.id;"
                    "$('d').focus(); var b = document.activeElement.id; $('d').blur(); var c = document.activeElement.id;"
                    "$('i').blur(); console.log(a, b, c, document.activeElement.tagName);",
                    "i i i BODY"},
                   {"var $ = id => document.getElementById(id); console.log(['r', 'rv', 'rd', 'cb', 'h', 'ra', 't', 'te', 's1', "
                    "'s2', 'd'].map(id => id + '=' + $(id).checkValidity()).join(' '), $('f').reportValidity());",
                    "r=false rv=true rd=true cb=false h=true ra=false t=true te=false s1=false s2=true d=true false"},
                   // Without a layout no box holds the point: only the html element does.
                   {"console.log(document.elementFromPoint(NaN, 1), document.elementFromPoint(1, Infinity), "
                    "document.elementFromPoint(-1, 0), document.elementFromPoint(1, 1).tagName, "
                    "document.elementsFromPoint(2, 2).length, document.execCommand('COPY'), document.execCommand('bold'), "
                    "document.queryCommandSupported('SelectAll'), document.queryCommandSupported());",
                    "null null null HTML 1 true false true false"},
                   {"var $ = id => document.getElementById(id); $('rb').checked = true; $('cb').checked = true;"
                    "$('r').value = 'v'; $('te').value = 'w'; $('s1').innerHTML = '<option>z</option>';"
                    "console.log($('ra').checkValidity(), $('cb').checkValidity(), $('f').checkValidity());",
                    "true true true"},
               });
}

TEST(CreateEvent, InterfacesByLegacyNameAndRefusals) {
  const std::string_view page = "<!DOCTYPE html><body></body>";
  // Object.prototype.toString gives text such as "[object UIEvent]", and slice(8, -1) cuts it to
  // "UIEvent", the interface behind each legacy name. Names match in any letter case but must
  // match whole, so 'Eventsx' is refused, as is 'WheelEvent', which is an interface but no legacy
  // name. The event has an empty type until initEvent sets it.
  expect_cases(page, {
      {(kCatch + "var r = []; for (const n of ['Event', 'events', 'HTMLEvents', 'UIEvents', 'MouseEvents', 'customevent', "
                 "'TextEvent', 'SVGEvents']) r.push(Object.prototype.toString.call(document.createEvent(n)).slice(8, -1));"
                 "console.log(r.join(' '));")
           .c_str(),
       "Event Event Event UIEvent MouseEvent CustomEvent CompositionEvent Event"},
      {(kCatch + "console.log(nameOf(() => document.createEvent('WheelEvent')), nameOf(() => document.createEvent('')), "
                 "nameOf(() => document.createEvent()), nameOf(() => document.createEvent('Eventsx')));")
           .c_str(),
       "NotSupportedError NotSupportedError NotSupportedError NotSupportedError"},
      {"var e = document.createEvent('Event'); var before = e.type; e.initEvent('x', true, false);"
       "console.log(JSON.stringify(before), e.type, e.bubbles, e.cancelable, e.isTrusted);",
       "\"\" x true false false"},
  });
}

// The tree of the walker cases: root R with children A (holding A1 and a
// comment) and B (holding the text t), and a template whose contents are no
// child of it.
constexpr std::string_view kWalkPage =
    "<!DOCTYPE html><body><div id=R><p id=A><i id=A1></i><!--c--></p><p id=B>t</p>"
    "<template id=T><b id=inside></b></template></div></body>";

// Nodes are printed as the id for an element, '#' and the data for text, and '!' and the data for
// a comment. null is tested first, since its nodeType cannot be read. walk() calls the method
// named by step exactly count times without stopping at null, so a count past the end shows that
// further calls keep giving null.
const std::string kWalkPre =
    "var R = document.getElementById('R');\n"
    "function name(n) { return n === null ? 'null' : n.nodeType === 1 ? n.id : n.nodeType === 3 ? '#' + n.data : '!' + n.data; }\n"
    "function walk(w, step, count) { var out = []; for (var i = 0; i < count; i++) out.push(name(w[step]())); return out.join(' '); }\n";

// A walker starts on its root and nextNode moves off it first, so R is not in the forward lists,
// though previousNode can return to it. A call that gives null leaves currentNode alone: after
// lastChild finds only masked text in B, previousSibling still starts from B and gives A.
TEST(TreeWalker, MasksFiltersAndNullEnds) {
  // The filter answers 1, 2 and 3 mean accept, reject and skip. With A rejected, A1 is lost too,
  // giving "B T"; with A skipped, A1 still appears. The mask 4294967297 is 2^32 + 1 and so reads
  // as 1, elements only, while undefined means all node types. An error thrown by the filter
  // reaches the caller and leaves currentNode at R. A filter that calls its own walker gets
  // InvalidStateError, but the outer call still completes and returns A.
  expect_cases(kWalkPage, {
      {(kWalkPre + "console.log(walk(document.createTreeWalker(R), 'nextNode', 8));").c_str(),
       "A A1 !c B #t T null null"},
      {(kWalkPre + "console.log(walk(document.createTreeWalker(R, NodeFilter.SHOW_ELEMENT), 'nextNode', 6));").c_str(),
       "A A1 B T null null"},
      {(kWalkPre + "console.log(walk(document.createTreeWalker(R, NodeFilter.SHOW_TEXT | NodeFilter.SHOW_COMMENT), "
                   "'nextNode', 3));")
           .c_str(),
       "!c #t null"},
      // A rejected node hides its subtree, a skipped one only itself.
      {(kWalkPre + "var w = document.createTreeWalker(R, 1, n => n.id == 'A' ? 2 : 1); var s = document.createTreeWalker("
                   "R, 1, {acceptNode: n => n.id == 'A' ? 3 : 1}); console.log(walk(w, 'nextNode', 3) + ' / ' + "
                   "walk(s, 'nextNode', 4));")
           .c_str(),
       "B T null / A1 B T null"},
      {(kWalkPre + "var w = document.createTreeWalker(R, 1); w.currentNode = document.getElementById('T');"
                   "console.log(walk(w, 'previousNode', 4), name(w.currentNode), name(w.parentNode()), name(w.parentNode()));")
           .c_str(),
       "B A1 A R R null null"},
      {(kWalkPre + "var w = document.createTreeWalker(R, 1); console.log(name(w.firstChild()), name(w.nextSibling()), "
                   "name(w.lastChild()), name(w.previousSibling()), name(w.nextSibling()), name(w.nextSibling()), "
                   "name(w.currentNode));")
           .c_str(),
       "A B null A B T T"},
      // Outside the root, parentNode never climbs past it; the mask reads 2^32 modulo.
      {(kWalkPre + "var w = document.createTreeWalker(R, 4294967297); w.currentNode = document.documentElement;"
                   "console.log(name(w.parentNode()), w.whatToShow, name(document.createTreeWalker(R, undefined).root),"
                   "document.createTreeWalker(R, undefined).whatToShow);")
           .c_str(),
       "null 1 R 4294967295"},
      {(kWalkPre + kCatch + "var w = document.createTreeWalker(R, 1, {}); var z = document.createTreeWalker(R, 1, () => "
                            "{ throw {name: 'mine'}; }); var again; var r = document.createTreeWalker(R, 1, n => { "
                            "again = nameOf(() => r.nextNode()); return 1; });"
                            "console.log(nameOf(() => w.firstChild()), nameOf(() => z.nextNode()), name(z.currentNode),"
                            "name(r.nextNode()), again, nameOf(() => document.createTreeWalker(null)));")
           .c_str(),
       "TypeError mine R A InvalidStateError TypeError"},
  });
}

// The iterator visits the snapshot of its creation; the filter is asked as
// it steps; past the end the position stays on the last node.
TEST(NodeIterator, SnapshotMasksFilterAndTail) {
  // Unlike the walker, the iterator returns its root first. In the last case the filter skips the
  // P elements A and B but not what is inside A, giving R, A1, T, and the hr appended after
  // creation is not visited. The fourth call gives null with the position still on T, so going
  // back starts with A1, then R, then null, and ends with the pointer before R.
  expect_cases(kWalkPage, {
      {(kWalkPre + "console.log(walk(document.createNodeIterator(R), 'nextNode', 8));").c_str(),
       "R A A1 !c B #t T null"},
      {(kWalkPre + "console.log(walk(document.createNodeIterator(R, 4), 'nextNode', 2), '/', "
                   "walk(document.createNodeIterator(R, undefined), 'nextNode', 1));")
           .c_str(),
       "#t null / R"},
      {(kWalkPre + "var it = document.createNodeIterator(R, 1, n => n.nodeName == 'P' ? 3 : 1);"
                   "R.appendChild(document.createElement('hr')); console.log(walk(it, 'nextNode', 4), '/', "
                   "walk(it, 'previousNode', 3), name(it.referenceNode), it.pointerBeforeReferenceNode);")
           .c_str(),
       "R A1 T null / A1 R null R true"},
  });
}

}  // namespace dom_markup_test
