#pragma once
// Environment switches (OMBRIX_*). A switch is read once per process, the first
// time it is asked for, and kept; an absent or non-UTF-8 value counts as off.
// The few switches that must be read on every use go through env_value_now.
#include <optional>
#include <string>

namespace base {

// The kept value of the variable, or nullopt when absent or not valid UTF-8.
const std::optional<std::string>& env_value(const char* name);

// True when the variable is present with a valid UTF-8 value (any value).
bool env_flag(const char* name);

// Reads the variable afresh on every call; same off rules as env_value.
std::optional<std::string> env_value_now(const char* name);

}  // namespace base
