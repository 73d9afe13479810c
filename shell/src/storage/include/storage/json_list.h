#pragma once
// A list of result records as one JSON array of their objects.
#include <string>
#include <vector>

namespace storage {

template <class Record>
std::string json_list(const std::vector<Record>& records) {
  std::string out = "[";
  for (size_t i = 0; i < records.size(); ++i) {
    if (i) out += ',';
    out += records[i].to_json();
  }
  out += ']';
  return out;
}

}  // namespace storage
