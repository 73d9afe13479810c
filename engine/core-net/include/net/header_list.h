#pragma once
// Header (name, value) pairs in arrival or sending order; duplicates stay.
#include <string>
#include <utility>
#include <vector>

namespace net {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

}  // namespace net
