#pragma once
// The methods Array.prototype and String.prototype carry as their own
// properties (ECMA-262 §23.1.3, §22.1.3, Annex B.2.2): each written, not
// enumerable, configurable, holding the function the kind's member reads
// hand out, so reflection lists and describes them, and a script that
// replaces or deletes one changes what every array or string reads.
#include <span>
#include <string_view>

#include "js/value.h"

namespace js {

std::span<const std::string_view> array_prototype_member_names();
std::span<const std::string_view> string_prototype_member_names();
// Gives `proto` each named member that `probe`, a value of the kind, reads
// from the built-in tables, marked not enumerable.
void install_prototype_members(const Value& proto, const Value& probe, std::span<const std::string_view> names);
// Whether the name is among the kind's built-in members.
bool names_prototype_member(std::span<const std::string_view> names, std::string_view name);

}  // namespace js
