#pragma once
// Bytes written as hex text in tests ("0f 09 86", spaces optional).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<uint8_t> hex(std::string_view text) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < text.size();) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
    i += 2;
  }
  return out;
}
