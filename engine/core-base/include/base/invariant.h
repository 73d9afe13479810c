#pragma once
// A broken internal invariant stops the program with its message. These checks
// stay on in every build: they guard indices and states the engine relies on.
#include <string_view>

namespace base {

[[noreturn]] void invariant_failed(std::string_view message);

inline void check(bool condition, std::string_view message) {
  if (!condition) [[unlikely]]
    invariant_failed(message);
}

}  // namespace base
