// Table methods over the tree: each change goes through the DOM's own
// insertion and removal steps.
#include "dom/table_natives.h"

#include <cmath>
#include <string>
#include <vector>

#include "builtins/native_names.h"
#include "dom/html_collection.h"
#include "dom/node_limits.h"
#include "dom/tree_natives.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

// Ids the document does not hold give false, so callers may pass any id; contains has to come
// before node. The namespace test keeps a "td" from SVG or other XML from counting as a table
// cell, and the tag must match exactly in lower case.
bool is_table_tag(const dom::Document& doc, size_t node, std::string_view tag) {
  if (!doc.contains(node)) return false;
  const dom::ElementData* e = doc.node(node).element();
  return e && e->ns == dom::kHtmlNamespace && e->tag == tag;
}

bool is_section(const dom::Document& doc, size_t node) {
  return is_table_tag(doc, node, "tbody") || is_table_tag(doc, node, "thead") || is_table_tag(doc, node, "tfoot");
}

bool is_cell(const dom::Document& doc, size_t node) {
  return is_table_tag(doc, node, "td") || is_table_tag(doc, node, "th");
}

// Looks at direct children only, in tree order, so rows inside a nested table or a section are not
// found from the outer table. table_insert_row relies on that order when it takes back() as the
// last tbody.
std::vector<size_t> children_tagged(const dom::Document& doc, size_t node, std::string_view tag) {
  std::vector<size_t> out;
  for (size_t child : doc.node(node).children)
    if (is_table_tag(doc, child, tag)) out.push_back(child);
  return out;
}

// HTML §4.9.1 table.rows: the thead rows, the table's own and tbody rows,
// then the tfoot rows; a section's rows, a row's cells.
std::vector<size_t> table_part(const dom::Document& doc, size_t node, std::string_view part) {
  // The ids are returned by value, so callers can end their borrow of the document and still use
  // the list while they change the tree.
  std::vector<size_t> out;
  table_part_members(doc, node, part, out);
  return out;
}

Completion index_size_error(std::string_view what) {
  return Completion::thrown_value(new_dom_exception("IndexSizeError", std::string(what)));
}

// A new HTML element of the receiver's document, inserted into `parent`
// before `before` (appended without one); the new element.
Completion insert_new_element(const dom::SharedDocument& doc, size_t parent, std::string_view tag,
                              std::optional<size_t> before) {
  size_t made = 0;
  {
    // The braces end the mutable borrow before pre_insert gets the same document handle. The limit
    // is tested before create_element, so a full document makes no new node.
    auto d = doc->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    made = d->create_element(tag);
  }
  Value element = Value::new_dom_node(doc, made);
  Completion inserted = pre_insert(doc, parent, element, before);
  // A throw from pre_insert is passed on as it is; otherwise the result is the new element, whose
  // id table_insert_row uses as the parent of its next insertion.
  return inserted.thrown ? inserted : Completion::normal(element);
}

// The parent is read before detach because the steps afterwards still need it, and they run once
// the mutable borrow has ended. A node without a parent is left alone and no steps run for it.
void remove_from_parent(const dom::SharedDocument& doc, size_t node) {
  std::optional<size_t> parent;
  {
    auto d = doc->borrow_mut();
    parent = d->parent(node);
    if (!parent) return;
    d->detach(node);
  }
  run_node_insertion_steps(doc, *parent, {}, {Value::new_dom_node(doc, node)});
}

// The index argument as WebIDL's long; the default when absent.
double index_argument(const Value* args, size_t argc, double fallback) {
  if (argc == 0 || args[0].is_undefined()) return fallback;
  const double n = args[0].to_number();
  // NaN and the infinities become 0, so insertRow("abc") acts on row 0, not on the default.
  // Fractions are cut toward zero: 1.9 gives 1 and -1.5 gives -1.
  if (!std::isfinite(n)) return 0;
  return std::trunc(std::fmod(n, 4294967296.0)) >= 2147483648.0 ? std::trunc(n) - 4294967296.0 : std::trunc(n);
}

// HTML §4.9.1 insertRow(index) of a table: -1 or the row count appends to
// the last tbody (a new one when there is none, or to the table itself
// when it has no rows); else the new row goes before the index-th row.
Completion table_insert_row(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Dom)) return throw_error("TypeError: Illegal invocation");
  const dom::SharedDocument& doc = self.dom_document();
  const size_t table = self.dom_node();
  const double index = index_argument(args, argc, -1);
  std::vector<size_t> rows;
  std::vector<size_t> bodies;
  {
    auto d = doc->borrow();
    rows = table_part(*d, table, "rows");
    bodies = children_tagged(*d, table, "tbody");
  }
  // Checked before anything is inserted, so a bad index leaves the tree unchanged. With three rows
  // -1 to 3 pass; with none, -1 and 0 do.
  if (index < -1 || index > static_cast<double>(rows.size()))
    return index_size_error("The index provided (" + Value::number(index).to_string() + ") is outside the range [-1, " +
                            std::to_string(rows.size()) + "].");
  // A table with neither rows nor bodies gets two insertions: the tbody goes in first, and its id
  // then serves as the parent of the tr.
  if (rows.empty() && bodies.empty()) {
    Completion body = insert_new_element(doc, table, "tbody", std::nullopt);
    if (body.thrown) return body;
    return insert_new_element(doc, body.value.dom_node(), "tr", std::nullopt);
  }
  // With no rows the range check lets only -1 and 0 through, and both mean the same place: the end
  // of the last tbody.
  if (rows.empty()) return insert_new_element(doc, bodies.back(), "tr", std::nullopt);
  // Appending follows the last entry of rows, and tfoot rows come last there. So in a table whose
  // tfoot has a row, insertRow(-1) adds to the tfoot, not to the last tbody.
  if (index == -1 || index == static_cast<double>(rows.size())) {
    std::optional<size_t> parent;
    {
      auto d = doc->borrow();
      parent = d->parent(rows.back());
    }
    return insert_new_element(doc, parent.value_or(table), "tr", std::nullopt);
  }
  // The index is now a whole number from 0 to size - 1, so the cast is exact. The new row must go
  // into the reference row's own parent: with A in a thead and B, C in a tbody, insertRow(1) puts
  // it before B inside the tbody.
  const size_t before = rows[static_cast<size_t>(index)];
  std::optional<size_t> parent;
  {
    auto d = doc->borrow();
    parent = d->parent(before);
  }
  return insert_new_element(doc, parent.value_or(table), "tr", before);
}

// HTML §4.9.5 insertRow(index) of a section, §4.9.8 insertCell(index) of
// a row: a new row or cell before the index-th one of the receiver's, or
// appended for -1 or their count.
template <const char* kPart, const char* kTag>
Completion insert_table_item(const Value& self, const Value* args, size_t argc) {
  // A script can call the function with any receiver, so its kind is tested before its document
  // and node are read.
  if (!self.is_heap_kind(HeapKind::Dom)) return throw_error("TypeError: Illegal invocation");
  const dom::SharedDocument& doc = self.dom_document();
  const double index = index_argument(args, argc, -1);
  std::vector<size_t> items;
  {
    auto d = doc->borrow();
    items = table_part(*d, self.dom_node(), kPart);
  }
  if (index < -1 || index > static_cast<double>(items.size()))
    return index_size_error("The index provided (" + Value::number(index).to_string() + ") is outside the range [-1, " +
                            std::to_string(items.size()) + "].");
  std::optional<size_t> before;
  // before stays empty for an append. In a row of two cells insertCell(1) goes in front of the
  // second one, while insertCell(2) and insertCell(-1) go to the end.
  if (index != -1 && index != static_cast<double>(items.size())) before = items[static_cast<size_t>(index)];
  return insert_new_element(doc, self.dom_node(), kTag, before);
}

// HTML §4.9.1, §4.9.5 deleteRow(index), §4.9.8 deleteCell(index): -1
// removes the last one (none without any); another index outside them is
// an IndexSizeError.
template <const char* kPart>
Completion delete_table_item(const Value& self, const Value* args, size_t argc) {
  if (!self.is_heap_kind(HeapKind::Dom)) return throw_error("TypeError: Illegal invocation");
  // Unlike the insert methods, deletion has no default for a missing argument. An explicit
  // undefined passes this test and takes the fallback 0, which means the first item.
  if (argc == 0) return throw_error("TypeError: 1 argument required, but only 0 present.");
  const dom::SharedDocument& doc = self.dom_document();
  const double index = index_argument(args, argc, 0);
  std::vector<size_t> items;
  {
    auto d = doc->borrow();
    items = table_part(*d, self.dom_node(), kPart);
  }
  // On an empty list -1 does nothing, whereas 0 fails the range check below.
  if (index == -1) {
    if (!items.empty()) remove_from_parent(doc, items.back());
    return Completion::normal(Value());
  }
  // The count itself is out of range here, as there is no item at that place: with three rows 0 to
  // 2 pass.
  if (index < 0 || index >= static_cast<double>(items.size()))
    return index_size_error("The index provided (" + Value::number(index).to_string() + ") is outside the range [0, " +
                            std::to_string(items.size()) + ").");
  remove_from_parent(doc, items[static_cast<size_t>(index)]);
  return Completion::normal(Value());
}

// These are named arrays because a string literal cannot be a template argument; the templates
// above need the address of an object with static storage.
constexpr char kTableRows[] = "rows";
constexpr char kCells[] = "cells";
constexpr char kRowTag[] = "tr";
constexpr char kCellTag[] = "td";

// Where each kind of table part goes when made (HTML §4.9.1): a caption
// first, a thead after the captions and colgroups, a tfoot and a tbody
// last (a tbody after the last tbody).
std::optional<size_t> insertion_point(const dom::Document& doc, size_t table, std::string_view tag) {
  const std::vector<size_t>& kids = doc.node(table).children;
  if (tag == "caption") return kids.empty() ? std::nullopt : std::optional<size_t>(kids.front());
  if (tag == "thead") {
    // Text and comments are skipped, so only an element stops the search. For caption, text,
    // colgroup, tbody the answer is the tbody, and the thead lands between it and the colgroup.
    for (size_t k : kids)
      if (doc.node(k).is_element() && !is_table_tag(doc, k, "caption") && !is_table_tag(doc, k, "colgroup")) return k;
    return std::nullopt;
  }
  if (tag == "tbody") {
    std::optional<size_t> last_body;
    for (size_t i = 0; i < kids.size(); ++i)
      if (is_table_tag(doc, kids[i], "tbody")) last_body = i;
    // The answer is whatever node follows the last tbody, text included. For tbody, tbody, tfoot
    // it is the tfoot, so the new body becomes the third child; a tbody at the very end means
    // append.
    if (last_body && *last_body + 1 < kids.size()) return kids[*last_body + 1];
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<size_t> first_child_tag(const dom::Document& doc, size_t node, std::string_view tag) {
  for (size_t child : doc.node(node).children)
    if (is_table_tag(doc, child, tag)) return child;
  return std::nullopt;
}

// createCaption, createTHead and createTFoot: the first such child, else a
// new one where it belongs; createTBody always makes one.
template <const char* kTag>
Completion create_table_part(const Value& self, const Value*, size_t) {
  if (!self.is_heap_kind(HeapKind::Dom)) return throw_error("TypeError: Illegal invocation");
  const dom::SharedDocument& doc = self.dom_document();
  // Held as a string_view so that the comparison with "tbody" below is by content; on a plain char
  // pointer it would compare addresses.
  const std::string_view tag = kTag;
  std::optional<size_t> before;
  {
    auto d = doc->borrow();
    // The search is skipped for tbody since a table may hold several. For the other parts a second
    // call returns the element the first one made.
    if (tag != "tbody")
      if (std::optional<size_t> existing = first_child_tag(*d, self.dom_node(), tag))
        return Completion::normal(Value::new_dom_node(doc, *existing));
    before = insertion_point(*d, self.dom_node(), tag);
  }
  return insert_new_element(doc, self.dom_node(), tag, before);
}

// deleteCaption, deleteTHead and deleteTFoot: the first such child goes.
template <const char* kTag>
Completion delete_table_part(const Value& self, const Value*, size_t) {
  if (!self.is_heap_kind(HeapKind::Dom)) return throw_error("TypeError: Illegal invocation");
  // Copied out of the borrow, because remove_from_parent takes a mutable one on the same document.
  // With no such child the call does nothing and still returns undefined.
  std::optional<size_t> existing;
  {
    auto d = self.dom_document()->borrow();
    existing = first_child_tag(*d, self.dom_node(), kTag);
  }
  if (existing) remove_from_parent(self.dom_document(), *existing);
  return Completion::normal(Value());
}

constexpr char kCaption[] = "caption";
constexpr char kTHead[] = "thead";
constexpr char kTFoot[] = "tfoot";
constexpr char kTBody[] = "tbody";

std::optional<double> position_among(const std::vector<size_t>& list, size_t node) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i] == node) return static_cast<double>(i);
  return std::nullopt;
}

// HTML §4.9.8 rowIndex: the row's place in its table's rows, -1 outside a table.
double row_index_of(const dom::Document& doc, size_t row) {
  std::optional<size_t> parent = doc.parent(row);
  if (!parent) return -1;
  // A row counts when it sits directly in a table or in a section directly in one. A section under
  // some other parent, or under none, leads to -1 on the next line.
  std::optional<size_t> table = is_table_tag(doc, *parent, "table") ? parent
                                : is_section(doc, *parent)          ? doc.parent(*parent)
                                                                    : std::nullopt;
  if (!table || !is_table_tag(doc, *table, "table")) return -1;
  // The place follows the order of rows, not of the tree: with one thead row, the second row of
  // the tbody has index 2 even if the thead comes later in the markup.
  return position_among(table_part(doc, *table, "rows"), row).value_or(-1);
}

// For a row in a section this counts among that section's rows only, so the second row of a tbody
// gives 1 whatever the thead holds.
double section_row_index_of(const dom::Document& doc, size_t row) {
  std::optional<size_t> parent = doc.parent(row);
  if (!parent || (!is_section(doc, *parent) && !is_table_tag(doc, *parent, "table"))) return -1;
  return position_among(children_tagged(doc, *parent, "tr"), row).value_or(-1);
}

// A cell needs a tr as its direct parent; anywhere else the answer is -1.
double cell_index_of(const dom::Document& doc, size_t cell) {
  std::optional<size_t> parent = doc.parent(cell);
  if (!parent || !is_table_tag(doc, *parent, "tr")) return -1;
  return position_among(table_part(doc, *parent, "cells"), cell).value_or(-1);
}

}  // namespace

// Index properties are worked out afresh on each read, so they follow changes to the tree, while
// methods come back as native functions. Switching on the length leaves few string comparisons per
// read, so a new name must go under the case for its own length and fit the checks on length and
// first letter.
Value read_table_method(const dom::Document& doc, size_t node, std::string_view name) {
  // Every name below is 8 to 15 bytes long and starts with one of these.
  if (name.size() < 8 || name.size() > 15 || !doc.contains(node) || !doc.node(node).is_element()) return Value();
  const char first = name[0];
  if (first != 'r' && first != 'i' && first != 'd' && first != 'c' && first != 's') return Value();
  const bool table = is_table_tag(doc, node, "table");
  switch (name.size()) {
    case 8:
      if (name == "rowIndex" && is_table_tag(doc, node, "tr")) return Value::number(row_index_of(doc, node));
      break;
    case 9:
      if (name == "insertRow") {
        // A table has its own function because it must choose which section gets the row; a
        // section inserts among its own children.
        if (table) return shared_named_native(table_insert_row, "insertRow", 0);
        if (is_section(doc, node)) return shared_named_native(insert_table_item<kTableRows, kRowTag>, "insertRow", 0);
      }
      if (name == "deleteRow" && (table || is_section(doc, node))) return shared_named_native(delete_table_item<kTableRows>, "deleteRow", 1);
      if (name == "cellIndex" && is_cell(doc, node)) return Value::number(cell_index_of(doc, node));
      break;
    case 10:
      if (name == "insertCell" && is_table_tag(doc, node, "tr")) return shared_named_native(insert_table_item<kCells, kCellTag>, "insertCell", 0);
      if (name == "deleteCell" && is_table_tag(doc, node, "tr")) return shared_named_native(delete_table_item<kCells>, "deleteCell", 1);
      break;
    case 11:
      if (!table) break;
      if (name == "createTHead") return shared_named_native(create_table_part<kTHead>, "createTHead", 0);
      if (name == "createTFoot") return shared_named_native(create_table_part<kTFoot>, "createTFoot", 0);
      if (name == "createTBody") return shared_named_native(create_table_part<kTBody>, "createTBody", 0);
      if (name == "deleteTHead") return shared_named_native(delete_table_part<kTHead>, "deleteTHead", 0);
      if (name == "deleteTFoot") return shared_named_native(delete_table_part<kTFoot>, "deleteTFoot", 0);
      break;
    case 13:
      if (name == "createCaption" && table) return shared_named_native(create_table_part<kCaption>, "createCaption", 0);
      if (name == "deleteCaption" && table) return shared_named_native(delete_table_part<kCaption>, "deleteCaption", 0);
      break;
    case 15:
      if (name == "sectionRowIndex" && is_table_tag(doc, node, "tr")) return Value::number(section_row_index_of(doc, node));
      break;
    default: break;
  }
  return Value();
}

// An empty optional means the write is not handled here, because of the name or because the node
// is no table. A Completion means it is settled, by success or by a throw.
std::optional<Completion> write_table_member(const dom::SharedDocument& doc, size_t node, std::string_view name,
                                             const Value& v) {
  std::string_view tag;
  if (name == "caption") tag = "caption";
  else if (name == "tHead") tag = "thead";
  else if (name == "tFoot") tag = "tfoot";
  else return std::nullopt;
  std::optional<size_t> existing, before;
  {
    auto d = doc->borrow();
    if (!is_table_tag(*d, node, "table")) return std::nullopt;
    // HTML §4.9.1: the new part must be of its kind (null only removes).
    if (!v.is_null()) {
      // The kind test comes first because the later ones read v as a node. Undefined is not null,
      // so it fails here and throws instead of removing the part.
      const bool fits = v.is_heap_kind(HeapKind::Dom) && !v.is_window() && v.dom_document() == doc &&
                        is_table_tag(*d, v.dom_node(), tag);
      if (!fits) {
        if (tag == "caption" && !v.is_heap_kind(HeapKind::Dom))
          return throw_error("TypeError: Failed to set the 'caption' property on 'HTMLTableElement': The provided value is not of type 'HTMLTableCaptionElement'.");
        return Completion::thrown_value(new_dom_exception("HierarchyRequestError", "Not a " + std::string(tag) + " element."));
      }
    }
    existing = first_child_tag(*d, node, tag);
  }
  // Assigning the part the table already has must not detach it first, hence the comparison of
  // ids. Null falls through to removal and returns just after.
  if (existing && !(v.is_heap_kind(HeapKind::Dom) && v.dom_node() == *existing)) remove_from_parent(doc, *existing);
  if (v.is_null()) return Completion::normal(Value());
  {
    // The place is looked up after the removal, so the old part cannot be picked as the reference
    // node, which by now would no longer be a child of the table.
    auto d = doc->borrow();
    if (tag == "tfoot") before = std::nullopt;
    else before = insertion_point(*d, node, tag);
    // The reference node is the value itself when it already stands in the right place, and then
    // there is nothing to move.
    if (before == v.dom_node()) return Completion::normal(Value());
  }
  Completion inserted = pre_insert(doc, node, v, before);
  return inserted.thrown ? inserted : Completion::normal(Value());
}

}  // namespace js
