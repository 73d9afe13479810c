// Parsing tokens in foreign content and inserting SVG/MathML elements
// (HTML §13.2.6.5, §13.2.6.1 "insert a foreign element", §13.2.6.3 name tables).
#include <algorithm>

#include "base/ascii.h"
#include "foreign_names.h"
#include "tree_builder.h"

namespace html {

// An entry serves as both key and result: adjusted_name() matches it ignoring ASCII case and
// returns the spelling stored here. The extern declaration repeats the bound, so adding a name
// means changing the size in both places.
constinit const std::string_view SVG_TAG_NAMES[37] = {
    "altGlyph",       "altGlyphDef",       "altGlyphItem",   "animateColor",     "animateMotion",
    "animateTransform", "clipPath",        "feBlend",        "feColorMatrix",    "feComponentTransfer",
    "feComposite",    "feConvolveMatrix",  "feDiffuseLighting", "feDisplacementMap", "feDistantLight",
    "feDropShadow",   "feFlood",           "feFuncA",        "feFuncB",          "feFuncG",
    "feFuncR",        "feGaussianBlur",    "feImage",        "feMerge",          "feMergeNode",
    "feMorphology",   "feOffset",          "fePointLight",   "feSpecularLighting", "feSpotLight",
    "feTile",         "feTurbulence",      "foreignObject",  "glyphRef",         "linearGradient",
    "radialGradient", "textPath"};

constinit const std::string_view SVG_ATTRIBUTE_NAMES[58] = {
    "attributeName",    "attributeType",    "baseFrequency",     "baseProfile",       "calcMode",
    "clipPathUnits",    "diffuseConstant",  "edgeMode",          "filterUnits",       "glyphRef",
    "gradientTransform", "gradientUnits",   "kernelMatrix",      "kernelUnitLength",  "keyPoints",
    "keySplines",       "keyTimes",         "lengthAdjust",      "limitingConeAngle", "markerHeight",
    "markerUnits",      "markerWidth",      "maskContentUnits",  "maskUnits",         "numOctaves",
    "pathLength",       "patternContentUnits", "patternTransform", "patternUnits",    "pointsAtX",
    "pointsAtY",        "pointsAtZ",        "preserveAlpha",     "preserveAspectRatio", "primitiveUnits",
    "refX",             "refY",             "repeatCount",       "repeatDur",         "requiredExtensions",
    "requiredFeatures", "specularConstant", "specularExponent",  "spreadMethod",      "startOffset",
    "stdDeviation",     "stitchTiles",      "surfaceScale",      "systemLanguage",    "tableValues",
    "targetX",          "targetY",          "textLength",        "viewBox",           "viewTarget",
    "xChannelSelector", "yChannelSelector", "zoomAndPan"};

constinit const std::string_view BREAKOUT_TAGS[44] = {
    "b",  "big", "blockquote", "body", "br",  "center", "code",   "dd",  "div",   "dl",    "dt",
    "em", "embed", "h1",       "h2",   "h3",  "h4",     "h5",     "h6",  "head",  "hr",    "i",
    "img", "li",  "listing",   "menu", "meta", "nobr",  "ol",     "p",   "pre",   "ruby",  "s",
    "small", "span", "strong", "strike", "sub", "sup",  "table",  "tt",  "u",     "ul",    "var"};

namespace {

template <size_t N>
std::string_view adjusted_name(const std::string_view (&table)[N], std::string_view name) {
  // Comparing sizes first skips the character comparison for entries that cannot match. The result
  // views either the static table or the caller's own characters, so it must not outlive name.
  for (std::string_view entry : table)
    if (entry.size() == name.size() && base::equals_ignore_ascii_case(entry, name)) return entry;
  return name;
}

}  // namespace

// The namespace is tested along with the tag, so an SVG or HTML element called "mi" does not
// count. A node without element data gives false.
bool is_mathml_text_integration_point(const dom::Document& doc, dom::NodeId id) {
  const dom::ElementData* e = doc.node(id).element();
  return e && e->ns == dom::kMathmlNamespace &&
         (e->tag == "mi" || e->tag == "mo" || e->tag == "mn" || e->tag == "ms" || e->tag == "mtext");
}

// Breakout popping stops at these elements, because HTML may appear inside them. The SVG ones are
// decided by tag alone, while annotation-xml depends on its encoding attribute.
bool is_html_integration_point(const dom::Document& doc, dom::NodeId id) {
  const dom::ElementData* e = doc.node(id).element();
  if (!e) return false;
  // This exact comparison works because insert_foreign_element() stores the adjusted spelling: a
  // "foreignobject" token has become "foreignObject" by the time it is tested here.
  if (e->ns == dom::kSvgNamespace) return e->tag == "foreignObject" || e->tag == "desc" || e->tag == "title";
  if (e->ns == dom::kMathmlNamespace && e->tag == "annotation-xml") {
    auto enc = doc.get_attribute(id, "encoding");
    return enc && is_html_encoding(*enc);
  }
  return false;
}

// "clippath" becomes "clipPath", while a name outside the table, such as "circle", comes back
// unchanged.
std::string_view adjust_svg_tag_name(std::string_view name) { return adjusted_name(SVG_TAG_NAMES, name); }

bool is_breakout_tag(std::string_view name) {
  return std::find(std::begin(BREAKOUT_TAGS), std::end(BREAKOUT_TAGS), name) != std::end(BREAKOUT_TAGS);
}

bool has_font_breakout_attribute(const std::vector<TokenAttribute>& attrs) {
  return std::any_of(attrs.begin(), attrs.end(), [](const TokenAttribute& a) {
    return a.name == "color" || a.name == "face" || a.name == "size";
  });
}

bool is_html_encoding(std::string_view value) {
  return base::equals_ignore_ascii_case(value, "text/html") ||
         base::equals_ignore_ascii_case(value, "application/xhtml+xml");
}

// The DOM keeps no attribute namespaces: a namespaced attribute is stored as
// its prefix, a space and its local name ("xlink href").
std::string adjust_foreign_attribute_name(std::string_view name) {
  static constexpr std::string_view kXlink[] = {"actuate", "arcrole", "href", "role", "show", "title", "type"};
  // Only the listed local names are split: "xlink:href" gives "xlink href", but "xlink:foo" falls
  // through to the end and keeps its colon.
  if (name.starts_with("xlink:")) {
    std::string_view local = name.substr(6);
    if (std::find(std::begin(kXlink), std::end(kXlink), local) != std::end(kXlink))
      return "xlink " + std::string(local);
  }
  if (name == "xml:lang" || name == "xml:space") return "xml " + std::string(name.substr(4));
  if (name == "xmlns:xlink") return "xmlns xlink";
  return std::string(name);
}

dom::NodeId TreeBuilder::insert_foreign_element(const std::string& name, const std::vector<TokenAttribute>& attrs,
                                                dom::Namespace ns) {
  // Room is made before insertion_place() is asked, so the chosen parent reflects the stack as it
  // stands after this step.
  make_room_on_stack();
  std::string_view tag = ns == dom::kSvgNamespace ? adjust_svg_tag_name(name) : std::string_view(name);
  dom::NodeId el = doc_.create_element_ns(tag, ns);
  for (const TokenAttribute& a : attrs) {
    std::string_view name = a.name;
    // Case is adjusted before prefixes are split. "viewbox" becomes "viewBox" here and passes the
    // prefix step untouched, while "xlink:href" is not in the table and is rewritten only by that
    // step.
    if (ns == dom::kSvgNamespace) name = adjusted_name(SVG_ATTRIBUTE_NAMES, name);
    if (ns == dom::kMathmlNamespace && name == "definitionurl") name = "definitionURL";
    doc_.set_attribute_exact(el, adjust_foreign_attribute_name(name), a.value);
  }
  insert_at(insertion_place(), el);
  open_elements_.push_back(el);
  return el;
}

// Pops foreign elements up to an integration point or an HTML element, then
// lets the current insertion mode handle the token.
void TreeBuilder::breakout_popping(const TreeToken& t) {
  // With html, body, svg, g on the stack, g and svg are popped and body ends the loop. If a
  // foreignObject lies above svg, the loop ends there and svg stays open.
  while (!open_elements_.empty()) {
    dom::NodeId node = current_node();
    const dom::ElementData* e = doc_.node(node).element();
    if (!e || e->ns == dom::kHtmlNamespace || is_mathml_text_integration_point(doc_, node) ||
        is_html_integration_point(doc_, node))
      break;
    pop();
  }
  process_by_mode(t);
}

void TreeBuilder::process_foreign_content(const TreeToken& t) {
  using K = TreeToken::Kind;
  switch (t.kind) {
    case K::Character:
      // A NUL becomes U+FFFD here, whereas process_in_body() drops it. In both cases frameset_ok_
      // keeps its value.
      if (t.ch == 0) {
        insert_character(0xFFFD);
      } else {
        if (!(t.ch == '\t' || t.ch == '\n' || t.ch == '\f' || t.ch == '\r' || t.ch == ' ')) frameset_ok_ = false;
        insert_character(t.ch);
      }
      return;
    case K::Comment:
      insert_comment(t.comment->data);
      return;
    case K::Doctype:
      return;
    case K::StartTag: {
      const StartTagToken& tag = *t.start;
      // A font tag with a size attribute leaves foreign content, while one with only a class
      // attribute becomes a foreign element.
      if (is_breakout_tag(tag.name) || (tag.name == "font" && has_font_breakout_attribute(tag.attributes))) {
        breakout_popping(t);
        return;
      }
      const dom::ElementData* acn = doc_.node(adjusted_current_node()).element();
      // The new element takes the namespace of the node it is parsed in, so a g inside svg is SVG
      // and an mi inside math is MathML.
      dom::Namespace ns = acn ? acn->ns : dom::kHtmlNamespace;
      insert_foreign_element(tag.name, tag.attributes, ns);
      // No end tag is expected after a self-closing tag, so the element leaves the stack at once.
      // Otherwise the following siblings would nest inside it.
      if (tag.self_closing && !open_elements_.empty()) pop();
      return;
    }
    case K::EndTag: {
      const std::string& name = t.end->name;
      if (name == "br" || name == "p") {
        breakout_popping(t);
        return;
      }
      // Searches from the top for a foreign element to close. With html, body, svg, g, path, an
      // end tag for g cuts the stack back to html, body, svg. An end tag for div matches nothing
      // down to body, which is HTML, so the insertion mode decides.
      for (size_t i = open_elements_.size(); i-- > 0;) {
        const dom::ElementData* e = doc_.node(open_elements_[i]).element();
        if (!e || e->ns == dom::kHtmlNamespace) {
          process_by_mode(t);
          return;
        }
        // The stored tag may be mixed case, such as "linearGradient", so it is lowered before
        // being compared with the token's name.
        if (base::to_ascii_lower(e->tag) == name) {
          open_elements_.resize(i);
          return;
        }
      }
      return;
    }
    case K::Eof:
      process_by_mode(t);
      return;
  }
}

}  // namespace html
