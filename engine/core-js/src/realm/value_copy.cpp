// Deep copies of script values restricted to a list of keys (JSON.stringify
// with a property list, structured data): Arrays and ordinary objects are
// copied, every other value is shared. The walk keeps its own stack, so the
// depth of the input never decides native stack use, and a visited map, so
// shared parts are copied once and a cycle either comes out as the same
// cycle or is refused.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "js/builtins.h"
#include "js/object.h"

namespace js {

namespace {

bool is_copied_container(const Value& v) { return v.is_array() || v.is_object(); }

struct CopyFrame {
  Value source;
  Value copy;
  size_t next = 0;
};

}  // namespace

Completion deep_copy_value(const Value& value, std::span<const std::string> allowed_keys, CopyCycles cycles) {
  if (!is_copied_container(value)) return Completion::normal(value);
  std::unordered_map<const HeapCell*, Value> copies;
  std::unordered_set<const HeapCell*> on_path;
  std::vector<CopyFrame> stack;
  auto open = [&](const Value& source) {
    Value copy = source.is_array() ? Value::new_array({}) : Value::new_object();
    copies.emplace(source.cell(), copy);
    on_path.insert(source.cell());
    stack.push_back({source, copy, 0});
    return copy;
  };
  auto allowed = [&](const std::string& key) {
    return is_public_key(key) && std::find(allowed_keys.begin(), allowed_keys.end(), key) != allowed_keys.end();
  };
  Value root = open(value);
  while (!stack.empty()) {
    CopyFrame& frame = stack.back();
    const Value* child = nullptr;
    const std::string* key = nullptr;
    if (frame.source.is_array()) {
      const std::vector<Value>& items = frame.source.array_data()->items;
      if (frame.next < items.size()) child = &items[frame.next++];
    } else {
      const auto& entries = frame.source.props()->entries;
      while (frame.next < entries.size() && !allowed(entries[frame.next].first)) ++frame.next;
      if (frame.next < entries.size()) {
        key = &entries[frame.next].first;
        child = &entries[frame.next].second;
        ++frame.next;
      }
    }
    if (!child) {
      on_path.erase(frame.source.cell());
      stack.pop_back();
      continue;
    }
    Value copied = *child;
    if (is_copied_container(*child)) {
      if (on_path.contains(child->cell()) && cycles == CopyCycles::Refuse)
        return throw_error("TypeError: Converting circular structure to JSON");
      if (auto done = copies.find(child->cell()); done != copies.end()) copied = done->second;
      else {
        Value parent_copy = frame.copy;
        const std::string* parent_key = key;
        copied = open(*child);  // `frame` may move: the parent was read first
        if (parent_copy.is_array()) parent_copy.array_data()->items.push_back(std::move(copied));
        else set_property(parent_copy, *parent_key, std::move(copied));
        continue;
      }
    }
    if (frame.copy.is_array()) frame.copy.array_data()->items.push_back(std::move(copied));
    else set_property(frame.copy, *key, std::move(copied));
  }
  return Completion::normal(root);
}

}  // namespace js
