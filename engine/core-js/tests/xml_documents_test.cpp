// XML documents script makes: DOMParser's XML types and their error
// documents, createDocument's XMLDocument, CDATA sections, and the XML
// serialisation reading back what was parsed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "page_console.h"

namespace xml_documents_test {

// Every test runs in this HTML page, so `document` is an HTML document in the expressions. The
// cases that set it against XML documents rely on that, such as createElement('Foo') giving the
// tagName FOO.
constexpr std::string_view kPage = "<!doctype html><body>";

// A script expression and the exact line it has to print. Results are compared as text: a boolean
// as "true", a number as "4", and an exception as "threw " and the error's name.
struct Case {
  const char* expression;
  const char* expected;
};

// Hands all expressions over in one call after the prelude, so they can use its variables, and
// matches lines to cases by position. A failed ASSERT leaves only this helper, so calls to it
// stand last in their tests.
void expect_each(const std::string& prelude, const std::vector<Case>& cases) {
  std::vector<std::string> expressions;
  for (const Case& c : cases) expressions.emplace_back(c.expression);
  const std::vector<std::string> lines = js_test::expression_lines(kPage, prelude, expressions);
  // Checked before the loop, which indexes lines by the case number and would read past the end if
  // fewer lines came back.
  ASSERT_EQ(lines.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i], cases[i].expected) << cases[i].expression;
}

// Script put before each test's own. parseFromString reports bad XML by returning a document, not
// by throwing, so failed() looks at the root's local name and namespace together. The text ends in
// a line feed, so more script can be appended directly.
constexpr const char* kParse = R"(
  function parse(text, type) { return new DOMParser().parseFromString(text, type || 'application/xml'); }
  function failed(text) {
    var root = parse(text).documentElement;
    return root.localName === 'parsererror' && root.namespaceURI === 'http://www.mozilla.org/newlayout/xml/parsererror.xml';
  }
  var s = new XMLSerializer();
)";

// Names keep their case, which the root's last child E shows. The whatToShow bits are 1 shifted by
// the node type less one: 0x40 is type 7, 0x8 type 4 and 0x4 type 3. In the entity case the first
// declaration of x wins, and its &#65; is A, so &x; reads yA.
TEST(XmlDocuments, ParseNamesNamespacesAndNodesAsWritten) {
  // The root's children are, in order, b:c, the comment, the processing instruction and E; the
  // cases index them by these positions. In plain, the hexadecimal reference &#x41; and the
  // decimal &#66; give A and B, hence xAB. Inside b:c the text t< and the CDATA section stay two
  // nodes, so lastChild is the section.
  expect_each(std::string(kParse) + R"(
    var d = parse('<?xml version="1.0"?><r xmlns="urn:a" xmlns:b="urn:b" b:at="1 &amp; 2" plain="x&#x41;&#66;"><b:c>t&lt;<![CDATA[<raw>&]]></b:c><!--k--><?pi data?><E/></r>');
    var r = d.documentElement, c = r.firstChild;
  )",
              {{"d.contentType + ' ' + Object.prototype.toString.call(d)", "application/xml [object Document]"},
               {"d instanceof Document && !(d instanceof XMLDocument)", "true"},
               {"r.namespaceURI + ' ' + r.tagName + ' ' + r.lastChild.tagName", "urn:a r E"},
               {"c.tagName + ' ' + c.localName + ' ' + c.prefix + ' ' + c.namespaceURI", "b:c c b urn:b"},
               {"r.getAttributeNS('urn:b', 'at') + ' ' + r.getAttribute('plain')", "1 & 2 xAB"},
               {"c.lastChild.nodeType + ' ' + c.lastChild.nodeName + ' ' + c.lastChild.data", "4 #cdata-section <raw>&"},
               {"c.lastChild instanceof CDATASection && c.lastChild instanceof Text", "true"},
               {"r.childNodes[1].nodeType + ' ' + r.childNodes[2].target + ' ' + r.childNodes[2].data", "8 pi data"},
               {"parse('<a/>', 'image/svg+xml').contentType + ' ' + parse('<a/>', 'text/xml').contentType",
                "image/svg+xml text/xml"},
               // Line ends become line feeds; white space in attributes spaces.
               {"JSON.stringify(parse('<a v=\"1\\t2\\n3\">x\\r\\ny</a>').documentElement.getAttribute('v'))", "\"1 2 3\""},
               {"JSON.stringify(parse('<a>x\\r\\ny</a>').documentElement.textContent)", "\"x\\ny\""},
               // Internal entities of the subset; the doctype keeps no trace of it.
               {"(function () { var e = parse('<!DOCTYPE foo [ <!ENTITY x \"y&#65;\"> <!ENTITY x \"second\"> ]><foo a=\"&x;\">&x;</foo>');"
                " return s.serializeToString(e.documentElement) + ' ' + s.serializeToString(e.doctype) + ' [' + e.doctype.publicId + ']'; })()",
                "<foo a=\"yA\">yA</foo> <!DOCTYPE foo> []"},
               {"parse('<a/>').baseURI === document.baseURI && typeof document.baseURI", "string"},
               {"parse('<a/>').location + ' ' + (document.location !== null)", "null true"},
               // NodeFilter's whatToShow tells each kind apart.
               {"[0x40, 0x8, 0x4].map(function (show) { var n = d.createNodeIterator(d, show).nextNode(); return n.nodeName; }).join()",
                "pi,#cdata-section,#text"}});
}

// Each failing text breaks one rule, such as an undeclared prefix, a repeated attribute, a second
// root or an empty input. The cases expecting false matter as much: without them a parser that
// refused everything would pass the rows above. There the quoted ] in an entity's value must not
// end the internal subset.
TEST(XmlDocuments, TextThatIsNotWellFormedGivesAnErrorDocument) {
  expect_each(kParse, {{"failed('<a>')", "true"},
                       {"failed('<a></b>')", "true"},
                       {"failed(\"<a b='1' b='2'/>\")", "true"},
                       {"failed('<p:a/>')", "true"},
                       {"failed('<a>&nope;</a>')", "true"},
                       {"failed('<a>&#0;</a>')", "true"},
                       {"failed('<a/><b/>')", "true"},
                       {"failed('text<a/>')", "true"},
                       {"failed('')", "true"},
                       {"failed('<a x=1/>')", "true"},
                       {"failed('<a><!-- x -- y --></a>')", "true"},
                       {"failed('<a>]]></a>')", "true"},
                       {"failed('<![CDATA[x]]><a/>')", "true"},
                       // An entity's value is expanded one level only; markup
                       // in it is parsed in place and must be balanced there
                       // (chromium's DOMParser agrees on these).
                       {"failed('<!DOCTYPE a [<!ENTITY x \"y\"><!ENTITY z \"&x;&x;\">]><a>&z;</a>')", "true"},
                       {"failed('<!DOCTYPE a [<!ENTITY x \"<b>\">]><a>&x;</a>')", "true"},
                       {"new XMLSerializer().serializeToString(parse('<!DOCTYPE a [<!ENTITY t \"<i>in</i> text\">]>"
                        "<a>one &t; two &t;</a>').documentElement)",
                        "<a>one <i>in</i> text two <i>in</i> text</a>"},
                       // Well-formed ones, for contrast.
                       {"failed('<!DOCTYPE a [<!ENTITY e \"]\">]><a/>')", "false"},
                       {"failed(' <a/> <!--after--> ')", "false"},
                       {"parse('<a>').documentElement.textContent.indexOf('unclosed element') >= 0", "true"}});
}

// The content type follows the namespace given to createDocument: XHTML and SVG have their own,
// and urn:z falls back to application/xml. Data holding ]]> is refused, since it would end the
// section early once written out.
TEST(XmlDocuments, CreateDocumentAndCdataSections) {
  // cd stays attached to x's root, and the serialisation case expects it there. The other cases
  // therefore work on clones or imported copies; appending cd itself to the div would take it out
  // of x. Importing is also how the HTML document gets a section it cannot create.
  expect_each(std::string(kParse) + R"(
    var x = document.implementation.createDocument('urn:z', 'z:root', null);
    var cd = x.createCDATASection('a<b');
    x.documentElement.appendChild(cd);
  )",
              {{"Object.prototype.toString.call(x) + ' ' + (x instanceof XMLDocument) + ' ' + x.contentType",
                "[object XMLDocument] true application/xml"},
               {"document.implementation.createDocument('http://www.w3.org/1999/xhtml', 'html', null).contentType",
                "application/xhtml+xml"},
               {"document.implementation.createDocument('http://www.w3.org/2000/svg', 'svg', null).contentType",
                "image/svg+xml"},
               {"document.createCDATASection('x')", "threw NotSupportedError"},
               {"x.createCDATASection('a]]>b')", "threw InvalidCharacterError"},
               {"cd.cloneNode().nodeType + ' ' + cd.cloneNode().data", "4 a<b"},
               {"document.importNode(cd).nodeType", "4"},
               {"s.serializeToString(x)", "<z:root xmlns:z=\"urn:z\"><![CDATA[a<b]]></z:root>"},
               // In an HTML document's markup a CDATA section is text.
               {"(function () { var d = document.createElement('div'); d.appendChild(document.importNode(cd)); return d.innerHTML; })()",
                "a&lt;b"}});
}

// DOM §4.5 createElement: only an HTML document lowercases the name, and
// only HTML and XHTML documents make HTML elements. DOMParser's XML types
// give plain Documents (HTML's parseFromString makes "a new Document"),
// createDocument an XMLDocument.
TEST(XmlDocuments, CreateElementFollowsTheDocumentsTypeAndParsedXmlIsAPlainDocument) {
  // The mixed case of Foo makes any lowercasing visible. An HTML document yields foo with the
  // tagName FOO, while the XHTML one gives the same namespace but keeps Foo in both. The unclosed
  // '<r>' further down brings in an error document, which must be a plain Document too.
  expect_each(std::string(kParse) + R"(
    function made(d) { var e = d.createElement('Foo'); return e.namespaceURI + ' ' + e.localName + ' ' + e.tagName; }
    var x = parse('<r/>');
    var xhtml = parse('<html xmlns="http://www.w3.org/1999/xhtml"/>', 'application/xhtml+xml');
  )",
              {{"made(x)", "null Foo Foo"},
               {"made(parse('<svg xmlns=\"http://www.w3.org/2000/svg\"/>', 'image/svg+xml'))", "null Foo Foo"},
               {"made(xhtml)", "http://www.w3.org/1999/xhtml Foo Foo"},
               {"made(document)", "http://www.w3.org/1999/xhtml foo FOO"},
               {"made(document.implementation.createDocument(null, 'r'))", "null Foo Foo"},
               {"made(document.implementation.createHTMLDocument(''))", "http://www.w3.org/1999/xhtml foo FOO"},
               {"x.createElement('Foo') instanceof HTMLElement", "false"},
               {"x instanceof XMLDocument || xhtml instanceof XMLDocument || parse('<r>') instanceof XMLDocument", "false"},
               {"String(x) + ' ' + (x instanceof Document)", "[object Document] true"},
               {"document.implementation.createDocument(null, 'r') instanceof XMLDocument", "true"},
               {"x.createElement('1')", "threw InvalidCharacterError"}});
}

// normalize() merges and drops exclusive Text nodes only: an empty CDATA
// section stays and keeps the texts beside it apart.
TEST(XmlDocuments, NormalizeLeavesCdataSectionsAlone) {
  // Of the seven nodes appended, the empty text is dropped and b and c merge into bc, leaving
  // five. The empty section prints as "4:" with nothing after it, and the neighbours d and e stay
  // apart.
  expect_each(std::string(kParse) + R"(
    var x = parse('<r/>'), r = x.documentElement;
    function kinds(n) { return Array.prototype.map.call(n.childNodes, function (c) { return c.nodeType + ':' + c.data; }).join(' '); }
    [x.createTextNode('a'), x.createTextNode(''), x.createCDATASection(''), x.createTextNode('b'), x.createTextNode('c'),
     x.createCDATASection('d'), x.createCDATASection('e')].forEach(function (n) { r.appendChild(n); });
    r.normalize();
  )",
              {{"kinds(r)", "3:a 4: 3:bc 4:d 4:e"}});
}

TEST(XmlDocuments, SerialisationReadsBackAsTheSameText) {
  // Each text is both input and expected output, so it has to be in the serialiser's own form:
  // double quotes, and <e/> for an empty element. In the second, c follows an element with a
  // default namespace and must come back without an xmlns.
  const std::vector<std::string> texts = {
      "<r xmlns=\"urn:a\" xmlns:b=\"urn:b\" b:at=\"1 &amp; 2\"><b:c>t&lt;<![CDATA[<raw>&]]></b:c><!--k--><?pi data?><e/></r>",
      "<!DOCTYPE r SYSTEM \"r.dtd\"><r><a xmlns=\"urn:x\"><b/></a><c/></r>",
      "<p:r xmlns:p=\"urn:p\"><p:s><t/></p:s></p:r>"};
  std::vector<std::string> expressions;
  // The text goes into a single-quoted script string, so it must hold no single quote, backslash
  // or line break.
  for (const std::string& t : texts) expressions.push_back("s.serializeToString(parse('" + t + "'))");
  const std::vector<std::string> lines = js_test::expression_lines(kPage, kParse, expressions);
  ASSERT_EQ(lines.size(), texts.size());
  for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(lines[i], texts[i]);
}

// Nesting as deep as the node limit allows is parsed on the parser's own
// stack, and serialised back.
TEST(XmlDocuments, DeepNestingNeedsNoRecursion) {
  // The innermost <a></a> has no content and comes back as <a/>, three characters shorter: 700,000
  // become 699,997. Comparing lengths in script keeps the long text out of the printed lines.
  const std::vector<std::string> lines = js_test::expression_lines(
      kPage, std::string(kParse) + "var n = 100000; var text = '<a>'.repeat(n) + '</a>'.repeat(n); var d = parse(text);\n",
      {"d.documentElement.localName", "s.serializeToString(d).length === text.length - 3"});
  ASSERT_EQ(lines.size(), 2u);
  // The root's name also rules out an error document, whose root would be parsererror.
  EXPECT_EQ(lines[0], "a");
  EXPECT_EQ(lines[1], "true");
}

}  // namespace xml_documents_test
