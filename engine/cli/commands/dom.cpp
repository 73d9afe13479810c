// dom-demo: builds a small document in the arena, changes it and prints it.
#include <string>
#include <vector>

#include "base/debug_quote.h"
#include "command.h"
#include "dom/document.h"
#include "dom/text_walk.h"

namespace {

using dom::Document;
using dom::NodeId;

// Gives the one-line form of a node, used for both the tree dump and the active element. Kinds
// other than Element return from the switch; an element breaks out and gets its tag and attributes
// appended below.
std::string describe(const Document& doc, NodeId id) {
  const dom::Node& n = doc.node(id);
  switch (n.kind()) {
    case dom::NodeKind::Document: return "#document";
    case dom::NodeKind::Doctype: return "<!DOCTYPE " + n.doctype()->name + ">";
    case dom::NodeKind::Text: return base::debug_quoted(*n.text());
    case dom::NodeKind::Comment: return "<!-- " + *n.text() + " -->";
    case dom::NodeKind::ProcessingInstruction: return "<?" + *n.text() + ">";
    case dom::NodeKind::Fragment: return doc.is_shadow_root(id) ? "#shadow-root" : "#fragment";
    case dom::NodeKind::Element: break;
  }
  std::string line = "<" + std::string(doc.tag(id));
  // The names come from the same element, so each exact lookup is expected to succeed and is
  // dereferenced without a test.
  for (const std::string& name : doc.attribute_names(id))
    line += " " + name + "=" + base::debug_quoted(*doc.get_attribute_exact(id, name));
  return line + ">";
}

// One line per node, indented by depth; a host's shadow root is listed before
// its children. An explicit stack keeps deep trees safe.
std::string dump_tree(const Document& doc) {
  std::string out;
  std::vector<std::pair<NodeId, size_t>> pending{{doc.root(), 0}};
  while (!pending.empty()) {
    // The pair is copied out before the pop, so the pushes below may reallocate the stack without
    // harming id or depth.
    auto [id, depth] = pending.back();
    pending.pop_back();
    out.append(depth * 2, ' ');
    out += describe(doc, id);
    out += '\n';
    const std::vector<NodeId>& kids = doc.node(id).children;
    // Pushed in reverse because the stack pops the last entry first. With children A and B and
    // shadow root S, the pushes are B, A, S and the lines come out S, A, B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) pending.emplace_back(*it, depth + 1);
    if (auto shadow = doc.shadow_root_of(id)) pending.emplace_back(*shadow, depth + 1);
  }
  return out;
}

// Creates the element, appends it and returns its id, so that calls can build the tree downwards.
// The append's result is dropped: a refused append would still return an id, but of a node outside
// the tree.
NodeId add(Document& doc, NodeId parent, std::string_view tag) {
  NodeId e = doc.create_element(tag);
  (void)doc.append_child(parent, e);
  return e;
}

int run_dom_demo(cli::Args args) {
  if (!args.empty()) return cli::fail("dom-demo takes no arguments");
  Document doc;
  (void)doc.append_child(doc.root(), doc.create_doctype("html", std::nullopt, std::nullopt));
  NodeId html = add(doc, doc.root(), "HTML");
  add(doc, html, "head");
  NodeId body = add(doc, html, "body");

  NodeId nav = add(doc, body, "div");
  doc.set_attribute(nav, "Class", "navbar");
  NodeId link = add(doc, nav, "a");
  doc.set_attribute(link, "href", "/");
  (void)doc.append_child(link, doc.create_text("Home"));

  NodeId p = add(doc, body, "p");
  doc.set_attribute(p, "title", "greeting");
  // The id is kept because the later reorder needs this text node as its reference point.
  NodeId hello = doc.create_text("Hello, ");
  (void)doc.append_child(p, hello);
  NodeId b = add(doc, p, "b");
  (void)doc.append_child(b, doc.create_text("arena"));
  (void)doc.append_child(p, doc.create_comment("not text"));
  (void)doc.append_child(p, doc.create_text("!"));

  // A script-made shadow root and a declarative one.
  NodeId shadow = doc.attach_shadow(p);
  (void)doc.append_child(shadow, doc.create_text("in the shadow"));
  NodeId host = add(doc, body, "section");
  NodeId tmpl = add(doc, host, "template");
  doc.set_attribute(tmpl, "shadowrootmode", " Open ");
  // The template's content sits in a fragment below it, and the input goes into that fragment, not
  // directly under the template.
  NodeId contents = doc.create_fragment();
  (void)doc.append_child(tmpl, contents);
  NodeId field = add(doc, contents, "input");
  doc.set_attribute(field, "autofocus", "");
  NodeId button = add(doc, body, "button");
  doc.set_attribute(button, "autofocus", "");

  // Changes: reorder, retitle, remove the navigation (traced), refuse a cycle.
  (void)doc.insert_before(p, b, hello);
  doc.set_attribute(p, "TITLE", "welcome");
  // The dump starts at the document root, so the detached div, its link and the "Home" text do not
  // appear in it.
  doc.detach(nav);
  // b lies inside p, which lies inside body, so this move would make body its own descendant.
  // Despite its name, the variable tests true when the append succeeded; the output below prints
  // "done" or the error accordingly.
  auto refused = doc.append_child(b, body);
  // Runs before autofocus is applied, so the input has left its template for a shadow root, if one
  // is attached, by the time the input and the button compete for focus.
  doc.attach_declarative_shadow_roots();
  doc.apply_autofocus();

  std::string out = dump_tree(doc);
  out += "text of body: " + base::debug_quoted(js::text_content_of(doc, body)) + "\n";
  out += "moving body into <b>: " + (refused ? std::string("done") : "refused (" + refused.error() + ")") + "\n";
  auto active = doc.active_element();
  out += "active element: " + (active ? describe(doc, *active) : std::string("none")) + "\n";
  out += "nodes in the arena: " + std::to_string(doc.size()) + "\n";
  cli::write_stdout(out);
  return 0;
}

}  // namespace

OMBRIX_CLI_COMMAND("dom-demo", "dom-demo", "build, change and print a small document in the arena",
                   run_dom_demo);
