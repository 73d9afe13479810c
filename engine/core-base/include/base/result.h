#pragma once
// Errors as values: a result or a short lower-case error text.
#include <expected>
#include <string>
#include <string_view>

namespace base {

template <class T>
using Result = std::expected<T, std::string>;

// Shorthand for returning an error text from a function that yields Result<T>.
inline std::unexpected<std::string> fail(std::string_view text) {
  return std::unexpected<std::string>(std::string(text));
}

}  // namespace base
