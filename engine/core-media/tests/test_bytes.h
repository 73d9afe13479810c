#pragma once
// Reading test files as bytes, shared by the decoder tests.
#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/file.h"

namespace media_test {

// The file's bytes; empty when it cannot be read.
inline std::vector<uint8_t> read_bytes(const std::filesystem::path& path) {
  auto text = base::read_file(path.string());
  return text ? std::vector<uint8_t>(text->begin(), text->end()) : std::vector<uint8_t>();
}

}  // namespace media_test
