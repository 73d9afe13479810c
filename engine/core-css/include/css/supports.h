#pragma once
// Feature queries (@supports and CSS.supports) answered from fixed tables.
#include <string_view>

namespace css {

bool eval_supports(std::string_view condition);
bool supports(std::string_view condition);

}  // namespace css
