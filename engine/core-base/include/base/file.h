#pragma once
// Whole-file reads and writes for tools and tests.
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace base {

// Reads the file, or standard input when `path` is "-" or empty.
Result<std::string> read_file(const std::string& path);
// Reads the same way in pieces of at most 1 MiB, handing each to `piece` in order.
Result<void> read_file_pieces(const std::string& path, const std::function<void(std::string_view)>& piece);
Result<void> write_file(const std::string& path, std::string_view bytes);

}  // namespace base
