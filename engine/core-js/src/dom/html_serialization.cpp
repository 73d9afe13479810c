// Nodes back to markup, as the HTML fragment serialisation algorithm writes
// them (WHATWG HTML §13.3): start tags with attributes in order, escaped
// text except inside raw-text elements, comments, doctypes, a template's
// contents in place of its children, end tags except for void elements. No
// line feed is added after pre, textarea or listing: the parser drops one,
// and browsers no longer write it back. The XML serialisation of
// XMLSerializer shares the walk's rules for templates and void elements.
// Explicit stacks: script can build trees of any depth.
#include <string>
#include <vector>

#include "html/parser.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

// Elements whose text children are written as they are (scripting is on,
// so noscript is one of them).
bool is_raw_text_parent(const dom::Document& doc, size_t node) {
  const dom::ElementData* e = doc.node(node).element();
  if (!e || e->ns != dom::kHtmlNamespace) return false;
  const std::string& t = e->tag;
  return t == "style" || t == "script" || t == "xmp" || t == "iframe" || t == "noembed" || t == "noframes" ||
         t == "plaintext" || t == "noscript";
}

// The void elements of the serialiser: the parser's list and the legacy
// ones it still writes without an end tag.
bool serializes_as_void(const dom::ElementData& e) {
  if (e.ns != dom::kHtmlNamespace) return false;
  return html::is_void_element(e.tag) || e.tag == "basefont" || e.tag == "bgsound" || e.tag == "frame" ||
         e.tag == "keygen";
}

// HTML §13.3 "escaping a string": "&", U+00A0, "<" and ">" always (the
// standard escapes "<" and ">" in attribute values too since 2025, as
// browsers do); '"' in attribute mode only.
void append_escaped(std::string_view text, bool attribute_mode, std::string& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute_mode ? "&quot;" : "\""; break;
      case '\xC2':
        // U+00A0 NO-BREAK SPACE is C2 A0 in UTF-8.
        if (i + 1 < text.size() && text[i + 1] == '\xA0') {
          out += "&nbsp;";
          ++i;
        } else {
          out += c;
        }
        break;
      default: out += c;
    }
  }
}

// HTML §13.3 "serializing HTML fragments": an element of the HTML, SVG or
// MathML namespace by its local name, any other by its qualified name.
void append_tag_name(const dom::Document& doc, size_t node, const dom::ElementData& e, std::string& out) {
  if (e.ns != dom::kHtmlNamespace && e.ns != dom::kSvgNamespace && e.ns != dom::kMathmlNamespace)
    if (std::optional<std::string_view> prefix = doc.element_prefix(node)) {
      out += *prefix;
      out += ':';
    }
  out += e.tag;
}

// The attribute's serialized name: the local name in no namespace; xml:,
// xmlns: and xlink: before it in theirs (xmlns alone for the xmlns
// attribute); otherwise the qualified name.
void append_attribute_name(const dom::ElementData& e, const dom::Attribute& a, std::string& out) {
  const std::string_view local = dom::Document::attribute_local_name(a);
  switch (dom::Document::attribute_namespace(e, a)) {
    case dom::kNoNamespace: break;
    case dom::kXmlNamespace: out += "xml:"; break;
    case dom::kXmlnsNamespace:
      if (local != "xmlns") out += "xmlns:";
      break;
    case dom::kXlinkNamespace: out += "xlink:"; break;
    default:
      if (std::optional<std::string_view> prefix = dom::Document::attribute_prefix(a)) {
        out += *prefix;
        out += ':';
      }
  }
  out += local;
}

void append_start_tag(const dom::Document& doc, size_t node, const dom::ElementData& e, std::string& out) {
  doc.settle_style_attribute(node);  // serializing reads the attributes
  out += '<';
  append_tag_name(doc, node, e, out);
  for (const dom::Attribute& a : e.attrs) {
    out += ' ';
    append_attribute_name(e, a, out);
    out += "=\"";
    append_escaped(a.value, true, out);
    out += '"';
  }
  out += '>';
}

// One entry of the walk: a node to write, or the end tag of an element
// whose children were written.
struct SerializeStep {
  size_t node;
  bool end_tag;
};

// The children markup stands for: a template's contents (its Fragment
// child) when it has them, otherwise the child list.
const std::vector<size_t>& serialized_children(const dom::Document& doc, size_t node) {
  const dom::Node& n = doc.node(node);
  const dom::ElementData* e = n.element();
  if (e && e->ns == dom::kHtmlNamespace && e->tag == "template")
    for (size_t child : n.children)
      if (doc.node(child).kind() == dom::NodeKind::Fragment) return doc.node(child).children;
  return n.children;
}

void push_children_reversed(const dom::Document& doc, size_t node, std::vector<SerializeStep>& stack) {
  const std::vector<size_t>& kids = serialized_children(doc, node);
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, false});
}

// Writes the nodes on the stack (and their subtrees) in tree order.
void serialize_from_stack(const dom::Document& doc, std::vector<SerializeStep>& stack, std::string& out) {
  while (!stack.empty()) {
    SerializeStep step = stack.back();
    stack.pop_back();
    const dom::Node& n = doc.node(step.node);
    if (step.end_tag) {
      out += "</";
      append_tag_name(doc, step.node, *n.element(), out);
      out += '>';
      continue;
    }
    switch (n.kind()) {
      case dom::NodeKind::Element: {
        const dom::ElementData& e = *n.element();
        append_start_tag(doc, step.node, e, out);
        if (serializes_as_void(e)) break;
        stack.push_back({step.node, true});
        push_children_reversed(doc, step.node, stack);
        break;
      }
      case dom::NodeKind::Text: {
        const bool raw = n.parent && is_raw_text_parent(doc, *n.parent);
        if (raw) out += *n.text();
        else append_escaped(*n.text(), false, out);
        break;
      }
      case dom::NodeKind::Comment:
        out += "<!--";
        out += *n.text();
        out += "-->";
        break;
      case dom::NodeKind::ProcessingInstruction:
        // HTML §13.3: "<?", the target, a space, the data, ">".
        out += "<?" + std::get<dom::ProcessingInstructionData>(n.data).target + " " + *n.text() + ">";
        break;
      case dom::NodeKind::Fragment:
        // A template's contents stand for its children.
        push_children_reversed(doc, step.node, stack);
        break;
      case dom::NodeKind::Doctype:
        out += "<!DOCTYPE ";
        out += n.doctype()->name;
        out += '>';
        break;
      case dom::NodeKind::Document: break;
    }
  }
}

// DOM Parsing §3.2 "XML serialization" (require well-formed off, as
// XMLSerializer runs it): "&", "<" and ">" escaped in text; in attribute
// values also '"' and the three white-space controls.
void append_xml_escaped(std::string_view text, bool attribute_mode, std::string& out) {
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += attribute_mode ? "&quot;" : "\""; break;
      case '\t': out += attribute_mode ? "&#x9;" : "\t"; break;
      case '\n': out += attribute_mode ? "&#xA;" : "\n"; break;
      case '\r': out += attribute_mode ? "&#xD;" : "\r"; break;
      default: out += c;
    }
  }
}

struct XmlStep {
  size_t node;
  bool end_tag;
  dom::Namespace context;  // the default namespace in scope
};

// The start tag; an element whose namespace is not the one in scope
// declares its own as the default (and an xmlns attribute that says the
// same is not written twice).
// The element's qualified name: its prefix (createElementNS, a parsed XML
// name) and local name.
std::string xml_qualified_name(const dom::Document& doc, size_t node, const dom::ElementData& e) {
  if (std::optional<std::string_view> prefix = doc.element_prefix(node)) return std::string(*prefix) + ':' + e.tag;
  return e.tag;
}

bool has_xml_prefix(const dom::Document& doc, size_t node, const dom::ElementData& e) {
  return doc.element_prefix(node).has_value() || e.tag.find(':') != std::string::npos;
}

void write_xml_start_tag(const dom::Document& doc, size_t node, const dom::ElementData& e, dom::Namespace context,
                         std::string& out) {
  out += '<';
  out += xml_qualified_name(doc, node, e);
  const bool declare = e.ns != context && !has_xml_prefix(doc, node, e);
  const std::optional<std::string_view> uri = doc.namespace_uri(e.ns);
  if (declare) {
    out += " xmlns=\"";
    append_xml_escaped(uri.value_or(""), true, out);
    out += '"';
  }
  // A prefix that neither the element nor a near ancestor declares (or
  // uses for the same namespace) is declared on it, so the output reads back
  // in its namespace. The look up the tree is bounded: past it a
  // declaration is written again, which changes nothing.
  if (const std::optional<std::string_view> prefix = doc.element_prefix(node); prefix && uri) {
    constexpr int kAncestorsLooked = 64;
    bool declared = false;
    std::optional<size_t> at = node;
    for (int i = 0; !declared && at && i <= kAncestorsLooked && doc.node(*at).is_element(); ++i, at = doc.parent(*at)) {
      const std::optional<std::string> own = doc.find_attribute_ns(*at, dom::kXmlnsNamespace, *prefix);
      if (own) {
        // One on the element itself is written as it stands, never twice.
        declared = *at == node || doc.get_attribute_exact(*at, *own) == *uri;
        break;
      }
      declared = *at != node && doc.element_prefix(*at) == prefix && doc.node(*at).element()->ns == e.ns;
    }
    if (!declared) {
      out += " xmlns:";
      out += *prefix;
      out += "=\"";
      append_xml_escaped(*uri, true, out);
      out += '"';
    }
  }
  for (const dom::Attribute& a : e.attrs) {
    const std::optional<std::string_view> prefix = dom::Document::attribute_prefix(a);
    const std::string_view local = dom::Document::attribute_local_name(a);
    if (declare && !prefix && local == "xmlns") continue;
    out += ' ';
    if (prefix) {
      out += *prefix;
      out += ':';
    }
    out += local;
    out += "=\"";
    append_xml_escaped(a.value, true, out);
    out += '"';
  }
}

void write_xml_leaf(const dom::Node& n, std::string& out) {
  switch (n.kind()) {
    case dom::NodeKind::Text:
      // DOM Parsing §3.2.1.6: a CDATA section is written as one.
      if (std::get<dom::TextData>(n.data).cdata) out += "<![CDATA[" + *n.text() + "]]>";
      else append_xml_escaped(*n.text(), false, out);
      break;
    case dom::NodeKind::Comment: out += "<!--" + *n.text() + "-->"; break;
    case dom::NodeKind::ProcessingInstruction: {
      out += "<?" + std::get<dom::ProcessingInstructionData>(n.data).target + " " + *n.text() + "?>";
      break;
    }
    case dom::NodeKind::Doctype: {
      const dom::DoctypeData& d = *n.doctype();
      out += "<!DOCTYPE " + d.name;
      if (d.public_id && !d.public_id->empty()) out += " PUBLIC \"" + *d.public_id + '"';
      if (d.system_id && !d.system_id->empty()) {
        if (!d.public_id || d.public_id->empty()) out += " SYSTEM";
        out += " \"" + *d.system_id + '"';
      }
      out += '>';
      break;
    }
    default: break;
  }
}

void serialize_xml_from_stack(const dom::Document& doc, std::vector<XmlStep>& stack, std::string& out) {
  while (!stack.empty()) {
    const XmlStep step = stack.back();
    stack.pop_back();
    const dom::Node& n = doc.node(step.node);
    const dom::ElementData* e = n.element();
    if (step.end_tag) {
      out += "</" + xml_qualified_name(doc, step.node, *e) + '>';
      continue;
    }
    if (!e) {
      if (n.kind() == dom::NodeKind::Document || n.kind() == dom::NodeKind::Fragment) {
        const std::vector<size_t>& kids = n.children;
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, false, step.context});
      } else {
        write_xml_leaf(n, out);
      }
      continue;
    }
    write_xml_start_tag(doc, step.node, *e, step.context, out);
    const std::vector<size_t>& kids = serialized_children(doc, step.node);
    if (kids.empty()) {
      // An HTML element without children keeps its end tag unless it is void.
      if (e->ns != dom::kHtmlNamespace) out += "/>";
      else if (serializes_as_void(*e)) out += " />";
      else out += "></" + xml_qualified_name(doc, step.node, *e) + '>';
      continue;
    }
    out += '>';
    const dom::Namespace inner = has_xml_prefix(doc, step.node, *e) ? step.context : e->ns;
    stack.push_back({step.node, true, inner});
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back({*it, false, inner});
  }
}

}  // namespace

std::string serialize_html(const dom::Document& doc, size_t node) {
  std::string out;
  std::vector<SerializeStep> stack;
  if (doc.node(node).is_element()) stack.push_back({node, false});
  else push_children_reversed(doc, node, stack);
  serialize_from_stack(doc, stack, out);
  return out;
}

std::string serialize_node_xml(const dom::Document& doc, size_t node) {
  std::string out;
  if (!doc.contains(node)) return out;
  std::vector<XmlStep> stack = {{node, false, dom::kNoNamespace}};
  serialize_xml_from_stack(doc, stack, out);
  return out;
}

std::string script_text_of(const dom::Document& doc, size_t node) {
  std::string text;
  for (size_t child : doc.node(node).children)
    if (const dom::Node& c = doc.node(child); c.is_text()) text += *c.text();
  return text;
}

std::string serialize_children(const dom::Document& doc, size_t node) {
  std::string out;
  // HTML §13.3 step 1: an element that serialises as void has no inner markup.
  if (const dom::ElementData* e = doc.node(node).element(); e && serializes_as_void(*e)) return out;
  std::vector<SerializeStep> stack;
  push_children_reversed(doc, node, stack);
  serialize_from_stack(doc, stack, out);
  return out;
}

}  // namespace js
