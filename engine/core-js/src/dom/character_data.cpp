// DOM §4.10 CharacterData (appendData, insertData, deleteData, replaceData,
// substringData) and §4.11 Text.splitText. Offsets and counts are in UTF-16
// code units, as script sees the data; the node keeps its data in UTF-8.
#include "dom/character_data.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/utf8.h"
#include "dom/binding_records.h"
#include "dom/node_limits.h"
#include "dom/query_natives.h"
#include "js/builtins.h"
#include "js/dom_bindings.h"

namespace js {

namespace {

bool is_character_data(const dom::Node& n) {
  return n.kind() == dom::NodeKind::Text || n.kind() == dom::NodeKind::Comment;
}

// WebIDL unsigned long: ToNumber, then modulo 2^32 (so -1 is 4294967295).
uint32_t unsigned_long(const Value& v) {
  const double n = v.to_number();
  if (!std::isfinite(n)) return 0;
  const double t = std::trunc(n);
  const double m = std::fmod(t, 4294967296.0);
  return static_cast<uint32_t>(m < 0 ? m + 4294967296.0 : m);
}

Completion index_size_error() {
  return Completion::thrown_value(new_dom_exception("IndexSizeError", "the offset is past the end of the data"));
}

// The receiver's data as UTF-16; false when it is not character data.
bool data_of(const Value& self, std::u16string& out) {
  if (!is_node_wrapper(self)) return false;
  auto d = self.dom_document()->borrow();
  const dom::Node& n = d->node(self.dom_node());
  if (!is_character_data(n)) return false;
  out = base::utf8_to_utf16(*n.text());
  return true;
}

void store_data(const Value& self, const std::u16string& data) {
  {
    auto d = self.dom_document()->borrow_mut();
    d->set_text(self.dom_node(), base::utf16_to_utf8(data));
  }
  count_document_change();
}

// DOM "replace data": offset past the length throws; count is clamped.
Completion replace_data(const Value& self, uint32_t offset, uint32_t count, const std::u16string& with) {
  std::u16string data;
  if (!data_of(self, data)) return throw_error("TypeError: the receiver is not CharacterData");
  if (offset > data.size()) return index_size_error();
  count = static_cast<uint32_t>(std::min<size_t>(count, data.size() - offset));
  data.replace(offset, count, with);
  store_data(self, data);
  return Completion::normal(Value());
}

std::u16string text_arg(const Value* args, size_t argc, size_t i) {
  return base::utf8_to_utf16(i < argc ? args[i].to_string() : std::string("undefined"));
}

Completion needs(size_t argc, size_t n, const char* method) {
  if (argc >= n) return Completion::normal(Value());
  return throw_error(std::string("TypeError: ") + method + ": " + std::to_string(n) + " arguments required");
}

Completion append_data_native(const Value& self, const Value* args, size_t argc) {
  if (Completion c = needs(argc, 1, "appendData"); c.thrown) return c;
  std::u16string data;
  if (!data_of(self, data)) return throw_error("TypeError: the receiver is not CharacterData");
  return replace_data(self, static_cast<uint32_t>(data.size()), 0, text_arg(args, argc, 0));
}

Completion insert_data_native(const Value& self, const Value* args, size_t argc) {
  if (Completion c = needs(argc, 2, "insertData"); c.thrown) return c;
  return replace_data(self, unsigned_long(args[0]), 0, text_arg(args, argc, 1));
}

Completion delete_data_native(const Value& self, const Value* args, size_t argc) {
  if (Completion c = needs(argc, 2, "deleteData"); c.thrown) return c;
  return replace_data(self, unsigned_long(args[0]), unsigned_long(args[1]), u"");
}

Completion replace_data_native(const Value& self, const Value* args, size_t argc) {
  if (Completion c = needs(argc, 3, "replaceData"); c.thrown) return c;
  return replace_data(self, unsigned_long(args[0]), unsigned_long(args[1]), text_arg(args, argc, 2));
}

// DOM "substring data".
Completion substring_data_native(const Value& self, const Value* args, size_t argc) {
  if (Completion c = needs(argc, 2, "substringData"); c.thrown) return c;
  std::u16string data;
  if (!data_of(self, data)) return throw_error("TypeError: the receiver is not CharacterData");
  const uint32_t offset = unsigned_long(args[0]);
  if (offset > data.size()) return index_size_error();
  const size_t count = std::min<size_t>(unsigned_long(args[1]), data.size() - offset);
  return Completion::normal(Value::from_string(base::utf16_to_utf8(data.substr(offset, count))));
}

// DOM §4.11 "split a Text node": the data after `offset` moves to a new Text
// node placed after the receiver when it has a parent.
Completion split_text_native(const Value& self, const Value* args, size_t argc) {
  if (Completion c = needs(argc, 1, "splitText"); c.thrown) return c;
  std::u16string data;
  if (!data_of(self, data)) return throw_error("TypeError: the receiver is not a Text node");
  const uint32_t offset = unsigned_long(args[0]);
  if (offset > data.size()) return index_size_error();
  const dom::SharedDocument& doc = self.dom_document();
  size_t made = 0;
  std::optional<size_t> parent;
  {
    auto d = doc->borrow_mut();
    if (node_limit_reached(*d)) return node_limit_error();
    made = d->create_text(base::utf16_to_utf8(data.substr(offset)));
    parent = d->parent(self.dom_node());
    if (parent) {
      const std::vector<size_t>& kids = d->node(*parent).children;
      auto at = std::find(kids.begin(), kids.end(), self.dom_node());
      if (at != kids.end() && at + 1 != kids.end())
        (void)d->insert_before(*parent, made, *(at + 1));
      else
        (void)d->append_child(*parent, made);
    }
    d->set_text(self.dom_node(), base::utf16_to_utf8(data.substr(0, offset)));
  }
  Value wrapper = Value::new_dom_node(doc, made);
  if (parent) run_node_insertion_steps(doc, *parent, {wrapper}, {});
  else count_document_change();
  return Completion::normal(wrapper);
}

}  // namespace

Value read_character_data_method(dom::NodeKind kind, std::string_view name) {
  if (kind != dom::NodeKind::Text && kind != dom::NodeKind::Comment) return Value();
  if (name == "appendData") return shared_native(append_data_native);
  if (name == "insertData") return shared_native(insert_data_native);
  if (name == "deleteData") return shared_native(delete_data_native);
  if (name == "replaceData") return shared_native(replace_data_native);
  if (name == "substringData") return shared_native(substring_data_native);
  if (name == "splitText" && kind == dom::NodeKind::Text) return shared_native(split_text_native);
  return Value();
}

}  // namespace js
