#pragma once
// A list of result records as one JSON array.
#include <string>
#include <vector>

namespace storage {

// `write` gives the JSON text of one record.
template <class T, class Write>
std::string json_list(const std::vector<T>& items, Write write) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += ',';
    out += write(items[i]);
  }
  return out + "]";
}

// Records that write themselves with `to_json`.
template <class Record>
std::string json_list(const std::vector<Record>& records) {
  return json_list(records, [](const Record& r) { return r.to_json(); });
}

}  // namespace storage
