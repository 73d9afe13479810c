#pragma once
// The built-in filter lists, in the common ad-block filter syntax.
#include <string_view>

namespace shot {

extern const std::string_view kBuiltinNetworkList;
extern const std::string_view kBuiltinHidingList;

}  // namespace shot
