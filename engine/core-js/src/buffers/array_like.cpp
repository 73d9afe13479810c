// The write-back of an array-like object after an Array built-in worked on a
// copy of its elements: index properties set, the rest of them removed,
// "length" last.
#include "js/buffers.h"
#include "js/object.h"

namespace js {

bool index_property_name(std::string_view name, uint64_t& value) {
  if (!name.empty() && name[0] == '+') name.remove_prefix(1);
  if (name.empty()) return false;
  uint64_t n = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
    auto digit = static_cast<uint64_t>(c - '0');
    if (n > (~uint64_t{0} - digit) / 10) return false;  // past 64 bits
    n = n * 10 + digit;
  }
  value = n;
  return true;
}

void drop_index_properties_from(PropList& props, uint64_t n) {
  std::vector<std::pair<std::string, Value>> removed;  // released after the borrow
  {
    WriteBorrow writing(props.borrow);
    size_t kept = 0;
    for (size_t i = 0; i < props.entries.size(); ++i) {
      uint64_t index;
      if (index_property_name(props.entries[i].first, index) && index >= n)
        removed.push_back(std::move(props.entries[i]));
      else if (kept++ != i)
        props.entries[kept - 1] = std::move(props.entries[i]);
    }
    props.entries.erase(props.entries.begin() + static_cast<std::ptrdiff_t>(kept), props.entries.end());
  }
  // Later entries moved up: every cached position on the thread is stale.
  if (!removed.empty()) bump_ic_epoch();
}

void array_like_write_back(const Value& items, const Value* target) {
  if (!target || !target->is_object() || !items.is_array()) return;
  std::vector<Value> values = items.array_data()->items;
  for (size_t i = 0; i < values.size(); ++i) set_property(*target, std::to_string(i), values[i]);
  drop_index_properties_from(*target->props(), values.size());
  set_property(*target, "length", Value::number(static_cast<double>(values.size())));
}

}  // namespace js
