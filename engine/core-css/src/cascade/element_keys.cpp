// An element's keys, read once per element by the cascade.
#include "css/element_keys.h"

#include <algorithm>

#include "base/ascii.h"
#include "css/rule_index.h"
#include "lib/text_scan.h"

namespace css {

namespace {

// How many tag and class-list slots are kept, and the longest class text
// kept (longer ones are read each time).
constexpr size_t kTagSlots = 64;
constexpr size_t kClassListSlots = 256;
constexpr size_t kLongestKeptClasses = 256;

}  // namespace

const ElementKeys::TagKeys& ElementKeys::tag_keys(std::string_view tag) {
  if (tags_.empty()) tags_.resize(kTagSlots);
  // A slot by the length and the end letters: the tags of a page seldom meet.
  const size_t at = tag.empty() ? 0
                                : (tag.size() * 31 + static_cast<unsigned char>(tag.front()) * 7 +
                                   static_cast<unsigned char>(tag.back())) % kTagSlots;
  TagKeys& slot = tags_[at];
  if (slot.filled && std::string_view(slot.tag) == tag) return slot;
  slot.filled = true;
  slot.tag.assign(tag);
  slot.lower = base::to_ascii_lower(tag);
  slot.hash = base::RandomHash{}(std::string_view(slot.lower));
  slot.ancestor = ancestor_hash(0, tag);
  return slot;
}

void ElementKeys::read_classes(std::string_view text) {
  auto add = [&](std::string_view word, size_t hash, uint64_t ancestor) {
    classes.emplace_back(word, hash);
    hashes.push_back(ancestor);
  };
  if (text.size() > kLongestKeptClasses) {
    for_each_word(text, [&](std::string_view word) {
      add(word, base::RandomHash{}(word), ancestor_hash(1, word));
      return false;
    });
    return;
  }
  if (class_lists_.empty()) class_lists_.resize(kClassListSlots);
  ClassKeys& slot = class_lists_[base::fx_hash_bytes(text) % kClassListSlots];
  if (slot.text != text) {
    slot.text.assign(text);
    slot.words.clear();
    for_each_word(text, [&](std::string_view word) {
      slot.words.push_back({static_cast<uint32_t>(word.data() - text.data()), static_cast<uint32_t>(word.size()),
                            base::RandomHash{}(word), ancestor_hash(1, word)});
      return false;
    });
  }
  // The words are views into this element's own text, equal to the kept one.
  for (const ClassWord& w : slot.words) add(text.substr(w.offset, w.size), w.hash, w.ancestor);
}

void ElementKeys::read(const dom::Document& doc, dom::NodeId node, std::string_view tag) {
  const TagKeys& t = tag_keys(tag);
  lower_tag.assign(t.lower);
  tag_and_id.clear();
  classes.clear();
  hashes.clear();
  tag_and_id.emplace_back(lower_tag, t.hash);
  hashes.push_back(t.ancestor);
  // The id and the class text, in one pass over the attributes (their
  // names are unique).
  std::optional<std::string_view> id, cls;
  if (const dom::ElementData* element = doc.node(node).element())
    for (const dom::Attribute& attribute : element->attrs) {
      const std::string_view name = attribute.name;
      if (name == "id") id = attribute.value;
      if (name == "class") cls = attribute.value;
    }
  if (id) {
    tag_and_id.emplace_back(*id);
    hashes.push_back(ancestor_hash(2, *id));
  }
  if (cls) read_classes(*cls);
}

bool ElementKeys::contains(uint64_t hash) const { return std::find(hashes.begin(), hashes.end(), hash) != hashes.end(); }

}  // namespace css
