// innerHTML and outerHTML assignment (DOM Parsing, HTML §13.4): the text is
// parsed as a fragment in the context of the receiver (outerHTML: of its
// parent), the receiver's children (outerHTML: the receiver itself) are
// replaced by copies of the parsed nodes, and the insertion steps run once.
// insertAdjacentHTML parses in the context of the element that receives the
// nodes and puts them at one of four places around the receiver. Scripts
// that come in this way are marked already started, so they never run
// (HTML §13.4 step "mark the script already started").
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "dom/binding_records.h"
#include "dom/element_queries.h"
#include "dom/node_limits.h"
#include "html/parser.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

struct ParseContext {
  std::string tag = "div";
  dom::Namespace ns = dom::kHtmlNamespace;
};

bool is_html_template(const dom::Document& doc, size_t node) {
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && base::to_ascii_lower(e->tag) == "template";
}

// The element whose tag and namespace the parse starts from: the receiver,
// a shadow root's host, else a div.
ParseContext parse_context_of(const dom::Document& doc, size_t node) {
  size_t context = node;
  if (doc.is_shadow_root(node)) context = *doc.node(node).parent;
  const dom::ElementData* e = doc.node(context).element();
  if (!e) return {};
  return {e->tag, e->ns};
}

// Elements and fragments (shadow roots, template contents, made fragments)
// hold children; a Text, Comment, Doctype or the document node takes none
// from markup (innerHTML is an Element and ShadowRoot member in DOM).
bool takes_markup_children(const dom::Document& doc, size_t node) {
  const dom::NodeKind kind = doc.node(node).kind();
  return doc.contains(node) && (kind == dom::NodeKind::Element || kind == dom::NodeKind::Fragment);
}

// Where the new children go: a template's contents (made when missing),
// otherwise the receiver.
size_t children_target(dom::Document& doc, size_t node) {
  if (!is_html_template(doc, node)) return node;
  for (size_t child : doc.node(node).children)
    if (doc.node(child).kind() == dom::NodeKind::Fragment) return child;
  const size_t contents = doc.create_fragment();
  (void)doc.append_child(node, contents);
  return contents;
}

// One node of `from` made again in `to`, without its children.
size_t copy_node(const dom::Document& from, size_t node, dom::Document& to) {
  const dom::Node& n = from.node(node);
  switch (n.kind()) {
    case dom::NodeKind::Element: {
      const dom::ElementData& e = *n.element();
      const size_t copy = to.create_element_ns(e.tag, e.ns);
      for (const dom::Attribute& a : e.attrs) to.set_attribute_exact(copy, a.name, a.value);
      return copy;
    }
    case dom::NodeKind::Text: return to.create_text(*n.text());
    case dom::NodeKind::Comment: return to.create_comment(*n.text());
    default: return to.create_fragment();
  }
}

// Copies the subtree of `top` from the fragment document and puts it among
// `parent`'s children (before `reference`, at the end when that is none),
// with an explicit stack of (source, copied parent) pairs. Script elements
// are noted as started.
size_t import_subtree(const dom::Document& from, size_t top, dom::Document& to, size_t parent,
                      std::optional<size_t> reference, std::vector<size_t>& scripts) {
  const size_t top_copy = copy_node(from, top, to);
  if (reference) (void)to.insert_before(parent, top_copy, *reference);
  else (void)to.append_child(parent, top_copy);
  std::vector<std::pair<size_t, size_t>> stack{{top, top_copy}};
  while (!stack.empty()) {
    auto [source, copy] = stack.back();
    stack.pop_back();
    if (from.node(source).is_element() && from.tag(source) == "script") scripts.push_back(copy);
    const std::vector<size_t>& kids = from.node(source).children;
    std::vector<std::pair<size_t, size_t>> made;
    made.reserve(kids.size());
    for (size_t kid : kids) {
      const size_t kid_copy = copy_node(from, kid, to);
      (void)to.append_child(copy, kid_copy);
      made.emplace_back(kid, kid_copy);
    }
    stack.insert(stack.end(), made.rbegin(), made.rend());
  }
  return top_copy;
}

// The parsed nodes on their way into the page document.
struct ParsedMarkup {
  dom::Document fragment;
  std::optional<size_t> html;  // the fragment's html element: its children are the nodes
};

ParsedMarkup parse_markup(std::string_view markup, const ParseContext& context) {
  ParsedMarkup parsed{html::parse_fragment(markup, context.tag, context.ns), std::nullopt};
  parsed.html = html::document_element(parsed.fragment);
  return parsed;
}

// Copies every parsed node into `parent` (before `reference` when given),
// collecting wrappers of the copies in order.
void import_parsed(const dom::SharedDocument& doc, dom::Document& d, const ParsedMarkup& parsed, size_t parent,
                   std::optional<size_t> reference, std::vector<Value>& added, std::vector<size_t>& scripts) {
  for (size_t child : parsed.fragment.node(*parsed.html).children)
    added.push_back(Value::new_dom_node(doc, import_subtree(parsed.fragment, child, d, parent, reference, scripts)));
}

}  // namespace

Completion set_inner_html(const dom::SharedDocument& doc, size_t node, std::string_view markup) {
  if (markup.size() >= kMaxInnerHtmlBytes) return throw_error("RangeError: markup too large");
  ParseContext context;
  {
    auto d = doc->borrow();
    if (!takes_markup_children(*d, node)) return Completion::normal(Value());
    context = parse_context_of(*d, node);
  }
  const ParsedMarkup parsed = parse_markup(markup, context);
  if (!parsed.html) return Completion::normal(Value());
  std::vector<Value> added, removed;
  std::vector<size_t> scripts;
  size_t target = node;
  {
    auto d = doc->borrow_mut();
    if (d->size() + parsed.fragment.size() > kMaxDocumentNodes) return node_limit_error();
    target = children_target(*d, node);
    for (size_t child : d->children(target)) {
      d->detach(child);
      removed.push_back(Value::new_dom_node(doc, child));
    }
    import_parsed(doc, *d, parsed, target, std::nullopt, added, scripts);
  }
  for (size_t script : scripts) note_started_script(script);
  run_node_insertion_steps(doc, target, std::move(added), std::move(removed));
  return Completion::normal(Value());
}

// DOM Parsing "outerHTML" setter: a node without parent is left alone, a
// child of the document refuses, a fragment's child parses in the context
// of a body element; the node is replaced by the parsed nodes.
Completion set_outer_html(const dom::SharedDocument& doc, size_t node, std::string_view markup) {
  if (markup.size() >= kMaxInnerHtmlBytes) return throw_error("RangeError: markup too large");
  ParseContext context;
  size_t parent = 0;
  {
    auto d = doc->borrow();
    // outerHTML is an Element member (DOM Parsing §3.2): other nodes keep their place.
    if (!d->contains(node) || !d->node(node).is_element()) return Completion::normal(Value());
    const std::optional<size_t> p = d->node(node).parent;
    if (!p) return Completion::normal(Value());
    parent = *p;
    const dom::NodeKind kind = d->node(parent).kind();
    if (kind == dom::NodeKind::Document)
      return Completion::thrown_value(new_dom_exception("NoModificationAllowedError", "the node's parent is the document"));
    if (kind == dom::NodeKind::Fragment) context.tag = "body";
    else context = parse_context_of(*d, parent);
  }
  const ParsedMarkup parsed = parse_markup(markup, context);
  std::vector<Value> added;
  std::vector<size_t> scripts;
  {
    auto d = doc->borrow_mut();
    if (parsed.html) {
      if (d->size() + parsed.fragment.size() > kMaxDocumentNodes) return node_limit_error();
      import_parsed(doc, *d, parsed, parent, node, added, scripts);
    }
    d->detach(node);
  }
  for (size_t script : scripts) note_started_script(script);
  run_node_insertion_steps(doc, parent, std::move(added), {Value::new_dom_node(doc, node)});
  return Completion::normal(Value());
}

namespace {

enum class AdjacentPosition { BeforeBegin, AfterBegin, BeforeEnd, AfterEnd };

// The four position words, compared ASCII case-insensitively (only A-Z
// fold: "beforebeg\u0130n" names none of them).
std::optional<AdjacentPosition> adjacent_position(std::string_view word) {
  const std::string lower = base::to_ascii_lower(word);
  if (lower == "beforebegin") return AdjacentPosition::BeforeBegin;
  if (lower == "afterbegin") return AdjacentPosition::AfterBegin;
  if (lower == "beforeend") return AdjacentPosition::BeforeEnd;
  if (lower == "afterend") return AdjacentPosition::AfterEnd;
  return std::nullopt;
}

// DOM Parsing insertAdjacentHTML step 3: a context that is no element, or is
// the html element, parses as a body element would.
ParseContext adjacent_parse_context(const dom::Document& doc, size_t context) {
  const dom::ElementData* e = doc.node(context).element();
  if (!e || (e->ns == dom::kHtmlNamespace && e->tag == "html")) return {"body", dom::kHtmlNamespace};
  return {e->tag, e->ns};
}

// Where the parsed nodes go: the parent that takes them and the child they
// go before (none: the end).
struct AdjacentPlace {
  size_t parent = 0;
  std::optional<size_t> reference;
};

std::optional<size_t> next_child_after(const dom::Document& doc, size_t parent, size_t node) {
  const std::vector<size_t>& kids = doc.node(parent).children;
  for (size_t i = 0; i + 1 < kids.size(); ++i)
    if (kids[i] == node) return kids[i + 1];
  return std::nullopt;
}

AdjacentPlace adjacent_place(const dom::Document& doc, size_t node, AdjacentPosition where) {
  const dom::Node& n = doc.node(node);
  switch (where) {
    case AdjacentPosition::BeforeBegin: return {*n.parent, node};
    case AdjacentPosition::AfterBegin:
      return {node, n.children.empty() ? std::nullopt : std::optional<size_t>(n.children.front())};
    case AdjacentPosition::BeforeEnd: return {node, std::nullopt};
    case AdjacentPosition::AfterEnd: return {*n.parent, next_child_after(doc, *n.parent, node)};
  }
  return {node, std::nullopt};
}

}  // namespace

Completion insert_adjacent_html(const dom::SharedDocument& doc, size_t node, std::string_view position,
                                std::string_view markup) {
  const std::optional<AdjacentPosition> where = adjacent_position(position);
  if (!where)
    return Completion::thrown_value(new_dom_exception(
        "SyntaxError", "the position is not one of beforebegin, afterbegin, beforeend and afterend"));
  if (markup.size() >= kMaxInnerHtmlBytes) return throw_error("RangeError: markup too large");
  ParseContext context;
  {
    auto d = doc->borrow();
    if (!d->contains(node) || !d->node(node).is_element()) return Completion::normal(Value());
    size_t context_node = node;
    if (*where == AdjacentPosition::BeforeBegin || *where == AdjacentPosition::AfterEnd) {
      const std::optional<size_t> parent = d->node(node).parent;
      if (!parent || d->node(*parent).kind() == dom::NodeKind::Document)
        return Completion::thrown_value(new_dom_exception(
            "NoModificationAllowedError", "the element has no parent to take nodes beside it"));
      context_node = *parent;
    }
    context = adjacent_parse_context(*d, context_node);
  }
  const ParsedMarkup parsed = parse_markup(markup, context);
  if (!parsed.html) return Completion::normal(Value());
  std::vector<Value> added;
  std::vector<size_t> scripts;
  AdjacentPlace place;
  {
    auto d = doc->borrow_mut();
    if (d->size() + parsed.fragment.size() > kMaxDocumentNodes) return node_limit_error();
    // The parse ran no script, so the parent checked above is still there.
    place = adjacent_place(*d, node, *where);
    import_parsed(doc, *d, parsed, place.parent, place.reference, added, scripts);
  }
  for (size_t script : scripts) note_started_script(script);
  run_node_insertion_steps(doc, place.parent, std::move(added), {});
  return Completion::normal(Value());
}

Completion write_markup(const dom::SharedDocument& doc, std::string_view markup) {
  if (markup.empty()) return Completion::normal(Value());
  if (markup.size() >= kMaxInnerHtmlBytes) return throw_error("RangeError: markup too large");
  std::optional<size_t> body;
  std::optional<size_t> before;
  {
    auto d = doc->borrow();
    // From a script the parser stopped at, the markup goes where the parser
    // stands (the rest of the page is not parsed yet). Elsewhere it goes to
    // the end of the body.
    if (std::optional<ParserInsertionPoint> at = parser_insertion_point(doc); at && d->contains(at->parent)) {
      body = at->parent;
      before = at->before;
    } else {
      body = first_element_by_tag(*d, d->root(), "body");
    }
  }
  if (!body) return Completion::normal(Value());
  const ParsedMarkup parsed = parse_markup(markup, {"body", dom::kHtmlNamespace});
  if (!parsed.html) return Completion::normal(Value());
  std::vector<Value> added;
  std::vector<size_t> scripts;
  {
    auto d = doc->borrow_mut();
    if (d->size() + parsed.fragment.size() > kMaxDocumentNodes) return node_limit_error();
    import_parsed(doc, *d, parsed, *body, before, added, scripts);
  }
  // Written scripts run, nested ones too: the insertion steps queue the
  // script elements they are handed in the order given, so the other
  // nodes go first and every script follows in tree order.
  std::erase_if(added, [&](const Value& v) { return std::ranges::find(scripts, v.dom_node()) != scripts.end(); });
  for (size_t script : scripts) added.push_back(Value::new_dom_node(doc, script));
  run_node_insertion_steps(doc, *body, std::move(added), {});
  return Completion::normal(Value());
}

}  // namespace js
