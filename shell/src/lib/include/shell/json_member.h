#pragma once
// Lenient reads of documents from elsewhere (feeds, the maker's service):
// a member that is missing, or not of the kind asked for, reads as absent.
#include <string>
#include <string_view>

#include "base/json.h"

namespace shell {

// The string member `key` of an object, or nullptr (also for a non-object).
const std::string* string_member(const base::JsonValue& object, std::string_view key);

}  // namespace shell
