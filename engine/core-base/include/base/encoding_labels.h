#pragma once
// The Encoding Standard's labels (§4.2 "Names and labels"): the name of the
// encoding a label names, for every encoding the standard defines.
#include <optional>
#include <string_view>

namespace base {

// "get an encoding" (Encoding §4.2): the label trimmed of ASCII white space
// and matched in any ASCII case; the encoding's name ("UTF-8", "IBM866",
// "windows-1252", "replacement", ...) or none for an unknown label.
std::optional<std::string_view> encoding_name_for_label(std::string_view label);

}  // namespace base
