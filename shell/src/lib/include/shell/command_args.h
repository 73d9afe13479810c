#pragma once
// Decodes a command call's JSON arguments by their camel-case keys. A missing
// key and a null value both mean "absent"; required arguments refuse it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace shell {

class CommandArgs {
 public:
  // `object` is the arguments object; nullptr (or a non-object) holds no arguments.
  explicit CommandArgs(const base::JsonValue* object) : object_(object) {}

  base::Result<std::string> string(std::string_view key) const;
  base::Result<std::optional<std::string>> optional_string(std::string_view key) const;
  base::Result<bool> boolean(std::string_view key) const;
  base::Result<std::optional<bool>> optional_boolean(std::string_view key) const;
  // A JSON integer as written: no fraction, no exponent, inside the type's range.
  base::Result<int64_t> i64(std::string_view key) const;
  base::Result<std::optional<int64_t>> optional_i64(std::string_view key) const;
  base::Result<uint32_t> u32(std::string_view key) const;
  base::Result<std::optional<uint32_t>> optional_u32(std::string_view key) const;
  // Any JSON number.
  base::Result<double> real(std::string_view key) const;
  base::Result<std::optional<double>> optional_real(std::string_view key) const;
  // The raw value, or nullptr when absent.
  const base::JsonValue* value(std::string_view key) const;
  // The raw value, JSON null included; nullptr only when the key is absent.
  const base::JsonValue* any_value(std::string_view key) const;

 private:
  const base::JsonValue* object_;
};

}  // namespace shell
