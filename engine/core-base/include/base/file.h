#pragma once
// Whole-file reads and writes for tools and tests.
#include <string>

#include "base/result.h"

namespace base {

// Reads the file, or standard input when `path` is "-" or empty.
Result<std::string> read_file(const std::string& path);
Result<void> write_file(const std::string& path, std::string_view bytes);

}  // namespace base
