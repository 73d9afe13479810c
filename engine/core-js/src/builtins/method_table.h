#pragma once
// Lookup in the fixed method-name tables of member reads.
#include <cstddef>
#include <string_view>
#include <utility>

namespace js {

// The entry named `name`, or none: a name's length and first byte are
// compared before any other byte, so a miss rarely touches the text.
template <class T, size_t N>
const T* find_method_entry(const std::pair<std::string_view, T> (&table)[N], std::string_view name) {
  if (name.empty()) return nullptr;
  for (const auto& [n, entry] : table)
    if (n.size() == name.size() && n[0] == name[0] && n == name) return &entry;
  return nullptr;
}

}  // namespace js
