// Markup insertion beside an element (insertAdjacentHTML, insertAdjacentText,
// insertAdjacentElement), the selector tests of an element (matches,
// closest), getElementsByTagNameNS, the rendered text (innerText,
// outerText), document.write and writeln, the implementation object's
// document factories and the document's traversal factories.
#include "dom/xml_document_parser.h"
#include "dom/markup_members.h"
#include "dom/xpath_members.h"

#include <optional>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "base/unicode.h"
#include "css/selector.h"
#include "html/parser.h"
#include "dom/binding_records.h"
#include "dom/element_queries.h"
#include "dom/node_members.h"
#include "dom/constraint_validity.h"
#include "dom/element_state.h"
#include "dom/html_collection.h"
#include "dom/node_limits.h"
#include "dom/qualified_names.h"
#include "dom/query_natives.h"
#include "dom/rendered_text.h"
#include "dom/text_selection.h"
#include "dom/tree_traversal.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"
#include "js/object.h"

namespace js {

namespace {

// A missing argument reads the same as an explicit undefined: insertAdjacentText("beforeend") has
// argc 1, so index 1 yields the text "undefined" rather than an empty string or an error.
std::string text_argument(const Value* args, size_t argc, size_t i) {
  return i < argc ? args[i].to_string() : std::string("undefined");
}

// The position and the markup are handed on as plain text to insert_adjacent_html; the position
// test of insert_adjacent_node below plays no part on this route. A receiver that is not an
// element gets undefined, not an exception.
Completion insert_adjacent_html_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value());
  return insert_adjacent_html(self.dom_document(), self.dom_node(), text_argument(args, argc, 0),
                              text_argument(args, argc, 1));
}

// DOM "insert adjacent": the node goes before the element, first into it,
// last into it or after it; beside a parentless element nothing happens
// and the answer is null. A word that names none of the four is a
// SyntaxError; a place the node may not go a HierarchyRequestError.
Completion insert_adjacent_node(const Value& self, const std::string& where, const Value& node) {
  // The position compares without regard to ASCII case, so "BeforeBegin" passes. At most one of
  // the four flags is set, and after the check below exactly one is.
  const std::string word = base::to_ascii_lower(where);
  const bool before = word == "beforebegin", first = word == "afterbegin", last = word == "beforeend",
             after = word == "afterend";
  if (!before && !first && !last && !after)
    return Completion::thrown_value(new_dom_exception(
        "SyntaxError", "the position is not one of beforebegin, afterbegin, beforeend and afterend"));
  const dom::SharedDocument& doc = self.dom_document();
  // Handles are compared by identity. Node ids repeat across documents, so an id from another
  // document would name an unrelated node in this one; the test has to come before `moving` is
  // used.
  if (node.dom_document() != doc)
    return Completion::thrown_value(new_dom_exception("HierarchyRequestError", "the node belongs to another document"));
  const size_t element = self.dom_node();
  const size_t moving = node.dom_node();
  // Right as it stands for afterbegin and beforeend; the two positions beside the element replace
  // it with the element's parent.
  size_t parent = element;
  {
    // The mutable borrow lasts only for this block, which ends before run_node_insertion_steps
    // receives the document handle.
    auto d = doc->borrow_mut();
    // The child to insert in front of. Left empty it means "append", which covers beforeend,
    // afterbegin on an element without children, and afterend on a last child.
    std::optional<size_t> reference;
    if (before || after) {
      const std::optional<size_t> p = d->parent(element);
      // This returns null as a normal completion, so callers must not take an unthrown result as
      // proof that the node was inserted. A Fragment gets the same answer even when it has a
      // parent recorded.
      if (!p || d->node(element).kind() == dom::NodeKind::Fragment) return Completion::normal(Value::null());
      parent = *p;
      if (before) {
        reference = element;
      } else {
        const std::vector<size_t>& kids = d->node(parent).children;
        // Looks for the sibling that follows the element. With children a, b, c, afterend on b
        // gives c; for c no index satisfies i + 1 < 3, so the reference stays empty and the node
        // is appended. Writing the bound as i + 1 also avoids the wrap that size() - 1 would give
        // on an empty list.
        for (size_t i = 0; i + 1 < kids.size(); ++i)
          if (kids[i] == element) reference = kids[i + 1];
      }
    } else if (first && !d->node(element).children.empty()) {
      reference = d->node(element).children.front();
    }
    // The node already stands where it is wanted, for instance beforebegin with the element
    // itself, or afterend with its next sibling. Nothing moves and no insertion steps run. An
    // empty reference does not equal any id, so appends go on to the checks below.
    if (reference == moving) return Completion::normal(node);
    // DOM "ensure pre-insertion validity" for a document parent: no text,
    // and one element child at most.
    if (d->node(parent).kind() == dom::NodeKind::Document) {
      // The receiver is an element, so a document becomes the parent only through beforebegin or
      // afterend, as when text is inserted after the html element.
      if (d->node(moving).is_text())
        return Completion::thrown_value(new_dom_exception("HierarchyRequestError", "a document takes no text children"));
      // The moving node is skipped because relocating the document's one element leaves the count
      // at one. A new div placed before html is refused, since html is then a second element
      // child.
      for (size_t child : d->node(parent).children)
        if (child != moving && d->node(child).is_element())
          return Completion::thrown_value(
              new_dom_exception("HierarchyRequestError", "the document already has an element child"));
    }
    // Both calls report failure through `ok`, whose error text becomes the exception's message.
    // The insertion steps are reached only after a success.
    auto ok = reference ? d->insert_before(parent, moving, *reference) : d->append_child(parent, moving);
    if (!ok) return Completion::thrown_value(new_dom_exception("HierarchyRequestError", ok.error()));
  }
  run_node_insertion_steps(doc, parent, {node}, {});
  return Completion::normal(node);
}

// The argument's type is tested before the position word, so a non-element together with a bad
// word gives the TypeError, not the SyntaxError. A receiver that is not an element answers null.
Completion insert_adjacent_element_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::null());
  const Value& element = arg_at(args, argc, 1);
  if (!is_element_wrapper(element))
    return throw_error("TypeError: insertAdjacentElement: the second argument is not an Element");
  return insert_adjacent_node(self, text_argument(args, argc, 0), element);
}

// Makes a text node in the receiver's own document and places it with insert_adjacent_node, so
// that helper's same-document check holds for it.
Completion insert_adjacent_text_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value());
  const std::string where = text_argument(args, argc, 0);
  const std::string word = base::to_ascii_lower(where);
  // insert_adjacent_node makes the same test, but only after the text node would exist. Testing
  // here first means a bad word adds no node to the document.
  if (word != "beforebegin" && word != "afterbegin" && word != "beforeend" && word != "afterend")
    return Completion::thrown_value(new_dom_exception(
        "SyntaxError", "the position is not one of beforebegin, afterbegin, beforeend and afterend"));
  const dom::SharedDocument& doc = self.dom_document();
  size_t text = 0;
  {
    auto d = doc->borrow_mut();
    // The limit is tested before create_text so that a full document does not grow by another
    // node.
    if (node_limit_reached(*d)) return node_limit_error();
    text = d->create_text(text_argument(args, argc, 1));
  }
  Completion c = insert_adjacent_node(self, where, Value::new_dom_node(doc, text));
  if (c.thrown) return c;
  // The helper's node or null is dropped: insertAdjacentText answers undefined on success and
  // passes on only exceptions.
  return Completion::normal(Value());
}

// The selectors argument of matches and closest: a malformed list is a
// SyntaxError (Selectors §4.1 "parse a selector" fails on it).
std::optional<std::string> selectors_argument(const Value* args, size_t argc, Completion& error) {
  // On failure the result is empty and `error` holds the completion to return; on success `error`
  // is left untouched. Callers must therefore look at the result, not at `error`.
  std::string text = text_argument(args, argc, 0);
  if (is_selector_syntax_error(text)) {
    error = Completion::thrown_value(new_dom_exception("SyntaxError", "'" + text + "' is not a valid selector"));
    return std::nullopt;
  }
  return text;
}

// Selectors are parsed for errors before the document is borrowed, and a malformed list throws
// instead of answering false. Only a receiver that is not an element gets false without its
// selectors being looked at.
Completion matches_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::boolean(false));
  Completion error;
  const std::optional<std::string> selectors = selectors_argument(args, argc, error);
  if (!selectors) return error;
  auto d = self.dom_document()->borrow();
  // A named local, so it lives until the match below has finished; as an unnamed temporary it
  // would be destroyed at the end of this statement.
  const css::ScopingRoot scope(*d, self.dom_node());
  return Completion::normal(Value::boolean(element_matches_selector(*d, self.dom_node(), *selectors)));
}

// DOM closest(): the receiver or its nearest ancestor element that matches.
Completion closest_native(const Value& self, const Value* args, size_t argc) {
  if (!is_element_wrapper(self)) return Completion::normal(Value::null());
  Completion error;
  const std::optional<std::string> selectors = selectors_argument(args, argc, error);
  if (!selectors) return error;
  const dom::SharedDocument& doc = self.dom_document();
  auto d = doc->borrow();
  // Built once from the receiver and kept for the whole climb, so it stays tied to the receiver
  // while `n` moves up through the ancestors.
  const css::ScopingRoot scope(*d, self.dom_node());
  std::optional<size_t> n = self.dom_node();
  // The receiver itself is tested first. The step count bounds the climb even if the parent links
  // did not come to an end.
  for (size_t steps = 0; n && steps <= kMaxDocumentNodes; ++steps, n = d->parent(*n)) {
    // The first ancestor that is not an element, such as the document, ends the search and the
    // answer is null.
    if (!d->node(*n).is_element()) break;
    if (element_matches_selector(*d, *n, *selectors)) return Completion::normal(Value::new_dom_node(doc, *n));
  }
  return Completion::normal(Value::null());
}

// A receiver that is not a node gets an empty plain array; a node, whether document or element,
// becomes the root of the collection.
Completion get_elements_by_tag_name_ns_native(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return Completion::normal(Value::new_array({}));
  return Completion::normal(make_tag_ns_collection(self.dom_document(), self.dom_node(),
                                                   namespace_argument(arg_at(args, argc, 0)),
                                                   text_argument(args, argc, 1)));
}

// document.write joins its arguments' texts; writeln adds a line feed.
Completion write_joined(const Value& self, const Value* args, size_t argc, bool line) {
  if (!is_node_wrapper(self)) return Completion::normal(Value());
  // HTML §8.4.3 document.write step 1: an XML document refuses.
  if (self.dom_document()->borrow()->is_xml())
    return Completion::thrown_value(new_dom_exception("InvalidStateError", "an XML document cannot be written to"));
  // The pieces are joined before a single write_markup call, so a tag split over arguments arrives
  // whole: write("<p", ">", 1) passes on "<p>1". writeln() without arguments passes on just the
  // line feed.
  std::string text;
  for (size_t i = 0; i < argc; ++i) text += args[i].to_string();
  if (line) text += '\n';
  return write_markup(self.dom_document(), text);
}

Completion write_native(const Value& self, const Value* args, size_t argc) {
  return write_joined(self, args, argc, false);
}

Completion writeln_native(const Value& self, const Value* args, size_t argc) {
  return write_joined(self, args, argc, true);
}

Value first_child_tagged(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                         std::string_view tag) {
  // Only direct children are looked at, in tree order, and the first match wins. The tag
  // comparison is exact, so callers pass lower-case names. A table without such a child reads
  // null, which script can tell from the undefined of an element that lacks the member.
  for (size_t child : doc.node(node).children)
    if (const dom::ElementData* e = doc.node(child).element(); e && e->ns == dom::kHtmlNamespace && e->tag == tag)
      return Value::new_dom_node(handle, child);
  return Value::null();
}

// The table members (HTML §4.9): live collections of sections, rows and
// cells, and a table's first caption, thead and tfoot children.
Value read_table_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                        std::string_view name) {
  // The element data is dereferenced unchecked: the caller must have established that `node` is an
  // element, as read_markup_member does before it gets here.
  const dom::ElementData& e = *doc.node(node).element();
  if (e.ns != dom::kHtmlNamespace) return Value();
  const bool table = e.tag == "table";
  const bool section = e.tag == "tbody" || e.tag == "thead" || e.tag == "tfoot";
  // Sections share "rows" with tables, while the members after the `!table` test belong to tables
  // alone. A tbody thus answers "rows" but reads undefined for "caption".
  if (name == "rows" && (table || section)) return make_table_part_collection(handle, node, "rows");
  if (name == "cells" && e.tag == "tr") return make_table_part_collection(handle, node, "cells");
  if (!table) return Value();
  if (name == "tBodies") return make_table_part_collection(handle, node, "tBodies");
  if (name == "caption") return first_child_tagged(handle, doc, node, "caption");
  if (name == "tHead") return first_child_tagged(handle, doc, node, "thead");
  if (name == "tFoot") return first_child_tagged(handle, doc, node, "tfoot");
  return Value();
}

}  // namespace

// DOMParser parseFromString(string, type) (HTML §8.5.1): "text/html" parses
// a new document of its own, whose scripts never run; the XML types parse
// an XML document of that content type (a parsererror document when the
// text is not well-formed); any other type is a TypeError.
Completion parse_from_string_native(const Value&, const Value* args, size_t argc) {
  // The type is read first and compared exactly, so "TEXT/HTML" or a type with a charset parameter
  // ends in the TypeError, and the markup argument is not converted in that case.
  const std::string type = text_argument(args, argc, 1);
  if (type == "text/html") {
    const std::string text = text_argument(args, argc, 0);
    // The limit is exclusive and counts bytes, not characters: a text of exactly
    // kMaxInnerHtmlBytes is already refused, before any parsing.
    if (text.size() >= kMaxInnerHtmlBytes) return throw_error("RangeError: markup too large");
    dom::SharedDocument made = dom::make_shared_document(html::parse_document(text));
    note_script_document(made);
    return Completion::normal(Value::new_dom_node(made, 0));
  }
  if (type == "text/xml" || type == "application/xml" || type == "application/xhtml+xml" || type == "image/svg+xml") {
    const std::string text = text_argument(args, argc, 0);
    if (text.size() >= kMaxInnerHtmlBytes) return throw_error("RangeError: markup too large");
    // Besides the byte limit above, the XML parser is given the node limit, and the type that was
    // asked for is passed on with the text.
    dom::SharedDocument made = dom::make_shared_document(parse_xml_document(text, type, kMaxDocumentNodes));
    note_script_document(made);
    return Completion::normal(Value::new_dom_node(made, 0));
  }
  return throw_error("TypeError: parseFromString: '" + type + "' is not a supported type");
}

// Names are tried in order: one member for every node, then the document's, then the elements'.
// Undefined means "not ours" and lets the caller's lookup go on, so a new member must not use it
// as a real value.
Value read_markup_member(const dom::SharedDocument& handle, const dom::Document& doc, size_t node,
                         std::string_view name) {
  if (name == "getElementsByTagNameNS") return shared_native(get_elements_by_tag_name_ns_native);
  // This branch returns in every case, so the document node does not reach the element members
  // below; names it does not know are left to the XPath members.
  if (node == doc.root()) {
    if (name == "createTreeWalker") return shared_native(create_tree_walker_native);
    if (name == "createNodeIterator") return shared_native(create_node_iterator_native);
    if (name == "elementFromPoint") return shared_native(element_from_point_native);
    if (name == "elementsFromPoint") return shared_native(elements_from_point_native);
    if (name == "execCommand") return shared_native(exec_command_native);
    if (name == "queryCommandSupported") return shared_native(query_command_supported_native);
    if (name == "write") return shared_native(write_native);
    if (name == "writeln") return shared_native(writeln_native);
    return read_xpath_document_member(name);
  }
  // `contains` has to come first, since node() is then called with an id known to be in the
  // document. Everything below relies on the node being an element.
  if (!doc.contains(node) || !doc.node(node).is_element()) return Value();
  if (name == "insertAdjacentHTML") return shared_native(insert_adjacent_html_native);
  if (name == "insertAdjacentText") return shared_native(insert_adjacent_text_native);
  if (name == "insertAdjacentElement") return shared_native(insert_adjacent_element_native);
  if (name == "matches" || name == "webkitMatchesSelector" || name == "mozMatchesSelector" ||
      name == "msMatchesSelector")
    return shared_native(matches_native);
  if (name == "focus") return shared_native(focus_native);
  if (name == "blur") return shared_native(blur_native);
  if (name == "checkValidity" || name == "reportValidity") return shared_native(check_validity_native);
  // Unlike the methods around them, validity, willValidate and validationMessage are worked out at
  // each read, so they reflect the element's present state.
  if (name == "validity") return validity_state_of(handle, doc, node);
  if (name == "willValidate") return will_validate_of(doc, node);
  if (name == "validationMessage") return Value::from_string(validation_message_of(doc, node));
  // The selection members decide for themselves whether they apply to this element; undefined
  // passes the name on to the tests below.
  if (Value v = read_text_selection_member(doc, node, name); !v.is_undefined()) return v;
  // On elements other than input the name falls through and ends as undefined, so script that
  // probes for stepUp does not find it there.
  if (name == "stepUp" && doc.tag(node) == "input") return shared_native(step_up_native);
  if (name == "stepDown" && doc.tag(node) == "input") return shared_native(step_down_native);
  if (name == "closest") return shared_native(closest_native);
  // HTMLElement members: SVG and MathML elements have no innerText.
  if ((name == "innerText" || name == "outerText") && doc.node(node).element()->ns == dom::kHtmlNamespace)
    return Value::from_string(rendered_text_of(handle, doc, node));
  // Comes last because it needs an element, which the guard above has ensured, and its undefined
  // serves as the final answer for unknown names.
  return read_table_member(handle, doc, node, name);
}


namespace {

// serializeToString(node): the node's XML serialisation; "" for anything
// that is not a node.
Completion serialize_to_string_native(const Value&, const Value* args, size_t argc) {
  // The receiver is ignored, so the method also works when detached from its serializer. The
  // document borrowed below is the argument's own.
  const Value& node = arg_at(args, argc, 0);
  if (!is_node_wrapper(node)) return Completion::normal(Value::from_str(""));
  auto d = node.dom_document()->borrow();
  return Completion::normal(Value::from_string(serialize_node_xml(*d, node.dom_node())));
}

}  // namespace

// Each construction gives a new plain object carrying its method as an own property; constructor
// arguments are ignored.
Completion xml_serializer_construct(const Value&, const Value*, size_t) {
  return Completion::normal(
      Value::object_from_pairs({{"serializeToString", Value::new_native(serialize_to_string_native)}}));
}

}  // namespace js
