// Node members as page scripts read them (navigation over every node kind,
// names, the attribute list, reflections), the HTML serialiser, innerHTML
// assignment, live HTMLCollections and ImageData.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/thread.h"
#include "dom/shared_document.h"
#include "html/parser.h"
#include "js/buffers.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/page_scripts.h"
#include "js/vm.h"
#include "page_console.h"

namespace dom_node_members_test {

// Turns markup into a document behind the shared handle that the script runner and the collection
// factory both take. first_line uses it for script cases, and MissingSlotsGiveNoMembers calls it
// directly to build collections from C++ without running a script.
dom::SharedDocument parse_page(std::string_view html) {
  return dom::make_shared_document(html::parse_document(html));
}

// The console lines of one script run on an engine-sized stack.
std::vector<std::string> run_script(const dom::SharedDocument& doc, const std::string& text) {
  return js_test::page_console_lines(doc, text);
}

// Parses a fresh document for one script and returns the first line it logs. Because nothing is
// reused, a script may wreck its tree without affecting the next case. Later console lines are
// dropped, so a value that has to be compared must be in the first console.log of the script. A
// script that logs nothing, for instance because it threw before its console.log, shows up as "(no
// line)" and not as an out-of-range read.
std::string first_line(std::string_view page, const std::string& text) {
  dom::SharedDocument doc = parse_page(page);
  // Declarative shadow roots are attached as a separate step after parsing. It has to come before
  // the script, because ShadowRootLinks and ImportAndAdopt read shadowRoot from templates marked
  // with shadowrootmode and expect such a template to have left its host's child list.
  doc->borrow_mut()->attach_declarative_shadow_roots();
  std::vector<std::string> lines = run_script(doc, text);
  return lines.empty() ? std::string("(no line)") : lines.front();
}

// One script and the exact text of its first console line. Both members are borrowed pointers and
// the struct owns nothing. Tables passed inline may point into temporaries such as (pre +
// "...").c_str(), since those strings live until the whole expect_cases call has finished. A table
// kept in a named variable must point at literals or at strings that outlive it.
struct Case {
  const char* script;
  const char* want;
};

// Runs each case against its own parse of the same page, so the order of the cases does not matter
// and indices and counts can be worked out from the markup alone. A mismatch is reported with the
// script text and the loop goes on, so one run shows every failing case of the table.
void expect_cases(std::string_view page, const std::vector<Case>& cases) {
  // The left side is a std::string, so the comparison with the const char* goes by content and not
  // by address.
  for (const Case& c : cases) EXPECT_EQ(first_line(page, c.script), c.want) << c.script;
}

// Every navigation member on each node kind: a node without the relation
// reads null, element-only forms skip text and comments, template contents
// and shadow roots are nobody's children.
TEST(NodeMembers, NavigationOverEveryNodeKind) {
  // The markup is written without white space between tags, because a space or newline inside the
  // div would become a Text node and shift the counts. The div holds five children: text a, a
  // comment, p, i and text z, of which two are elements. That gives the "5 2" at the end of the
  // first case.
  const std::string_view page =
      "<!DOCTYPE html><body><div id=d>a<!--c--><p id=p>x</p><i id=i></i>z</div>"
      "<template id=t><b>1</b><u>2</u></template></body>";
  // Shared declarations for the longer cases. The helper n turns a node into a short word: null
  // and undefined print differently, so a member that does not exist cannot pass for an empty
  // relation. The document is tested before the id lookup, and other nodes print their id or, when
  // it is empty or not there, their nodeName.
  const std::string pre =
      "const d = document.getElementById('d'), p = document.getElementById('p'), t = document.getElementById('t');"
      "const text = d.firstChild, comment = text.nextSibling, last = d.lastChild, doctype = document.doctype;"
      "const n = (v) => v === null ? 'null' : v === undefined ? 'undef' : v === document ? 'doc' : (v.id || v.nodeName);";
  // The template case shows the two separate trees. The template element itself has no children,
  // while its content is a fragment of type 11 with a null parent and two elements. The parent of
  // b is that fragment and its next element sibling is u, so walking up from template contents
  // ends at the fragment and never reaches the page. A newly created empty fragment answers null
  // or 0 for the same members.
  expect_cases(page, {
      {"const d = document.getElementById('d'); console.log(d.firstChild.nodeName, d.lastChild.data, "
       "d.firstElementChild.id, d.lastElementChild.id, d.childElementCount, d.childNodes.length, d.children.length)",
       "#text z p i 2 5 2"},
      {(pre + "console.log(n(text.nextElementSibling), n(comment.previousSibling), n(p.previousSibling), "
              "n(p.previousElementSibling), n(p.nextElementSibling), n(last.nextSibling), n(text.previousSibling))")
           .c_str(),
       "null #text #comment null i null null"},
      {(pre + "console.log(n(document.documentElement.parentNode), n(document.documentElement.parentElement), "
              "n(document.parentNode), n(doctype.parentNode), n(doctype.nextSibling), n(p.firstChild.parentNode))")
           .c_str(),
       "doc null null doc HTML p"},
      {(pre + "const c = t.content; console.log(t.childNodes.length, n(t.firstChild), c.nodeType, n(c.parentNode), "
              "n(c.firstChild), n(c.lastElementChild), c.childElementCount, n(c.firstChild.parentNode), "
              "n(c.firstChild.nextElementSibling))")
           .c_str(),
       "0 null 11 null B U 2 #document-fragment U"},
      {(pre + "const f = document.createDocumentFragment(); console.log(n(f.firstChild), n(f.firstElementChild), "
              "f.childElementCount, n(f.parentNode), n(f.nextSibling), f.nodeName)")
           .c_str(),
       "null null 0 null null #document-fragment"},
      {(pre + "console.log(n(comment.firstChild), n(comment.firstElementChild), comment.childElementCount, "
              "n(doctype.firstChild), doctype.nodeType, doctype.nodeName, n(document.firstElementChild))")
           .c_str(),
       "null null 0 null 10 html HTML"},
  });
}

// The link between a host and its shadow root runs through shadowRoot and host and not through
// parentNode or childNodes. From inside, the root's parentNode is null; from outside, the host
// lists its light children alone.
TEST(NodeMembers, ShadowRootLinks) {
  const std::string_view page =
      "<body><div id=h><template shadowrootmode=open><b>in</b></template><i>light</i></div>"
      "<div id=c><template shadowrootmode=closed><b>x</b></template></div>";
  // After attachment the template is gone from the first host, so its first child is the i and its
  // child count is 1. The host member exists on the shadow root, while the host element reads
  // undefined for it. Assigning innerHTML on the root replaces the shadow children and leaves the
  // host's own innerHTML at the light i element.
  expect_cases(page, {
      {"const h = document.getElementById('h'), s = h.shadowRoot; console.log(s.nodeType, s.host === h, "
       "s.parentNode, s.firstChild.nodeName, h.firstChild.nodeName, h.childNodes.length, h.host)",
       "11 true null B I 1 undefined"},
      {"const h = document.getElementById('h'), s = h.shadowRoot; s.innerHTML = '<em>n</em>';"
       "console.log(s.innerHTML, s.firstChild.parentNode === s, h.innerHTML)",
       "<em>n</em> true <i>light</i>"},
      // The hidden entry attachShadow({mode: 'closed'}) writes, set by hand.
      {"const c = document.getElementById('c'); const open = c.shadowRoot.nodeType; c.__shadow_closed = true;"
       "console.log(open, c.shadowRoot, document.body.shadowRoot)",
       "11 null null"},
  });
}

TEST(NodeMembers, NamesTextAndReflections) {
  // The a element carries seven attributes in source order: id, href, class, title, tabindex,
  // hidden, accesskey. The index checks rely on that order, at[6] being accesskey. The text
  // t\xC3\xA9xt is five UTF-8 bytes but four UTF-16 code units, so a length of 4 shows that script
  // lengths do not count bytes. The x after \xA9 is not a hex digit, which is what ends the escape
  // there.
  const std::string_view page =
      "<body><a id=a href='/x' class=k title=T tabindex=' 3 ' hidden accesskey=q>t\xC3\xA9xt</a>"
      "<svg id=s><foreignObject id=f></foreignObject></svg><meta id=m content=c><script id=sc nonce=n></script>";
  // Reflected members convert and do not just copy: tabindex ' 3 ' reads as the number 3, a bare
  // hidden attribute reads as true, and a body without tabindex reads -1. Members that belong to
  // particular elements read undefined elsewhere, as content does on body and nonce does on the
  // link. Tag names are upper case for HTML elements, whereas the SVG names keep the case the
  // parser gave them.
  expect_cases(page, {
      {"const s = document.getElementById('s'), f = document.getElementById('f');"
       "console.log(s.tagName, s.nodeName, f.tagName, f.localName, s.namespaceURI)",
       "svg svg foreignObject foreignObject http://www.w3.org/2000/svg"},
      {"const a = document.getElementById('a'); console.log(a.tagName, a.localName, a.namespaceURI, "
       "document.namespaceURI, document.localName)",
       "A a http://www.w3.org/1999/xhtml null undefined"},
      {"const t = document.getElementById('a').firstChild; console.log(t.data, t.length, t.wholeText, t.nodeValue, "
       "document.body.nodeValue, document.body.data, document.body.wholeText)",
       "t\xC3\xA9xt 4 t\xC3\xA9xt t\xC3\xA9xt null undefined undefined"},
      {"const a = document.getElementById('a'); console.log(a.title, a.tabIndex, a.hidden, document.hidden, "
       "a.accessKey, a.role, a.inert, document.body.tabIndex, a.slot === '')",
       "T 3 true false q null false -1 true"},
      {"console.log(document.getElementById('m').content, document.body.content, "
       "document.getElementById('sc').nonce, document.getElementById('a').nonce)",
       "c undefined n undefined"},
      {"const at = document.getElementById('a').attributes; console.log(at.length, at[0].name, at[1].name, "
       "at[6].name, at.item(1).value, at.getNamedItem('title').value, at.getNamedItem('x'), at.item(9), at[2].specified)",
       "7 id href accesskey /x T null null true"},
      {"console.log(document.querySelector('svg').innerHTML, document.querySelector('svg').firstChild.attributes.length)",
       "<foreignObject id=\"f\"></foreignObject> 1"},
      {"console.log(document.body.attributes.length, document.getElementById('a').firstChild.attributes.length)",
       "0 0"},
      {"console.log(document.hasFocus(), document.body.queryCommandState(), document.body.queryCommandValue() === '', "
       "document.body.scrollIntoView(), typeof document.body.requestFullscreen().then, typeof document.body.getRootNode)",
       "true false true undefined function function"},
  });
}

// The attribute map asks its element on every call: length and the named
// members follow later changes, Attr values read and write the element's
// attribute (with mutation records), removed and moved Attrs change owner,
// and the map's own names are its indices and attribute names.
TEST(NodeMembers, AttributeMapFollowsItsElement) {
  // The div starts with id, x and y, the parser having lower-cased Y. In the first case adding z
  // and removing x leaves id, y, z, so the map read earlier answers length 3 and has z at index 2.
  // When y is removed its Attr has no owner, which is why the other element accepts it;
  // setNamedItem returns null there because nothing was replaced. Passing an Attr that is still
  // owned elsewhere gives InUseAttributeError, but setting it again on its own element returns the
  // same Attr.
  expect_cases("<body><div id=d x=1 Y=2></div><div id=e></div><svg id=s viewBox='0 0 1 1'></svg>",
               {
                   {"const d = document.getElementById('d'), m = d.attributes; d.setAttribute('z', '3');"
                    "d.removeAttribute('x'); console.log(m.length, m.item(2).name, m.getNamedItem('Z').value)",
                    "3 z 3"},
                   {"const d = document.getElementById('d'), a = d.attributes.getNamedItem('x');"
                    "const seen = []; new MutationObserver(r => {}).observe(d, {attributes: true});"
                    "a.value = '9'; const after = d.getAttribute('x'); d.setAttribute('x', '7');"
                    "console.log(after, a.value, a.nodeValue, a.textContent, a.nodeName, a.nodeType)",
                    "9 7 7 7 x 2"},
                   {"const d = document.getElementById('d'), e = document.getElementById('e'), m = d.attributes;"
                    "const r = m.removeNamedItem('y');"
                    "console.log(r.name, r.value, r.ownerElement, d.hasAttribute('y'), m.length,"
                    "  e.attributes.setNamedItem(r), e.getAttribute('y'), r.ownerElement === e)",
                    "y 2 null false 2 null 2 true"},
                   {"const d = document.getElementById('d'), e = document.getElementById('e');"
                    "const a = d.attributes.getNamedItem('x'); let err = '';"
                    "try { e.attributes.setNamedItem(a); } catch (x) { err += x.name; }"
                    "try { d.attributes.removeNamedItem('none'); } catch (x) { err += ' ' + x.name; }"
                    "try { d.attributes.setNamedItem({}); } catch (x) { err += ' ' + x.name; }"
                    "console.log(err, d.attributes.setNamedItem(a) === a)",
                    "InUseAttributeError NotFoundError TypeError true"},
                   {"const m = document.getElementById('d').attributes;"
                    "console.log(m.getNamedItemNS(null, 'x').value, m.getNamedItemNS('', 'y').value,"
                    "  m.getNamedItemNS('urn:x', 'x'), m.removeNamedItemNS(null, 'x').name, m.length)",
                    "1 2 null x 2"},
                   {"console.log(Object.getOwnPropertyNames(document.getElementById('d').attributes).join(),"
                    "  Object.getOwnPropertyNames(document.getElementById('s').attributes).join(),"
                    "  document.getElementById('d').attributes instanceof NamedNodeMap,"
                    "  document.getElementById('d').attributes[0] instanceof Attr)",
                    "0,1,2,id,x,y 0,1,id,viewBox true true"},
               });
}

// An element hands out one NamedNodeMap and one Attr per attribute for as
// long as the attribute is on it: reads by index, by name and through
// getAttributeNode give the same objects, the map's indices follow the
// element, and a removed Attr lets go of its element, keeping its value.
// document.createAttribute, setAttributeNode and removeAttributeNode.
TEST(NodeMembers, OneMapAndOneAttrPerAttribute) {
  // Index 0 is the id, so m[1] is a. After c is added and id removed the same map holds a, b, c,
  // and m[3] is undefined. Identity ends with removal: once a is removed and set again,
  // getAttributeNode gives a new object reading "new" while the old Attr keeps "1". The expected
  // text ",1" comes from join, which prints the null ownerElement as nothing.
  expect_cases("<body><div id=d a=1 b=2></div><div id=e></div>",
               {
                   {"const d = document.getElementById('d'), m = d.attributes, a = m[1];"
                    "console.log(m === d.attributes, a === m[1], a === m.a, a === m.getNamedItem('a'),"
                    "  a === d.getAttributeNode('a'), a === m.item(1), [...m][1] === a)",
                    "true true true true true true true"},
                   {"const d = document.getElementById('d'), m = d.attributes; d.setAttribute('c', '3');"
                    "d.removeAttribute('id'); console.log(m.length, m[0].name, m[2].name, m[3], 'c' in m, 2 in m, 3 in m)",
                    "3 a c undefined true true false"},
                   {"const d = document.getElementById('d'), a = d.getAttributeNode('a'); d.removeAttribute('a');"
                    "const gone = [a.ownerElement, a.value]; d.setAttribute('a', 'new');"
                    "console.log(gone.join(), d.getAttributeNode('a') === a, d.getAttributeNode('a').value, a.value)",
                    ",1 false new 1"},
                   {"const at = document.createAttribute('Data-X'); at.value = 'v';"
                    "const d = document.getElementById('d');"
                    "console.log(at.name, at.ownerElement, at instanceof Attr, d.setAttributeNode(at), d.getAttribute('data-x'),"
                    "  at.ownerElement === d, d.attributes['data-x'] === at, d.getAttributeNode('data-x') === at)",
                    "data-x null true null v true true true"},
                   {"const d = document.getElementById('d'), old = d.getAttributeNode('a'), at = document.createAttribute('a');"
                    "at.value = '5'; const r = d.setAttributeNode(at);"
                    "console.log(r === old, old.ownerElement, old.value, d.getAttribute('a'), d.getAttributeNode('a') === at)",
                    "true null 1 5 true"},
                   {"const d = document.getElementById('d'), e = document.getElementById('e'), a = d.getAttributeNode('b');"
                    "let err = ''; try { e.removeAttributeNode(a) } catch (x) { err += x.name }"
                    "try { e.setAttributeNode(a) } catch (x) { err += ' ' + x.name }"
                    "try { document.createAttribute('1x') } catch (x) { err += ' ' + x.name }"
                    "console.log(d.removeAttributeNode(a) === a, d.hasAttribute('b'), a.ownerElement, a.value, err)",
                    "true false null 2 NotFoundError InUseAttributeError InvalidCharacterError"},
               });
}

// document.createAttributeNS: the name split and checked as createElementNS
// checks it (never lower-cased), and setAttributeNodeNS storing the Attr in
// its namespace, replacing the one of the same namespace and local name
// whatever its prefix, apart from a plain attribute of the same name.
TEST(NodeMembers, NamespacedAttrsFromTheDocument) {
  // Returns the name of the exception, or 'none' when the call succeeds, so several refusals can
  // be joined into the one console line that is compared.
  const std::string err = "function err(f) { try { f(); return 'none' } catch (e) { return e.name } }";
  // join prints null as an empty field, so an unprefixed Attr without namespace or owner comes out
  // as |Bar|Bar||. The separators keep the five fields countable even when three of them are
  // empty.
  const std::string parts = "function parts(a) { return [a.prefix, a.localName, a.name, a.namespaceURI, a.ownerElement].join('|') }";
  // The element starts with id and a plain foo. Storing p:foo in urn:x adds a third attribute, and
  // getAttribute('foo') still reads "plain" because the qualified names differ. Storing other:foo
  // afterwards matches on namespace and local name, so it takes the place of p:foo and the count
  // stays at 3. The replaced Attr is returned, loses its owner and keeps the value 1; removing the
  // new one brings the count to 2.
  expect_cases("<body><div id=d foo=plain></div>",
               {
                   {(parts + "; console.log(parts(document.createAttributeNS('urn:x', 'p:Foo')),"
                             " parts(document.createAttributeNS(null, 'Bar')), parts(document.createAttributeNS('', 'q')))").c_str(),
                    "p|Foo|p:Foo|urn:x| |Bar|Bar|| |q|q||"},
                   {(err + "; console.log(err(() => document.createAttributeNS(null, 'p:q')),"
                           " err(() => document.createAttributeNS('urn:x', 'xml:q')),"
                           " err(() => document.createAttributeNS('urn:x', 'xmlns')),"
                           " err(() => document.createAttributeNS('http://www.w3.org/2000/xmlns/', 'q')),"
                           " err(() => document.createAttributeNS('urn:x', '1q')),"
                           " err(() => document.createAttributeNS('urn:x', 'a:b:c')),"
                           " err(() => document.createAttributeNS('http://www.w3.org/2000/xmlns/', 'xmlns:q')),"
                           " err(() => document.createAttributeNS('urn:x')))").c_str(),
                    "NamespaceError NamespaceError NamespaceError NamespaceError InvalidCharacterError "
                    "InvalidCharacterError none TypeError"},
                   {"const d = document.getElementById('d'), a = document.createAttributeNS('urn:x', 'p:foo'); a.value = '1';"
                    "const r = d.setAttributeNodeNS(a);"
                    "console.log(r, d.getAttributeNS('urn:x', 'foo'), d.getAttribute('foo'), d.getAttribute('p:foo'),"
                    "  d.attributes.length, a.ownerElement === d, d.getAttributeNodeNS('urn:x', 'foo') === a)",
                    "null 1 plain 1 3 true true"},
                   {"const d = document.getElementById('d'), a = document.createAttributeNS('urn:x', 'p:foo'); a.value = '1';"
                    "d.setAttributeNodeNS(a); const b = document.createAttributeNS('urn:x', 'other:foo'); b.value = '2';"
                    "const r = d.setAttributeNodeNS(b);"
                    "console.log(r === a, a.ownerElement, a.value, d.getAttributeNS('urn:x', 'foo'), d.attributes.length,"
                    "  d.getAttributeNodeNS('urn:x', 'foo') === b, d.removeAttributeNode(b) === b, d.attributes.length)",
                    "true null 1 2 3 true true 2"},
               });
}

// Refused tree changes throw DOMExceptions carrying their name and legacy code.
// createElementNS and the attribute natives with namespaces: names split at
// the first colon, the DOM exceptions of "validate and extract", attributes
// found by namespace and local name or by qualified name, and markup.
TEST(NodeMembers, NamespacedElementsAndAttributes) {
  const std::string_view page = "<body><svg id=s xlink:href=#a viewBox='0 0 1 1'></svg>";
  // Joins the four name parts so that a null prefix or namespace leaves an empty field. For
  // example createElementNS('', 'q') prints |q|q|, which shows that an empty namespace string has
  // become null.
  const std::string names = "function names(e) { return [e.prefix, e.localName, e.tagName, e.namespaceURI].join('|') }";
  // Prints both the name and the legacy numeric code, since page scripts may test either one.
  const std::string err = "function err(f) { try { f(); return 'none' } catch (e) { return e.name + ' ' + e.code } }";
  // The three-namespace case works through the lookup rules. p:x in urn:a gets 1 and x in urn:b
  // gets 2. Setting o:x in urn:a finds the existing urn:a entry by local name, so its value
  // becomes 4 and its prefix stays p. Plain setAttribute('x', '3') looks for the qualified name x
  // and finds the urn:b entry. Two attributes remain and serialise as p:x="4" x="3"; removing x
  // from urn:a then leaves the urn:b one in place.
  expect_cases(page, {
      {(names + "; console.log(names(document.createElementNS('http://www.w3.org/1999/xhtml', 'h:SPAN')))").c_str(),
       "h|SPAN|H:SPAN|http://www.w3.org/1999/xhtml"},
      {(names + "; console.log(names(document.createElementNS('urn:x', 'p:q')), names(document.createElementNS('', 'q')))").c_str(),
       "p|q|p:q|urn:x |q|q|"},
      {(names + "; var e = document.createElementNS('urn:x', 'q');"
                "console.log(e instanceof HTMLElement, e instanceof Element, e.ELEMENT_NODE, e.nodeValue)").c_str(),
       "false true 1 null"},
      // InvalidCharacterError (5) for what is not a QName, NamespaceError (14)
      // for prefixes without their namespace.
      {(err + "; console.log(['1a', 'a:', ':a', 'a:b:c', '\\u037Ea'].map(n => err(() => document.createElementNS('urn:x', n))).join())").c_str(),
       "InvalidCharacterError 5,InvalidCharacterError 5,InvalidCharacterError 5,InvalidCharacterError 5,InvalidCharacterError 5"},
      {(err + "; var X = 'http://www.w3.org/2000/xmlns/'; console.log([[null, 'a:b'], ['urn:x', 'xml:a'], ['urn:x', 'xmlns'],"
              "[X, 'a'], [X, 'xmlns:a'], ['http://www.w3.org/XML/1998/namespace', 'xml:a'], [null, '\\u0BC6a']]"
              ".map(a => err(() => document.createElementNS(a[0], a[1]))).join())").c_str(),
       "NamespaceError 14,NamespaceError 14,NamespaceError 14,NamespaceError 14,none,none,none"},
      {(err + "; console.log(err(() => document.createElement('a b')), err(() => document.body.setAttribute('1', '')))").c_str(),
       "InvalidCharacterError 5 InvalidCharacterError 5"},
      // The parser's xlink attribute answers both ways; SVG names keep their case.
      {"var s = document.getElementById('s'); var a = s.getAttributeNode('xlink:href');"
       "console.log(s.getAttribute('xlink:href'), s.getAttributeNS('http://www.w3.org/1999/xlink', 'href'),"
       "s.getAttribute('viewBox'), a.prefix, a.localName, a.namespaceURI, a.ownerElement === s)",
       "#a #a 0 0 1 1 xlink href http://www.w3.org/1999/xlink true"},
      // One local name in three namespaces; the first by qualified name wins
      // for getAttribute and setAttribute.
      {"var d = document.createElement('div'); d.setAttributeNS('urn:a', 'p:x', '1'); d.setAttributeNS('urn:b', 'x', '2');"
       "d.setAttributeNS('urn:a', 'o:x', '4'); d.setAttribute('x', '3');"
       "var out = [d.getAttributeNS('urn:a', 'x'), d.getAttributeNS('urn:b', 'x'), d.getAttribute('p:x'), d.attributes.length,"
       "d.attributes[0].name, d.outerHTML]; d.removeAttributeNS('urn:a', 'x');"
       "out.push(d.hasAttributeNS('urn:a', 'x'), d.hasAttributeNS('urn:b', 'x'), String(d.getAttributeNS('urn:c', 'x')));"
       "console.log(out.join(' '))",
       "4 3 4 2 p:x <div p:x=\"4\" x=\"3\"></div> false true null"},
      {"var n = document.createElementNS('urn:q', 'q:r'); n.setAttributeNS('http://www.w3.org/XML/1998/namespace', 'xml:lang', 'en');"
       "n.appendChild(document.createElementNS('urn:q', 's')); console.log(n.outerHTML)",
       "<q:r xml:lang=\"en\"><s></s></q:r>"},
  });
}

// normalize() drops empty Text nodes and merges runs, below the receiver
// only and not into template contents; style reads and writes the style
// attribute's declarations.
// setAttribute: the name checked as an XML Name, lowercased on HTML
// elements only, the value converted once; rewriting keeps the attribute's
// place and a namespaced attribute of the same qualified name is the one set.
TEST(NodeMembers, SetAttributeNamesAndValues) {
  // Gives 'ok' or the exception name for each candidate, so the expected list lines up one to one
  // with the array of names in the first case.
  const std::string err = "function err(f) { try { f(); return 'ok' } catch (e) { return e.name } }";
  expect_cases("<!doctype html><body><svg id=s></svg>",
               {{(err + "; console.log(['a', '_a', 'a-b.c9', 'a:b', ':', 'é', '\\u00B7a', 'a\\u00B7', '1a', '-a', '.a', "
                        "'a b', '', 'a\"', 'a\\u037E'].map(n => err(() => document.body.setAttribute(n, ''))).join())")
                    .c_str(),
                 "ok,ok,ok,ok,ok,ok,InvalidCharacterError,ok,InvalidCharacterError,InvalidCharacterError,"
                 "InvalidCharacterError,InvalidCharacterError,InvalidCharacterError,InvalidCharacterError,"
                 "InvalidCharacterError"},
                {"var b = document.body, s = document.getElementById('s');"
                 "b.setAttribute('DATA-X', 1); b.setAttribute('data-x', 2); s.setAttribute('viewBox', '0 0 1 1');"
                 "console.log(b.getAttributeNames().join(), b.getAttribute('Data-X'), s.getAttributeNames().join())",
                 "data-x 2 id,viewBox"},
                {"var b = document.body; b.setAttribute('a', 'x'); b.setAttribute('z', 'y'); b.setAttribute('a', null);"
                 "b.setAttribute('n', {toString() { return 'obj' }}); b.setAttribute('u');"
                 "console.log(b.getAttributeNames().join(), b.getAttribute('a'), b.getAttribute('n'), b.getAttribute('u'))",
                 "a,z,n,u null obj undefined"},
                {"var d = document.createElement('div'); d.setAttributeNS('urn:a', 'p:q', '1'); d.setAttribute('p:q', '2');"
                 "console.log(d.attributes.length, d.getAttributeNS('urn:a', 'q'), d.attributes[0].prefix)",
                 "1 2 p"},
                {"var b = document.body; b.setAttribute('x', '\\uD800y');"
                 "console.log(b.getAttribute('x').length, b.getAttribute('x').charCodeAt(0).toString(16))",
                 "2 fffd"}});
}

TEST(NodeMembers, NormalizeAndTheStyleDeclaration) {
  // The style value is in double quotes so that it can hold url('a;b'). The semicolon inside the
  // quoted URL is there to catch a declaration splitter that cuts at every semicolon.
  const std::string_view page =
      "<body><p id=p>a</p><template id=t>x</template><div id=d style=\"color: red; background: url('a;b')\">";
  // Before normalize() the paragraph holds a, an empty text, b, an i element, c and another empty
  // text, six nodes. Merging leaves ab, i and c, so three; the element between them keeps the runs
  // apart. The template content keeps its two Text nodes, x and y. In the style case an empty
  // value removes the declaration, property names match in any case, and assigning cssText
  // rewrites the attribute in a regular form, dropping the empty entries and the word without a
  // colon.
  expect_cases(page, {
      {"var p = document.getElementById('p'), t = document.getElementById('t');"
       "[['', 'b'], ['c', '']].forEach(function (pair, i) { pair.forEach(function (x) {"
       " p.appendChild(document.createTextNode(x)) }); if (!i) p.appendChild(document.createElement('i')) });"
       "t.content.appendChild(document.createTextNode('y')); var before = p.childNodes.length; document.body.normalize();"
       "console.log(before, p.childNodes.length, p.firstChild.data, p.lastChild.data, t.content.childNodes.length)",
       "6 3 ab c 2"},
      {"var d = document.getElementById('d'); var s = d.style;"
       "var out = [s === d.style, s.color, s.background, s.display === ''];"
       "s.display = 'none'; s.color = ''; out.push(d.getAttribute('style'));"
       "s.setProperty('Margin-Top', '3px'); out.push(s.marginTop, s.removeProperty('margin-top'), s.getPropertyValue('margin-top') === '');"
       "s.cssText = 'width:1px;;HEIGHT: 2px ; bad'; out.push(d.getAttribute('style'), typeof document.createTextNode('').style);"
       "console.log(out.join(' | '))",
       "true | red | url('a;b') | true | background: url('a;b'); display: none; | 3px | 3px | true | "
       "width: 1px; height: 2px; | undefined"},
  });
}

TEST(NodeMembers, RefusedTreeChangesThrowDomExceptions) {
  // Each closure breaks a different rule: removing a node that is not a child, appending an
  // ancestor, inserting before a reference that is not a child, and replacing the document's own
  // element through outerHTML. The loop gathers the outcomes into one array and logs once, because
  // first_line compares one line. A call that did not throw would leave 'none' in its position.
  expect_cases("<body><div id=d><p id=p></p></div>", {
      {"const d = document.getElementById('d'); const r = [];"
       "for (const f of [() => d.removeChild(document.body), () => d.appendChild(document.documentElement),"
       "                 () => d.insertBefore(document.createElement('i'), document.body),"
       "                 () => document.documentElement.outerHTML = '']) {"
       "  try { f(); r.push('none') } catch (e) { r.push(e.name + ' ' + e.code) } }"
       "console.log(r.join())",
       "NotFoundError 8,HierarchyRequestError 3,NotFoundError 8,NoModificationAllowedError 7"},
  });
}

// The serialiser on parsed documents: the escape tables, raw-text parents,
// void elements, template contents, foreign elements and doctypes.
TEST(HtmlSerializer, EscapesRawTextVoidsAndTemplates) {
  // Body markup and the serialisation expected after a round trip through the parser. It is kept
  // apart from Case because these rows are checked directly from C++ and run no script.
  struct SerializeCase {
    const char* body;
    const char* want;
  };
  // Escaping depends on where the text sits. In an attribute value the double quote, the angle
  // brackets, the ampersand and the no-break space are escaped; in ordinary text the quote stays
  // as it is; under style, script, xmp and noscript nothing is touched. Some rows differ from
  // their input because of the parser: it drops the first newline after pre, textarea and listing,
  // so two newlines come back as one, and a br inside svg closes the svg and lands after it.
  const std::vector<SerializeCase> cases = {
      {"<p title='a&amp;b \"q\" <x> &nbsp;'>1 &lt; 2 &gt; 0 &amp; \"q\" &nbsp;</p>",
       "<p title=\"a&amp;b &quot;q&quot; &lt;x&gt; &nbsp;\">1 &lt; 2 &gt; 0 &amp; \"q\" &nbsp;</p>"},
      {"<style>a>b{x:'&amp;'}</style><script>if (a<b && c) {}</script><xmp><&></xmp><noscript><&></noscript>",
       "<style>a>b{x:'&amp;'}</style><script>if (a<b && c) {}</script><xmp><&></xmp><noscript><&></noscript>"},
      {"<img src='a&b'><br><input><hr><wbr>x", "<img src=\"a&amp;b\"><br><input><hr><wbr>x"},
      {"<template><i>t</i>&amp;</template>", "<template><i>t</i>&amp;</template>"},
      {"<pre>\n\nx</pre><textarea>\ny</textarea><listing>\n\nz</listing>",
       "<pre>\nx</pre><textarea>y</textarea><listing>\nz</listing>"},
      {"<svg viewBox='0 0 1 1'><a xlink:href='#u'/><br/></svg><math><mi>x</mi></math>",
       "<svg viewBox=\"0 0 1 1\"><a xlink:href=\"#u\"></a></svg><br><math><mi>x</mi></math>"},
      {"<!--a&b<c>--><p>x</p>", "<!--a&b<c>--><p>x</p>"},
  };
  for (const SerializeCase& c : cases) {
    dom::Document doc = html::parse_document(std::string("<body>") + c.body);
    // The html element's children are head at index 0 and body at index 1. The size test guards
    // the index, so a parse that produced no body ends in the assertion below and not in a read
    // past the end of the child list.
    const std::optional<size_t> body = doc.node(*html::document_element(doc)).children.size() > 1
                                           ? std::optional<size_t>(doc.node(*html::document_element(doc)).children[1])
                                           : std::nullopt;
    ASSERT_TRUE(body);
    // serialize_children leaves out the tags of the node it is given, so the wanted text starts
    // directly with the content of the body.
    EXPECT_EQ(js::serialize_children(doc, *body), c.want) << c.body;
  }
  dom::Document doc = html::parse_document("<!DOCTYPE html><title>t</title>");
  // From the root node the output includes the doctype and the head and body that the parser
  // supplied, although the input names neither element.
  EXPECT_EQ(js::serialize_html(doc, doc.root()), "<!DOCTYPE html><html><head><title>t</title></head><body></body></html>");
  // Ids that serialize_html has no markup for yield an empty string and no failure. That covers a
  // Text node passed directly and an id beyond the end of the node table, which doc.size() + 10 is
  // sure to be.
  const size_t text = doc.create_text("a<b");
  EXPECT_EQ(js::serialize_html(doc, text), "");
  EXPECT_EQ(js::serialize_html(doc, doc.size() + 10), "");
}

// Guards against a serialiser that calls itself once per level. A million nested elements would
// need a million native frames, and the call here is made on the test's own stack, without the
// larger engine stack that other tests ask for.
TEST(HtmlSerializer, AMillionDeepChainSerialises) {
  constexpr size_t kDepth = 1'000'000;
  dom::Document doc;
  size_t leaf = doc.create_element("div");
  const size_t top = leaf;
  // Starts at 1 because the div already counts as the first level, so the loop adds kDepth - 1 b
  // elements, each inside the previous one.
  for (size_t i = 1; i < kDepth; ++i) {
    const size_t child = doc.create_element("b");
    // A refused append would leave the chain short and make the length check below meaningless, so
    // the test stops here at once.
    ASSERT_TRUE(doc.append_child(leaf, child));
    leaf = child;
  }
  const std::string out = js::serialize_html(doc, top);
  // The length follows from the tags: 5 for <div>, 6 for </div> and 7 for each <b></b> pair. With
  // 999,999 b elements that is 11 + 6,999,993 = 7,000,004 characters. Checking the size shows that
  // no level was skipped without building a second string of that length.
  EXPECT_EQ(out.size(), 5 + 6 + (kDepth - 1) * 7);
  EXPECT_TRUE(out.starts_with("<div><b><b>"));
  EXPECT_TRUE(out.ends_with("</b></b></div>"));
}

TEST(InnerHtml, AssignmentReplacesChildrenInContext) {
  // The targets are chosen for their parsing context: a tbody, where a bare tr is valid, a
  // template, whose markup belongs in its content, and ordinary div and p elements. The page has
  // no doctype, so the document has a single child, which the text and document case depends on.
  const std::string_view page = "<body><div id=d>old<i>x</i></div><table><tbody id=tb></tbody></table>"
                                "<template id=t><s>old</s></template><p id=p>t</p>";
  // The receiver decides how the markup is read. A tr survives in the tbody and in the template,
  // while on a plain fragment the td tags are dropped and its text is kept, giving c<u>u</u>.
  // Scripts inserted this way are in the tree but do not run, so window.ran stays 0 with two
  // script elements found. Text nodes and the document have no innerHTML behaviour, so assigning
  // there changes no tree. A string of 64 * 1024 * 1024 characters is refused with a catchable
  // RangeError.
  expect_cases(page, {
      {"const d = document.getElementById('d'); const old = d.firstChild;"
       "d.innerHTML = `<p title='a\"b'>x &amp; y<br></p><template><i>t</i></template>`;"
       "console.log(d.children.length, d.firstElementChild.nextSibling.tagName, "
       "d.lastElementChild.content.childNodes.length, old.parentNode, d.innerHTML)",
       "2 TEMPLATE 1 null <p title=\"a&quot;b\">x &amp; y<br></p><template><i>t</i></template>"},
      {"const b = document.getElementById('tb'); b.innerHTML = '<tr><td>1</td></tr>';"
       "console.log(b.firstChild.tagName, b.rows.length, b.innerHTML)",
       "TR 1 <tr><td>1</td></tr>"},
      {"const t = document.getElementById('t'); t.innerHTML = '<tr><td>n</td></tr>';"
       "console.log(t.childNodes.length, t.content.childNodes.length, t.content.firstChild.tagName, t.innerHTML, "
       "t.outerHTML)",
       "0 1 TR <tr><td>n</td></tr> <template id=\"t\"><tr><td>n</td></tr></template>"},
      {"const d = document.getElementById('d'); const before = d.childNodes.length; d.innerHTML = '';"
       "console.log(before, d.childNodes.length, d.innerHTML === '')",
       "2 0 true"},
      {"const p = document.getElementById('p'); p.innerHTML = { toString() { return '<b>o</b>' } };"
       "p.firstChild.innerHTML = '<i>1</i>'; p.firstChild.firstChild.innerHTML = 1; const one = p.innerHTML;"
       "p.innerHTML = null; console.log(one, p.childNodes.length, document.createElement('br').innerHTML === '')",
       "<b><i>1</i></b> 0 true"},
      {"window.ran = 0; const d = document.getElementById('d');"
       "d.innerHTML = '<script>window.ran = 1<\\/script><div><script>window.ran = 2<\\/script></div>';"
       "console.log(window.ran, d.getElementsByTagName('script').length)",
       "0 2"},
      {"const t = document.getElementById('p').firstChild; t.innerHTML = '<b>x</b>'; document.innerHTML = '<i>y</i>';"
       "const f = document.createDocumentFragment(); f.innerHTML = '<td>c</td><u>u</u>';"
       "console.log(t.data, document.childNodes.length, document.body.getElementsByTagName('i').length, f.innerHTML)",
       "t 1 1 c<u>u</u>"},
      {"try { document.body.innerHTML = 'x'.repeat(64 * 1024 * 1024) } catch (e) { console.log(String(e)) }",
       "RangeError: markup too large"},
  });
}

// outerHTML assignment: the node gives way to the nodes parsed in its
// parent's context; no parent, nothing; the document's child refuses.
TEST(OuterHtml, AssignmentReplacesTheNodeInItsParentsContext) {
  const std::string_view page = "<body><div id=a><span id=s>old</span></div><table><tbody id=tb><tr><td>1</td></tr>"
                                "</tbody></table><div id=c><i></i></div>";
  // The parent and not the replaced node supplies the context: inside tbody the stray td gets a
  // row of its own, so one row becomes two. A detached element has no parent to replace it in and
  // stays <em></em>. Under a fragment the td tags are dropped, leaving a Text node and u, hence 2
  // children. On a Text node outerHTML is just an ordinary property, so the last child list still
  // holds its one #text. Replacing the i with a script does not run it.
  expect_cases(page, {
      {"const s = document.getElementById('s'); s.outerHTML = '<b>1</b>text<i>2</i>';"
       "console.log(s.parentNode, document.getElementById('a').innerHTML)",
       "null <b>1</b>text<i>2</i>"},
      {"const tb = document.getElementById('tb'); tb.firstChild.outerHTML = '<tr><td>z</td></tr><td>y</td>';"
       "console.log(tb.innerHTML)",
       "<tr><td>z</td></tr><tr><td>y</td></tr>"},
      {"const e = document.createElement('em'); e.outerHTML = '<q></q>'; console.log(e.outerHTML)", "<em></em>"},
      {"try { document.documentElement.outerHTML = '<p>'; console.log('no throw') }"
       "catch (e) { console.log(e.name, e.code, document.body !== null) }",
       "NoModificationAllowedError 7 true"},
      {"const f = document.createDocumentFragment(); const d = document.createElement('div'); f.appendChild(d);"
       "d.outerHTML = '<td>x</td><u>u</u>'; console.log(f.childNodes.length, f.firstChild.nodeName, f.lastChild.nodeName)",
       "2 #text U"},
      {"window.ran = 0; const c = document.getElementById('c');"
       "c.firstChild.outerHTML = '<script>window.ran = 1<\\/script>'; console.log(window.ran, c.innerHTML)",
       "0 <script>window.ran = 1</script>"},
      {"const c = document.getElementById('c'); c.firstChild.outerHTML = ''; const t = document.createTextNode('t');"
       "c.appendChild(t); t.outerHTML = '<b></b>'; console.log(c.childNodes.length, c.firstChild.nodeName)",
       "1 #text"},
      {"try { document.getElementById('s').outerHTML = 'x'.repeat(64 * 1024 * 1024) } catch (e) { console.log(String(e)) }",
       "RangeError: markup too large"},
  });
}

// Markup assignment converts an object as ToString does: toString first,
// valueOf when toString is not callable.
TEST(InnerHtml, ObjectsConvertThroughToPrimitive) {
  // The second case offers both methods with different answers, 'pass' and 'fail', so calling them
  // in the wrong order is visible. When both return objects there is no primitive to use, and the
  // TypeError has to reach the assigning script.
  expect_cases("<body><p id=p></p>", {
      {"const p = document.getElementById('p'); p.innerHTML = { toString: undefined, valueOf() { return '<b>v</b>' } };"
       "console.log(p.innerHTML)",
       "<b>v</b>"},
      {"const p = document.getElementById('p'); p.innerHTML = { toString() { return 'pass' }, valueOf() { return 'fail' } };"
       "console.log(p.innerHTML)",
       "pass"},
      {"const p = document.getElementById('p');"
       "try { p.innerHTML = { toString() { return {} }, valueOf() { return {} } } } catch (e) { console.log(e.name) }",
       "TypeError"},
  });
}

TEST(HtmlCollection, LiveMembersItemAndNamedItem) {
  // Three p elements and one span, with class lists that overlap in different orders: 'a b', 'a'
  // and 'b a'. A search for both classes should find the first paragraph and the span at the
  // start, whatever the order of the tokens.
  const std::string_view page =
      "<body><div id=r><p class='a b' name=x id=p1></p><p class=a id=x></p><span class='b a'></span>"
      "<p id=p3 name=x></p></div>";
  // Removing a paragraph takes the collection's length from 3 to 2, and appending another brings
  // it back to 3 without a new lookup. The new one is created as 'P' and still counts, since
  // createElement lower-cases the name. The last case shows that class tokens are compared as
  // plain text and not read as selectors: 'a,b' is a single token, and the array ['a', 'b']
  // becomes that same string and finds the same element. The final 8 counts html, head, body, the
  // div, three p and the span.
  expect_cases(page, {
      {"const r = document.getElementById('r'); const c = r.getElementsByTagName('p');"
       "const before = c.length; r.removeChild(c[0]); const during = c.length; r.appendChild(document.createElement('P'));"
       "console.log(before, during, c.length, c[0].id, c[5], 0 in c, 3 in c, c === c)",
       "3 2 3 x undefined true false true"},
      {"const c = document.getElementsByTagName('p');"
       "console.log(c.item(1.7).id, c.item('1').id, c.item(-1), c.item(NaN), c.item(), c.item(-0).id, c.item(1e300))",
       "x x null null null p1 null"},
      {"const c = document.getElementsByTagName('p');"
       "console.log(c.namedItem('x').id, c.namedItem('p3').id, c.namedItem('none'), c.namedItem(), "
       "Object.keys(c).includes('item'))",
       "x p3 null null false"},
      {"const c = document.getElementById('r').getElementsByClassName('  a   b '); const it = c[Symbol.iterator]();"
       "document.getElementById('x').className = 'b a'; const ids = []; for (const e of it) ids.push(e.tagName);"
       "console.log(ids.join(), c.length, document.getElementsByClassName('').length, [...c].length)",
       "P,SPAN 3 0 3"},
      {"document.body.innerHTML += '<template><p class=a></p></template>'; "
       "console.log(document.getElementsByTagName('p').length, document.querySelectorAll('p').length, "
       "document.querySelector('template').content.querySelectorAll('p').length)",
       "3 3 1"},
      {"document.body.firstChild.className = 'q:1 2x a,b \"q\" (x] -'; const n = (s) => document.getElementsByClassName(s).length;"
       "console.log(n('q:1'), n('2x'), n('a,b'), n('a'), n('\"q\"'), n('(x]'), n('-'), n(['a', 'b']), "
       "document.getElementsByTagName('*').length)",
       "1 1 1 3 1 1 1 1 8"},
  });
}

// A collection without its root slot has no members.
// childNodes is a live NodeList and children a live HTMLCollection, each
// the same object on every read; array methods that only read take them.
// Named properties: a member by id, else an HTML member by name, read
// after the collection's own members and script's expandos; the supported
// names list each id and name once; a NodeList has none.
TEST(HtmlCollection, NamedPropertiesFollowTheTree) {
  // The page packs in the awkward names: a repeated id, an empty id and an element whose id is
  // length. Among four spans the names come out as a, n1, n2, so the empty id adds nothing and the
  // second a is not listed again. The urn:x span raises the length to 5 but its name attribute is
  // ignored, as it is not an HTML element. The paragraph with id length does not hide the real
  // length, which stays the number 5.
  expect_cases("<body><span id=a name=n1></span><span name=n2></span><span id=''></span>"
               "<span id=a></span><p id=length></p>",
               {
                   {"const c = document.getElementsByTagName('span');"
                    "const f = document.createElementNS('urn:x', 'span'); f.setAttribute('name', 'foreign');"
                    "document.body.append(f);"
                    "console.log(c.a === c[0], c.n2 === c[1], c.n1 === c[0], c.foreign, c.missing, c.length,"
                    "  'a' in c, 'n2' in c, 'missing' in c)",
                    "true true true undefined undefined 5 true true false"},
                   {"const c = document.getElementsByTagName('span');"
                    "console.log(Object.getOwnPropertyNames(c).join())",
                    "0,1,2,3,a,n1,n2"},
                   {"const c = document.getElementsByTagName('span'); c.extra = 1;"
                    "const s = document.createElement('span'); s.id = 'late'; document.body.append(s);"
                    "console.log(c.late === s, Object.getOwnPropertyNames(c).join(), c.item === c.namedItem ? 'x' : 'ok')",
                    "true 0,1,2,3,4,a,n1,n2,late,extra ok"},
                   {"const all = document.body.getElementsByTagName('*');"
                    "console.log(all.length, all.length === 5, typeof all.item, document.body.childNodes.a)",
                    "5 true function undefined"},
               });
}

// A collection's indices and the names no member of its prototype hides are
// its own read-only properties (names not enumerable): writes to them are
// refused, silently or with a TypeError in strict code, and a name the
// prototype holds ("item") stays the method. The same for an attribute map.
TEST(HtmlCollection, MembersAreReadOnlyOwnProperties) {
  // Prints the descriptor flags in the order writable, enumerable, configurable, then whether the
  // descriptor's value is what a normal read gives. 'none' means the object has no own property of
  // that name, which is how length on the attribute map answers.
  const std::string d = "function d(o, k) { const x = Object.getOwnPropertyDescriptor(o, k);"
                        " return x ? [x.writable, x.enumerable, x.configurable, x.value === o[k]].join('/') : 'none' }";
  // Indices print false/true/true/true and names false/false/true/true, so Object.keys lists just
  // 0,1 although both spans have ids. The second span's id is item, and c.item is still the
  // method. An unrelated name such as other can be written freely. In the attribute map x is m[1],
  // because id comes first in the markup.
  expect_cases("<body><span id=a></span><span id=item></span><div id=m x=1></div>",
               {
                   {(d + "; const c = document.getElementsByTagName('span');"
                         "console.log(d(c, 'a'), d(c, 0), d(c, 2), d(c, 'missing'),"
                         "  c.hasOwnProperty('a'), Object.keys(c).join())").c_str(),
                    "false/false/true/true false/true/true/true none none true 0,1"},
                   {"const c = document.getElementsByTagName('span'), a = document.getElementById('a');"
                    "c.a = 5; c[0] = 6; c.other = 7;"
                    "let strict = ''; (function () { 'use strict'; try { c.a = 1 } catch (e) { strict = e.name } })();"
                    "console.log(c.a === a, c[0] === a, c.other, strict, typeof c.item)",
                    "true true 7 TypeError function"},
                   {(d + "; const m = document.getElementById('m').attributes; m.x = 1;"
                         "console.log(d(m, 'x'), d(m, 0), m.x === m[1], d(m, 'length'))").c_str(),
                    "false/false/true/true false/true/true/true true none"},
               });
}

TEST(HtmlCollection, ChildListsAreLiveAndKept) {
  // The bare t between the two list items makes childNodes and children differ: three nodes
  // against two elements. The template has an element in its content and none of its own.
  const std::string_view page = "<body><ul id=u><li id=a>1</li>t<li id=b name=n>2</li></ul>"
                                "<template id=t><i></i></template>";
  // Appending a comment grows childNodes to 4 and leaves children at 2. Removing the first li then
  // leaves text, li and comment, so item(2) is the comment, item(3) is null and the sole element
  // child is b. The iteration methods are the very functions of Array.prototype, and forEach
  // passes the list itself as its third argument. Nodes without children, such as a Text node,
  // still give a list with length 0.
  expect_cases(page, {
      {"const u = document.getElementById('u'); const c = u.childNodes, k = u.children;"
       "console.log(c === u.childNodes, k === u.children, String(c), String(k), c instanceof NodeList, "
       "k instanceof HTMLCollection, c instanceof HTMLCollection, k instanceof NodeList)",
       "true true [object NodeList] [object HTMLCollection] true true false false"},
      {"const u = document.getElementById('u'); const c = u.childNodes, k = u.children;"
       "u.appendChild(document.createComment('x')); const grown = [c.length, k.length].join();"
       "u.removeChild(u.firstChild);"
       "console.log(grown, c.length, k.length, c[0].nodeName, c.item(2).nodeName, c.item(3), 2 in c, 3 in c, k[0].id)",
       "4,2 3 1 #text #comment null true false b"},
      {"const c = document.getElementById('u').childNodes; const seen = []; let self = null;"
       "c.forEach(function (v, i, list) { seen.push(i + v.nodeName); self = list; });"
       "console.log(seen.join(), self === c, [...c.keys()].join(), [...c.entries()][1][1].nodeName, [...c].length, "
       "c.keys === Array.prototype.keys, c[Symbol.iterator] === Array.prototype[Symbol.iterator], typeof c.namedItem)",
       "0LI,1#text,2LI true 0,1,2 #text 3 true true undefined"},
      {"const u = document.getElementById('u'); const k = u.children;"
       "console.log(k.namedItem('n').id, Object.keys(u.childNodes).join(), Array.prototype.slice.call(k).length, "
       "Array.prototype.indexOf.call(u.childNodes, k[1]), Array.from(k).map(e => e.id).join())",
       "b 0,1,2 2 2 a,b"},
      {"const t = document.getElementById('t'); console.log(t.childNodes.length, t.children.length, "
       "t.content.childNodes.length, document.createTextNode('x').childNodes.length, document.childNodes.length)",
       "0 0 1 0 1"},
  });
}

// Class names compare exactly in standards mode and ASCII case-insensitively
// in quirks mode, where other letters (the Kelvin sign) still differ.
TEST(HtmlCollection, ClassNamesFollowTheDocumentMode) {
  // One script serves both documents, so a differing count can come only from the document mode.
  // The final lookup holds a space and a real tab, which the C++ literal puts into the script, and
  // must yield no tokens and therefore no elements. The string is a named variable, so its c_str()
  // stays valid through both calls.
  const std::string script =
      "const c = document.getElementsByClassName('A a'); const k = document.getElementsByClassName('\u212a');"
      "console.log(document.compatMode, c.length, k.length, document.getElementsByClassName('k').length,"
      "document.body.getElementsByClassName(' \t').length)";
  // In standards mode 'A a' needs both spellings, which html has ('a A') and body has not ('a a'),
  // giving 1. In quirks mode the two tokens fold together and body matches too, giving 2. In the
  // same way k finds one div and then two, whereas the Kelvin sign finds its own div in both modes
  // because folding covers ASCII letters only.
  const std::string body = "<body class='a a'><div class=k></div><div class=K></div><div class='\xE2\x84\xAA'></div>";
  expect_cases("<!DOCTYPE html><html class='a A'>" + body, {{script.c_str(), "CSS1Compat 1 1 1 0"}});
  expect_cases("<html class='a A'>" + body, {{script.c_str(), "BackCompat 2 1 2 0"}});
}

// Tag names: HTML elements by the name in lower case, SVG and MathML
// elements by the name exactly as given; template contents stay out.
TEST(HtmlCollection, TagNamesFollowTheElementsNamespace) {
  // 'DIV' and 'div' both find the one HTML div, while for SVG only 'foreignObject' and 'svg' match
  // as written. The 7 for '*' is html, head, body, svg, foreignObject, div and template; the div
  // inside the template is in neither count.
  expect_cases("<!DOCTYPE html><body><svg><foreignObject></foreignObject></svg><DIV></DIV>"
               "<template><div></div></template>",
               {{"const n = ['foreignObject', 'foreignobject', 'FOREIGNOBJECT', 'DIV', 'div', 'svg', 'SVG', '*'];"
                 "console.log(n.map(t => document.getElementsByTagName(t).length).join())",
                 "1,0,0,1,1,1,0,7"}});
}

// Calls the collection functions directly from C++, with inputs a page script could not easily
// build. The body runs on the engine-sized stack, as the script cases do.
TEST(HtmlCollection, MissingSlotsGiveNoMembers) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    // An object that carries the collection marker but has no root or name behind it. It must read
    // as empty, and so must a plain number, so code that asks for members need not check the kind
    // of value first.
    const js::Value bare = js::Value::object_from_pairs({{"__htmlcollection__", js::Value::boolean(true)}});
    EXPECT_TRUE(js::live_collection_nodes(bare).empty());
    EXPECT_TRUE(js::live_collection_nodes(js::Value::number(1)).empty());
    dom::SharedDocument doc = parse_page("<p>");
    const js::Value all = js::make_html_collection(doc, 0, "*");
    // The four nodes are html, head, body and the p, the first three supplied by the parser. Node
    // 0 is the starting point of the search and is not counted itself. An empty tag name matches
    // nothing, unlike the '*' here.
    EXPECT_EQ(js::live_collection_nodes(all).size(), 4u);
    EXPECT_TRUE(js::live_collection_nodes(js::make_html_collection(doc, 0, "")).empty());
  });
}

// Checks the size arithmetic as well as the pixels. The work sits in a lambda returning nothing,
// which the ASSERT macros require; a failed one leaves the lambda, not the process.
TEST(ImageData, ZeroedPixelsAndTheCheckedSize) {
  base::run_with_stack(base::kEngineThreadStack, [] {
    js::Completion made = js::make_image_data(2, 3);
    ASSERT_FALSE(made.thrown);
    EXPECT_EQ(js::get_member(made.value, "width").to_number(), 2);
    EXPECT_EQ(js::get_member(made.value, "colorSpace").to_string(), "srgb");
    js::Value data = js::get_member(made.value, "data");
    // Four bytes per pixel: 2 * 3 * 4 = 24. The next check reads index 23, the last byte, to show
    // that the buffer reaches that far and starts out as zero.
    EXPECT_EQ(js::get_member(data, "length").to_number(), 24);
    EXPECT_EQ(js::typed_array_get_index(data, js::Value::number(23))->to_number(), 0);
    // A zero in either dimension gives an empty buffer and no error. The pair of 0 and the largest
    // 64-bit number matters because a limit check that divides by a dimension, or that tests each
    // side alone, could go wrong on it.
    for (auto [w, h] : {std::pair<uint64_t, uint64_t>{0, 5}, {7, 0}, {0, ~uint64_t{0}}}) {
      js::Completion empty = js::make_image_data(w, h);
      ASSERT_FALSE(empty.thrown) << w << "x" << h;
      EXPECT_EQ(js::get_member(js::get_member(empty.value, "data"), "length").to_number(), 0);
    }
    // The first size, 8193 by 8192, is 67,117,056 pixels or 268,468,224 bytes, a product that fits
    // in 64 bits and is still refused. The other two overflow: 2^32 times 2^32 wraps to 0 in
    // 64-bit arithmetic, so a plain multiplication would take that image for an empty one. The
    // size therefore has to be tested before or without wrapping.
    for (auto [w, h] : {std::pair<uint64_t, uint64_t>{8193, 8192}, {~uint64_t{0}, 2}, {uint64_t{1} << 32, uint64_t{1} << 32}}) {
      js::Completion refused = js::make_image_data(w, h);
      EXPECT_TRUE(refused.thrown) << w << "x" << h;
      // The refusal arrives as a thrown completion whose value is the error object, so its text
      // can be read in the same way as a normal result.
      EXPECT_EQ(refused.value.to_string(), "RangeError: image data too large");
    }
  });
}


// The tree methods: insertions through the DOM pre-insertion checks (the
// exception name and legacy code of each refusal, the tree unchanged after
// one), the ChildNode and ParentNode methods with fragments and strings,
// copies, comparisons and normalize.
TEST(NodeTree, InsertionsAndTheirRefusals) {
  const std::string_view page = "<body><div id=p><i id=a></i><b id=b></b></div>";
  // kids lists the child node names in order, so one string shows both membership and position.
  // err adds the code only when there is one: DOM exceptions print as "NotFoundError 8", a
  // TypeError as its bare name.
  const std::string setup =
      "var p = document.getElementById('p'), a = document.getElementById('a'), b = document.getElementById('b');"
      "function kids(n) { return Array.prototype.map.call(n.childNodes, k => k.nodeName).join(',') }"
      "function err(f) { try { f(); return 'none' } catch (e) { return e.name + (e.code === undefined ? '' : ' ' + e.code) } };";
  // Returns a new string by value, and the cases take c_str() from it. That pointer is good only
  // until the end of the expect_cases call, so these rows must stay inline in the call and not
  // move into a named vector.
  auto with = [&](const char* body) { return setup + body; };
  // The order cases can be followed by hand. a.after(b, 'y', x) gives I, B, text, X, and
  // b.before(a) then moves a to where it already stood. append(1, null) adds two Text nodes, "1"
  // and "null". In the refusal cases the children are listed again after the calls, because a
  // check made after the first change would leave a half-moved tree. The empty ends in " null
  // HierarchyRequestError 3 " are the child list of an emptied p, printed before and after the
  // refusal.
  expect_cases(page, {
      // insertBefore with a fragment moves its children in order and empties it.
      {with("var f = document.createDocumentFragment(); f.append('x', document.createElement('u'));"
            "var r = p.insertBefore(f, b); console.log(kids(p), f.childNodes.length, r === f)").c_str(),
       "I,#text,U,B 0 true"},
      // A null reference appends; the node moves from its old place.
      {with("p.insertBefore(a, null); console.log(kids(p))").c_str(), "B,I"},
      {with("var c = document.createElement('s'); var old = p.replaceChild(c, a); console.log(kids(p), old === a, a.parentNode)").c_str(),
       "S,B true null"},
      // An ancestor into its own subtree: HierarchyRequestError, nothing changes.
      {with("console.log(err(() => a.appendChild(p)), err(() => p.appendChild(p)), err(() => a.insertBefore(document.body, null)),"
            " kids(p), p.parentNode === document.body)").c_str(),
       "HierarchyRequestError 3 HierarchyRequestError 3 HierarchyRequestError 3 I,B true"},
      // Leaf parents, a foreign reference child, a second document element,
      // text in the document, a doctype inside an element, non-nodes.
      {with("var t = document.createTextNode('t');"
            "console.log([() => t.appendChild(document.createElement('x')), () => p.insertBefore(a, t),"
            " () => document.appendChild(document.createElement('html')), () => document.appendChild(t),"
            " () => p.appendChild(document.implementation.createDocumentType('html', '', '')), () => p.appendChild(null), () => p.removeChild(t),"
            " () => p.replaceChild(t, t), () => Node.prototype.insertBefore.call(t, a, null)].map(err).join())").c_str(),
       "HierarchyRequestError 3,NotFoundError 8,HierarchyRequestError 3,HierarchyRequestError 3,"
       "HierarchyRequestError 3,TypeError,NotFoundError 8,NotFoundError 8,HierarchyRequestError 3"},
      // before, after, replaceWith skip over their own arguments.
      {with("var x = document.createElement('x'); a.after(b, 'y', x); b.before(a); console.log(kids(p));"
            " x.replaceWith('r', a); console.log(kids(p)); document.createElement('q').before('z'); console.log('ok')").c_str(),
       "I,B,#text,X"},
      {with("p.prepend('s', a); p.append(1, null); console.log(kids(p), p.lastChild.data, p.firstChild.data);"
            " p.replaceChildren(b, 'k'); console.log(kids(p))").c_str(),
       "#text,I,B,#text,#text null s"},
      {with("p.replaceChildren(); console.log(kids(p), a.parentNode, err(() => p.replaceChildren(p)), kids(p))").c_str(),
       " null HierarchyRequestError 3 "},
      // insertAdjacentElement and insertAdjacentText: the four positions in
      // any case, null outside a parent, SyntaxError for another word.
      {with("var x = document.createElement('x'); a.insertAdjacentElement('AfterEnd', x); p.insertAdjacentText('afterbegin', 't');"
            " a.insertAdjacentElement('beforeBegin', document.createElement('y')); var lone = document.createElement('z');"
            " console.log(kids(p), lone.insertAdjacentElement('afterend', x), err(() => a.insertAdjacentText('inside', 'q')),"
            " err(() => a.insertAdjacentElement('afterend', 'q')))").c_str(),
       "#text,Y,I,X,B null SyntaxError 12 TypeError"},
  });
}

TEST(NodeTree, CopiesComparisonsAndNormalize) {
  const std::string_view page = "<body><div id=p title=t class=c><i id=a>one</i><b id=b></b></div><!--c-->";
  const std::string setup =
      "var p = document.getElementById('p'), a = document.getElementById('a'), b = document.getElementById('b');";
  auto with = [&](const char* body) { return setup + body; };
  // Position values are sums of bits: a inside p is 16 + 4 = 20 and the reverse is 8 + 2 = 10. For
  // a disconnected node the two directions add up to 72, that is 35 + 37, so they must agree on
  // one order. The normalize case starts with one, empty, two, empty, a comment, empty, three and
  // ends with onetwo, the comment and three. A shallow copy equals its source only when the source
  // has no children, hence the false for s.
  expect_cases(page, {
      {with("var s = p.cloneNode(), d = p.cloneNode(true); console.log(s.childNodes.length, s.getAttribute('title'),"
            " s.attributes[2].name, d.innerHTML, d.parentNode, d.isEqualNode(p), s.isEqualNode(p), d === p)").c_str(),
       "0 t class <i id=\"a\">one</i><b id=\"b\"></b> null true false false"},
      // DOM §4.4: 20 contained and following, 10 containing and preceding,
      // 4 and 2 for siblings, 0 for itself, 35 or 37 when disconnected.
      {with("var c = p.compareDocumentPosition.bind(p), x = document.createElement('x');"
            " console.log(c(a), a.compareDocumentPosition(p), a.compareDocumentPosition(b), b.compareDocumentPosition(a),"
            " c(p), [33, 35, 37].includes(c(x)), c(x) + x.compareDocumentPosition(p), Node.DOCUMENT_POSITION_CONTAINED_BY)").c_str(),
       "20 10 4 2 0 true 72 16"},
      {with("console.log(p.contains(p), p.contains(a.firstChild), a.contains(p), p.contains(null), a.isSameNode(a),"
            " document.implementation.createHTMLDocument('').body.contains(a))").c_str(),
       "true true false false true false"},
      {with("a.append('', 'two', ''); a.appendChild(document.createComment('k')); a.append('', 'three');"
            " a.normalize(); console.log(a.childNodes.length, a.firstChild.data, a.lastChild.data)").c_str(),
       "3 onetwo three"},
      // A node of another document moves in: the same node, out of its old tree.
      {with("var doc = document.implementation.createHTMLDocument('d'); var e = doc.createElement('em');"
            " doc.body.appendChild(e); var got = p.appendChild(e); console.log(got.parentNode === p, doc.body.childNodes.length,"
            " got.ownerDocument === document, doc.title, doc.documentElement.nodeName, got === e, e.parentNode === p)").c_str(),
       "true 0 true d HTML true true"},
  });
}

// importNode copies into the receiver (shallow unless asked), adoptNode
// takes the node out of its parent; documents cannot be either, shadow
// roots cannot be adopted.
TEST(NodeTree, ImportAndAdopt) {
  // The second div gets a real shadow root from its template when first_line prepares the page.
  // The refusal case needs one, since shadow roots are turned down differently from documents.
  const std::string_view page =
      "<body><div id=p title=t><i id=a>one</i></div><div id=h><template shadowrootmode=open><b>s</b></template></div>";
  // Creates a second document for the copies and moves to cross into. The helper name reports the
  // exception name without its code, which is enough to tell the refusals apart.
  const std::string setup =
      "var p = document.getElementById('p'), a = document.getElementById('a');"
      " var doc = document.implementation.createHTMLDocument('d');"
      " function name(f) { try { f(); return 'none'; } catch (e) { return e.name; } }";
  auto with = [&](const char* body) { return setup + body; };
  // The two operations differ in identity. importNode leaves the source where it is and returns a
  // new, parentless node owned by the receiver, even when source and receiver are the same
  // document. adoptNode returns the very node it was given, with its parent link cleared and its
  // children kept. A shadow root gives NotSupportedError on import but HierarchyRequestError on
  // adoption, and a value that is not a node gives TypeError.
  expect_cases(page, {
      {with("var s = doc.importNode(p), d = doc.importNode(p, true);"
            " console.log(s.ownerDocument === doc, s.childNodes.length, s.getAttribute('title'), d.innerHTML,"
            " d.parentNode, p.parentNode.nodeName, typeof Document.prototype.importNode)").c_str(),
       "true 0 t <i id=\"a\">one</i> null BODY function"},
      {with("var c = document.importNode(a, true); console.log(c === a, c.ownerDocument === document,"
            " c.textContent, a.parentNode === p)").c_str(),
       "false true one true"},
      {with("var e = doc.createElement('em'); e.textContent = 'x'; doc.body.appendChild(e);"
            " var got = document.adoptNode(e); console.log(got.ownerDocument === document, got.parentNode,"
            " got.textContent, doc.body.childNodes.length, got === e)").c_str(),
       "true null x 0 true"},
      {with("var got = document.adoptNode(a); console.log(got === a, a.parentNode, p.childNodes.length,"
            " a.ownerDocument === document)").c_str(),
       "true null 0 true"},
      {with("var sr = document.getElementById('h').shadowRoot;"
            " console.log(name(() => doc.importNode(document)), name(() => doc.importNode(sr)),"
            " name(() => doc.adoptNode(document)), name(() => doc.adoptNode(sr)), name(() => doc.importNode(5)))").c_str(),
       "NotSupportedError NotSupportedError NotSupportedError HierarchyRequestError TypeError"},
  });
}

// DOMException: thrown ones and constructed ones answer instanceof, carry
// name, message and the legacy code; the constants sit on the interface.
TEST(NodeTree, DomExceptionsByNameAndCode) {
  // The legacy code is derived from the name, also for exceptions made by script: 'SyntaxError'
  // gives 12, and the default name 'Error' has no legacy code and gives 0. A DOMException is an
  // instance of Error as well, but a plain Error is not a DOMException. The abort reason shows
  // that the same class is used outside the tree methods.
  expect_cases("<body>", {
      {"var e; try { document.body.removeChild(document.createElement('x')) } catch (x) { e = x }"
       " var made = new DOMException('m', 'SyntaxError'), plain = new DOMException();"
       " console.log(e instanceof DOMException, e instanceof Error, e.name, e.code, e.message, made.code, made.message,"
       " plain.name, plain.code, DOMException.NOT_FOUND_ERR, DOMException.prototype.HIERARCHY_REQUEST_ERR,"
       " new Error('x') instanceof DOMException, {} instanceof DOMException)",
       "true true NotFoundError 8 the node to be removed is not a child of this node 12 m Error 0 8 3 false false"},
      // A wrapper's constructor is its most specific interface object.
      {"console.log(document.body.constructor === HTMLBodyElement, document.createTextNode('').constructor.name,"
       " document.constructor === HTMLDocument, document.createElement('zz').constructor.name)",
       "true Text true HTMLUnknownElement"},
      {"var s = AbortSignal.abort(); console.log(s.reason instanceof DOMException, s.reason.name, s.reason.code)",
       "true AbortError 20"},
  });
}

// Character data in UTF-16 code units; textContent per node kind.
TEST(NodeTree, CharacterDataAndTextContent) {
  const std::string err = "function err(f) { try { f(); return 'none' } catch (e) { return e.name + ' ' + e.code } };";
  expect_cases("<body><p id=p>x</p>", {
      {(err + "var t = document.createTextNode('a\\u{1F600}b'); t.appendData('c'); t.insertData(3, 'I');"
              " t.replaceData(0, 1, 'A'); console.log(t.length, t.data, t.substringData(1, 2) === '\\u{1F600}',"
              " err(() => t.deleteData(9, 1)), err(() => t.substringData(-1, 1))); t.deleteData(1, 2);"
              " console.log(t.data)").c_str(),
       "6 A\xF0\x9F\x98\x80Ibc true IndexSizeError 1 IndexSizeError 1"},
      {"var p = document.getElementById('p'), t = p.firstChild; t.data = 'hello'; var u = t.splitText(2);"
       " console.log(p.childNodes.length, t.data, u.data, u.previousSibling === t, document.createComment('c').splitText)",
       "2 he llo true undefined"},
      {"var p = document.getElementById('p'); p.textContent = null; var n = p.childNodes.length; p.textContent = 'q';"
       " p.firstChild.nodeValue = undefined; console.log(n, JSON.stringify(p.textContent), document.textContent,"
       " document.createComment('k').textContent, p.nodeValue); p.nodeValue = 'z'; console.log(p.childNodes.length)",
       "0 \"\" null k null"},
  });
}

// Trees built by script many levels deep go through the walks on explicit
// stacks.
TEST(NodeTree, DeepTreesUseNoNativeRecursion) {
  // The copy is taken before normalize(), so it keeps the three Text nodes a, empty and b at its
  // deepest level while the original ends with the single node ab. The final false therefore
  // requires isEqualNode to get down through 100,000 levels to find the difference. The 20 and 10
  // are the containment values for the top and the deepest node, again with the whole depth
  // between them.
  expect_cases("<body>", {
      {"var top = document.createElement('div'), n = top; for (var i = 0; i < 100000; i++) {"
       " var c = document.createElement('div'); n.appendChild(c); n = c } n.append('a', '', 'b');"
       " var copy = top.cloneNode(true); top.normalize(); console.log(top.contains(n), n.childNodes.length,"
       " top.compareDocumentPosition(n), n.compareDocumentPosition(top), copy.isEqualNode(top))",
       "true 1 20 10 false"},
  });
}

}  // namespace dom_node_members_test

namespace dom_node_members_test {

// The per-element rules built-ins map lists with, one row each: entry pairs,
// index keys, the range text cut, node wrappers, child-node arguments, JSON
// array elements and named groups.
TEST(ElementMappingSteps, OneOutputPerInputInOrder) {
  // The div holds a single b element and no text, so the child counts below start from 1.
  const std::string_view page = "<!DOCTYPE html><body><div id=d><b id=b></b></div></body>";
  const std::string pre = "const d = document.getElementById('d'), b = document.getElementById('b');";
  const std::vector<Case> cases = {
      {"console.log([...[].entries()].length, JSON.stringify([...[7, 'x'].entries()]))", "0 [[0,7],[1,\"x\"]]"},
      {"const it = [9].entries(); const e = it.next().value; console.log(Array.isArray(e), typeof e[0], e.length)",
       "true number 2"},
      {"console.log(JSON.stringify(Object.keys([4, 5, 6])), JSON.stringify(Object.entries([])))",
       "[\"0\",\"1\",\"2\"] []"},
      {"const o = {}; const a = [o]; console.log(Object.entries(a)[0][1] === o, Object.values(['p', 'q']).join())",
       "true p,q"},
      // Range offsets count UTF-16 code units (DOM §4.2): the pair of U+1F308 counts twice.
      {"const t = document.createTextNode('abcde'); d.append(t); const r = document.createRange();"
       " r.setStart(t, 1); r.setEnd(t, 3); r.deleteContents(); console.log(t.data)",
       "ade"},
      {"const t = document.createTextNode('a\\u{1F308}bcd'); d.append(t); const r = document.createRange();"
       " r.setStart(t, 1); r.setEnd(t, 3); r.deleteContents(); console.log(t.data, t.length)",
       "abcd 4"},
      {"const t = document.createTextNode('\\u00E9xyz\\u00E9'); d.append(t); const r = document.createRange();"
       " r.setStart(t, 1); r.setEnd(t, 3); r.deleteContents(); console.log(t.data)",
       "\u00E9z\u00E9"},
      {"const before = d.childNodes.length; d.append(5, b); const last = d.lastChild;"
       " console.log(d.childNodes.length - before, last === b, last.previousSibling.nodeType,"
       " last.previousSibling.data, typeof last.previousSibling.data)",
       "1 true 3 5 string"},
      {"d.prepend(null, undefined, {}); console.log(d.childNodes.length, d.firstChild.data,"
       " d.firstChild.nextSibling.data, d.childNodes[2].data)",
       "4 null undefined [object Object]"},
      {"b.before(1.5); b.after(true); b.replaceWith(b, 'r'); console.log(d.textContent)", "1.5rtrue"},
      {"console.log(d.childNodes[0] === b, d.children[0] === b, [...d.childNodes].length)", "true true 1"},
      {"console.log(JSON.stringify([undefined, () => 1, Symbol('s'), 2]), JSON.stringify([[]], null, 1))",
       "[null,null,null,2] [\n []\n]"},
      {"const m = 'ab'.match(/(?<x>a)(?<y>z)?(?<w>b)/);"
       " console.log(m.groups.x, m.groups.y, 'y' in m.groups, m.groups.w, Object.keys(m.groups).join())",
       "a undefined true b x,y,w"},
  };
  // The joined string is a temporary that lives through first_line, which returns its result by
  // value, so nothing points into it afterwards.
  for (const Case& c : cases) EXPECT_EQ(first_line(page, pre + c.script), c.want) << c.script;

  // The entry pairs of a class list over its tokens, and of no tokens.
  base::run_with_stack(base::kEngineThreadStack, [] {
    // The token x appears twice on purpose: pairs go by position, so a repeated token gets a pair
    // of its own and is not folded into the first.
    const std::vector<js::Value> pairs = js::token_entry_pairs({"x", "y", "x"});
    std::vector<std::string> texts;
    for (const js::Value& p : pairs) {
      // Converting a pair to text gives "0,x" whether the key is the number 0 or the string "0".
      // The type is therefore recorded in front, so that a string key would show up as "other:".
      const bool numbered = js::get_index(p, js::Value::number(0)).is_number();
      texts.push_back((numbered ? "number:" : "other:") + p.to_string());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"number:0,x", "number:1,y", "number:2,x"}));
    // An empty list has to give an empty result and not one pair of blanks; the same holds for the
    // index pairs.
    EXPECT_TRUE(js::token_entry_pairs({}).empty());
    EXPECT_TRUE(js::index_entry_pairs({}).empty());
  });
}

}  // namespace dom_node_members_test
