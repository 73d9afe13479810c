// Element attributes: one list of name and value in first-set order, with a
// table of positions by name once it is longer than a few.
#include <algorithm>
#include <bit>

#include "base/ascii.h"
#include "base/hash.h"
#include "dom/document.h"

namespace dom {

ElementData* Document::element_mut(NodeId id) { return node_mut(id).element(); }

namespace {

// Up to this many attributes the list alone is searched.
constexpr size_t kAttributeIndexFrom = 8;
constexpr size_t kNoAttribute = SIZE_MAX;

// The first slot to probe for `name`: the top bits of a randomly keyed hash,
// so names a page picks cannot aim at one run of slots.
size_t attribute_home_slot(std::string_view name, size_t slot_count) {
  const int shift = 64 - std::countr_zero(slot_count);
  return shift >= 64 ? 0 : static_cast<size_t>(base::keyed_hash_bytes(name) >> shift);
}

size_t attribute_position(const ElementData& e, std::string_view name) {
  const std::vector<uint32_t>& slots = e.attr_index.slots;
  if (slots.empty()) {
    for (size_t i = 0; i < e.attrs.size(); ++i)
      if (e.attrs[i].name == name) return i;
    return kNoAttribute;
  }
  const size_t mask = slots.size() - 1;
  for (size_t at = attribute_home_slot(name, slots.size());; at = (at + 1) & mask) {
    const uint32_t entry = slots[at];
    if (entry == 0) return kNoAttribute;
    if (e.attrs[entry - 1].name == name) return entry - 1;
  }
}

// Files the attribute at `position` in a table with room for it.
void index_attribute(ElementData& e, size_t position) {
  std::vector<uint32_t>& slots = e.attr_index.slots;
  const size_t mask = slots.size() - 1;
  size_t at = attribute_home_slot(e.attrs[position].name, slots.size());
  while (slots[at] != 0) at = (at + 1) & mask;
  slots[at] = static_cast<uint32_t>(position + 1);
}

// A table at most half full, or none for a short list.
void rebuild_attribute_index(ElementData& e) {
  std::vector<uint32_t>& slots = e.attr_index.slots;
  if (e.attrs.size() <= kAttributeIndexFrom) {
    std::vector<uint32_t>().swap(slots);
    return;
  }
  slots.assign(std::bit_ceil(e.attrs.size() * 2), 0);
  for (size_t i = 0; i < e.attrs.size(); ++i) index_attribute(e, i);
}

// Takes the attribute at `position` out of the table and out of the list.
// The slot is emptied with backward-shift deletion (each later entry of its
// run moves up when its home slot allows), and the positions past the
// removed one move down by one: no name is hashed again but the few in its
// run, so removing many attributes costs one pass over small integers each
// rather than a rebuild of the table.
void unindex_and_erase_attribute(ElementData& e, size_t position) {
  std::vector<uint32_t>& slots = e.attr_index.slots;
  const size_t last = e.attrs.size() - 1;
  if (!slots.empty()) {
    const size_t mask = slots.size() - 1;
    size_t hole = attribute_home_slot(e.attrs[position].name, slots.size());
    while (slots[hole] != position + 1) hole = (hole + 1) & mask;
    slots[hole] = 0;
    for (size_t at = (hole + 1) & mask; slots[at] != 0; at = (at + 1) & mask) {
      const size_t home = attribute_home_slot(e.attrs[slots[at] - 1].name, slots.size());
      // The entry may fill the hole when its home is not after the hole
      // (cyclically, within the run from its home to where it sits).
      const bool stays = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
      if (stays) continue;
      slots[hole] = slots[at];
      slots[at] = 0;
      hole = at;
    }
    if (position != last) {
      const auto removed = static_cast<uint32_t>(position + 1);
      for (uint32_t& entry : slots) entry -= entry > removed ? 1u : 0u;
    }
  }
  e.attrs.erase(e.attrs.begin() + static_cast<std::ptrdiff_t>(position));
  // A list that shrank far below its table gets a smaller one (or none).
  if (!slots.empty() && (e.attrs.size() <= kAttributeIndexFrom || slots.size() > e.attrs.size() * 8))
    rebuild_attribute_index(e);
}

}  // namespace

std::optional<std::string_view> Document::lookup_attribute(NodeId id, std::string_view key) const {
  const ElementData* e = node(id).element();
  if (!e) return std::nullopt;
  const size_t at = attribute_position(*e, key);
  if (at == kNoAttribute) return std::nullopt;
  return std::string_view(e->attrs[at].value);
}

std::optional<std::string_view> Document::get_attribute(NodeId id, std::string_view name) const {
  // Names are nearly always lower case already: look up without a copy then.
  if (std::none_of(name.begin(), name.end(), [](char c) { return base::is_ascii_upper(c); }))
    return lookup_attribute(id, name);
  return lookup_attribute(id, base::to_ascii_lower(name));
}

std::optional<std::string_view> Document::get_attribute_exact(NodeId id, std::string_view name) const {
  return lookup_attribute(id, name);
}

void Document::set_attribute_key(NodeId id, std::string key, std::string_view value) {
  ElementData* e = element_mut(id);
  if (!e) return;
  if (const size_t at = attribute_position(*e, key); at != kNoAttribute) {
    e->attrs[at].value.assign(value);
    return;
  }
  e->attrs.push_back(Attribute{std::move(key), std::string(value)});
  if (e->style_attribute_floats && e->attrs.size() >= 2 && e->attrs[e->attrs.size() - 2].name == "style") {
    std::swap(e->attrs[e->attrs.size() - 2], e->attrs.back());
    rebuild_attribute_index(*e);
    return;
  }
  if (e->attr_index.slots.size() < e->attrs.size() * 2) {
    rebuild_attribute_index(*e);  // doubles the table, or makes the first
  } else {
    index_attribute(*e, e->attrs.size() - 1);
  }
}

std::optional<std::string> Document::exchange_attribute_value(NodeId id, std::string_view name,
                                                              std::string_view value) {
  const bool lower = std::none_of(name.begin(), name.end(), [](char c) { return base::is_ascii_upper(c); });
  return lower ? exchange_attribute_value_exact(id, name, value)
               : exchange_attribute_value_exact(id, base::to_ascii_lower(name), value);
}

std::optional<std::string> Document::exchange_attribute_value_exact(NodeId id, std::string_view key,
                                                                    std::string_view value) {
  ElementData* e = element_mut(id);
  if (!e) return std::nullopt;
  const size_t at = attribute_position(*e, key);
  if (at == kNoAttribute) return std::nullopt;
  std::string& stored = e->attrs[at].value;
  std::optional<std::string> old(stored);
  stored.assign(value);
  return old;
}

void Document::set_attribute(NodeId id, std::string_view name, std::string_view value) {
  set_attribute_key(id, base::to_ascii_lower(name), value);
}

void Document::set_attribute_exact(NodeId id, std::string_view name, std::string_view value) {
  set_attribute_key(id, std::string(name), value);
}

void Document::remove_attribute_key(NodeId id, std::string_view key) {
  ElementData* e = element_mut(id);
  if (!e) return;
  const size_t at = attribute_position(*e, key);
  if (at == kNoAttribute) return;
  if (key == "style") e->style_attribute_floats = false;
  unindex_and_erase_attribute(*e, at);
}

void Document::float_style_attribute(NodeId id) {
  ElementData* e = element_mut(id);
  if (e && !e->attrs.empty() && e->attrs.back().name == "style") e->style_attribute_floats = true;
}

void Document::settle_style_attribute(NodeId id) const {
  if (const ElementData* e = node(id).element()) e->style_attribute_floats = false;
}

void Document::remove_attribute(NodeId id, std::string_view name) {
  remove_attribute_key(id, base::to_ascii_lower(name));
}

std::vector<std::string> Document::attribute_names(NodeId id) const {
  std::vector<std::string> names;
  const ElementData* e = node(id).element();
  if (!e) return names;
  names.reserve(e->attrs.size());
  for (const Attribute& a : e->attrs) names.push_back(a.name);
  return names;
}

}  // namespace dom
