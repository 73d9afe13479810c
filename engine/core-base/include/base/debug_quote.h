#pragma once
// Debug quoting of text for diagnostics lines: the text in double quotes, with
// \" \\ \t \r \n \0 escaped and any other control or non-printable character
// written as \u{hex}.
#include <string>
#include <string_view>

namespace base {

std::string debug_quoted(std::string_view utf8);

}  // namespace base
