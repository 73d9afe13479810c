// The CharacterData methods (DOM §4.10) and Text's splitText (§4.11), all
// through "replace data" so that live ranges follow every change. Offsets
// and counts are in UTF-16 code units, as script sees the data (and as the
// length member counts); the node keeps its data in UTF-8.
#include "base/utf8.h"
#include "dom/binding_records.h"
#include "dom/character_data.h"
#include "dom/node_limits.h"
#include "dom/query_natives.h"
#include "dom/range.h"
#include "dom/range_natives.h"
#include "js/builtins.h"
#include "js/observers.h"

namespace js {

namespace {

// DOM §4.10 "replace data": IndexSizeError past the length; the count is
// clipped to what follows the offset.
Completion replace_data(const Value& self, uint64_t offset, uint64_t count, std::string_view data) {
  // The node handle is read before the wrapper is checked, so callers make sure first that self is
  // a node wrapper.
  const dom::SharedDocument& handle = self.dom_document();
  std::optional<std::string> old;
  {
    // The exclusive borrow lasts only for this block, so it has ended by the time the change is
    // counted and the mutation record is queued.
    auto d = handle->borrow_mut();
    const size_t node = self.dom_node();
    const std::string* text = d->node(node).text();
    if (!text) return throw_error("TypeError: Illegal invocation");
    // This is a copy because text points into the node, whose data replace_text changes below; the
    // mutation record needs the data as it was.
    old = *text;
    // Offsets are applied to UTF-16 units, so a character outside the Basic Multilingual Plane
    // counts as two here, though it takes four bytes in the stored UTF-8.
    std::u16string units = base::utf8_to_utf16(*text);
    const uint64_t length = units.size();
    if (offset > length) return range_error("IndexSizeError", "the offset is past the data's length");
    // The check above keeps length - offset from wrapping below zero. With "hello", offset 3 and
    // count 10, the count becomes 2.
    if (count > length - offset) count = length - offset;
    const std::u16string added = base::utf8_to_utf16(data);
    units.replace(offset, count, added);
    d->replace_text(node, base::utf16_to_utf8(units));
    // Ranges get the clipped count and the added length in UTF-16 units, the same numbers the edit
    // itself used; byte counts would misplace their boundary points.
    ranges_after_replace_data(handle, *d, node, offset, count, added.size());
  }
  count_document_change();
  // The record is queued for every replacement that gets this far, even when the new data equals
  // the old.
  queue_character_data_mutation_records(handle, self.dom_node(), old);
  return Completion::normal(Value());
}

// The wrapper test comes first because dom_document() and dom_node() are read from self right
// after it. The shared borrow ends on return, before a caller goes on to replace_data and its
// exclusive borrow.
bool is_data_node(const Value& self) {
  if (!is_node_wrapper(self)) return false;
  auto d = self.dom_document()->borrow();
  return d->node(self.dom_node()).text() != nullptr;
}

uint64_t data_length(const Value& self) {
  auto d = self.dom_document()->borrow();
  const std::string* text = d->node(self.dom_node()).text();
  return text ? utf16_length(*text) : 0;
}

std::string text_arg(const Value* args, size_t argc, size_t i) {
  return i < argc ? args[i].to_string() : std::string("undefined");
}

// Builds the error only; the caller has already compared the counts. With want 2 and argc 1 it
// reads "TypeError: 2 arguments required, 1 given".
Completion needs(size_t argc, size_t want) {
  return throw_error("TypeError: " + std::to_string(want) + " argument" + (want == 1 ? "" : "s") + " required, " +
                     std::to_string(argc) + " given");
}

Completion append_data(const Value& self, const Value* args, size_t argc) {
  if (!is_data_node(self)) return throw_error("TypeError: Illegal invocation");
  if (argc < 1) return needs(argc, 1);
  // The current length as offset with count 0 makes this a pure insertion at the end, so the
  // offset test in replace_data cannot fail. The borrow inside data_length is over before
  // replace_data starts.
  return replace_data(self, data_length(self), 0, text_arg(args, argc, 0));
}

Completion insert_data(const Value& self, const Value* args, size_t argc) {
  if (!is_data_node(self)) return throw_error("TypeError: Illegal invocation");
  if (argc < 2) return needs(argc, 2);
  // Count 0 removes nothing. An offset equal to the length is accepted and appends; one past it
  // gives IndexSizeError.
  return replace_data(self, webidl_unsigned_long(args[0]), 0, text_arg(args, argc, 1));
}

Completion delete_data(const Value& self, const Value* args, size_t argc) {
  if (!is_data_node(self)) return throw_error("TypeError: Illegal invocation");
  if (argc < 2) return needs(argc, 2);
  // Deleting is a replacement with empty text: "hello" with offset 1 and count 3 becomes "ho".
  return replace_data(self, webidl_unsigned_long(args[0]), webidl_unsigned_long(args[1]), "");
}

Completion replace_data_native(const Value& self, const Value* args, size_t argc) {
  if (!is_data_node(self)) return throw_error("TypeError: Illegal invocation");
  if (argc < 3) return needs(argc, 3);
  return replace_data(self, webidl_unsigned_long(args[0]), webidl_unsigned_long(args[1]), text_arg(args, argc, 2));
}

Completion substring_data(const Value& self, const Value* args, size_t argc) {
  if (!is_data_node(self)) return throw_error("TypeError: Illegal invocation");
  if (argc < 2) return needs(argc, 2);
  const uint64_t offset = webidl_unsigned_long(args[0]), count = webidl_unsigned_long(args[1]);
  auto d = self.dom_document()->borrow();
  // The text pointer can be dereferenced because is_data_node has found it non-null.
  const std::u16string units = base::utf8_to_utf16(*d->node(self.dom_node()).text());
  // substr would throw a C++ exception for an offset past the end, so that case must become a
  // script error first. The count needs no clipping, as substr stops at the end: "hello" from 3
  // for 10 units gives "lo".
  if (offset > units.size()) return range_error("IndexSizeError", "the offset is past the data's length");
  return Completion::normal(Value::from_string(base::utf16_to_utf8(units.substr(offset, count))));
}

// DOM §4.11 split a Text node.
Completion split_text(const Value& self, const Value* args, size_t argc) {
  if (!is_node_wrapper(self)) return throw_error("TypeError: Illegal invocation");
  if (argc < 1) return needs(argc, 1);
  const uint64_t offset = webidl_unsigned_long(args[0]);
  const dom::SharedDocument& handle = self.dom_document();
  const size_t node = self.dom_node();
  size_t tail = 0;
  std::optional<std::string> old;
  std::optional<size_t> parent;
  {
    auto d = handle->borrow_mut();
    // Having text is not enough here: other character data passes the wrapper test above but must
    // not be split, so the node itself is asked whether it is a Text node.
    if (!d->node(node).is_text()) return throw_error("TypeError: Illegal invocation");
    old = *d->node(node).text();
    const std::u16string units = base::utf8_to_utf16(*old);
    const uint64_t length = units.size();
    if (offset > length) return range_error("IndexSizeError", "the offset is past the data's length");
    // Both refusals come before create_text, so a failed split leaves the document as it was.
    if (node_limit_reached(*d)) return node_limit_error();
    // The new node takes everything from the offset on: "hello" split at 2 gives "llo", and a
    // split at the very end gives an empty node.
    tail = d->create_text(base::utf16_to_utf8(units.substr(offset)));
    parent = range_parent(*d, node);
    // Without a parent there is no place to insert the tail and no child list record to queue; it
    // is still created and returned, detached.
    if (parent) {
      const std::vector<size_t>& kids = d->node(*parent).children;
      // Starts as "no following sibling", so a node that is the last child leads to append_child
      // rather than insert_before.
      size_t next = kids.size();
      for (size_t i = 0; i < kids.size(); ++i)
        if (kids[i] == node) next = i + 1;
      if (next < kids.size()) (void)d->insert_before(*parent, tail, kids[next]);
      else (void)d->append_child(*parent, tail);
      // Ranges are moved while the old node still holds all its data. Were the data cut first, the
      // replace-data step would pull boundary points past the offset back to it, and they could no
      // longer move into the tail.
      ranges_after_split(handle, *d, node, tail, offset);
    }
    d->replace_text(node, base::utf16_to_utf8(units.substr(0, offset)));
    // The cut is reported as a replacement that adds nothing: splitting "hello" at 2 removes 3
    // units at offset 2.
    ranges_after_replace_data(handle, *d, node, offset, length - offset, 0);
  }
  count_document_change();
  // DOM §4.11: the insertion of the new node is recorded first, then the
  // data its old node lost.
  if (parent) queue_child_list_mutation_records(handle, *parent, {Value::new_dom_node(handle, tail)}, {});
  queue_character_data_mutation_records(handle, node, old);
  return Completion::normal(Value::new_dom_node(handle, tail));
}

}  // namespace

Value read_character_data_member(const dom::Document& doc, size_t node, std::string_view name) {
  const dom::Node& n = doc.node(node);
  // The undefined result tells the caller that the node has no such member; the same value answers
  // an unknown name at the end.
  if (!n.text()) return Value();
  if (name == "appendData") return shared_native(append_data);
  if (name == "insertData") return shared_native(insert_data);
  if (name == "deleteData") return shared_native(delete_data);
  if (name == "replaceData") return shared_native(replace_data_native);
  if (name == "substringData") return shared_native(substring_data);
  // A node with text that is not a Text node gets undefined for splitText, so scripts can detect
  // its absence.
  if (name == "splitText" && n.is_text()) return shared_native(split_text);
  return Value();
}

std::optional<Completion> set_character_data(const dom::SharedDocument& doc, size_t node, const Value& v) {
  {
    // Only the kind of node is checked under this borrow. It must end here, since replace_data
    // below borrows the same document exclusively.
    auto d = doc->borrow();
    if (!d->node(node).text()) return std::nullopt;
  }
  // DOM: null sets the empty text (data is [LegacyNullToEmptyString]).
  const std::string text = v.is_null() ? std::string() : v.to_string();
  // data_length and replace_data both work on a wrapper value, so one is made from the document
  // handle and node index.
  const Value self = Value::new_dom_node(doc, node);
  // Replacing from 0 for the full length overwrites everything, and offset 0 can never be out of
  // range.
  return replace_data(self, 0, data_length(self), text);
}

}  // namespace js
