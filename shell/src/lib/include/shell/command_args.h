#pragma once
// Decodes a command call's JSON arguments by their camel-case keys. A missing
// key and a null value both mean "absent" for an optional kind; a required
// kind refuses both. Every refusal names the key and the command:
// "invalid args `KEY` for command `COMMAND`: REASON".
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace shell {

class CommandArgs {
 public:
  // `object` is the arguments object; nullptr (or a non-object) holds no arguments.
  CommandArgs(const base::JsonValue* object, std::string_view command) : object_(object), command_(command) {}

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
  // A JSON array of strings.
  base::Result<std::vector<std::string>> string_list(std::string_view key) const;
  // Any JSON value, null included; only a missing key is refused.
  base::Result<const base::JsonValue*> any(std::string_view key) const;
  // An optional record with these fields: an object (every field required,
  // once; other keys ignored) or an array of exactly that many values in
  // field order. Absent: an empty list; else one value per field.
  base::Result<std::vector<const base::JsonValue*>> optional_record(std::string_view key,
                                                                    std::span<const std::string_view> fields,
                                                                    bool fields_required) const;

  // The raw value, or nullptr when absent.
  const base::JsonValue* value(std::string_view key) const;
  // The raw value, JSON null included; nullptr only when the key is absent.
  const base::JsonValue* any_value(std::string_view key) const;

  std::string_view command() const { return command_; }
  // "invalid args `KEY` for command `COMMAND`: REASON".
  std::unexpected<std::string> refuse(std::string_view key, std::string_view reason) const;
  // The refusal of a required key that was not sent.
  std::unexpected<std::string> missing(std::string_view key) const;

 private:
  const base::JsonValue* object_;
  std::string command_;
};

// "expected KIND, found WHAT": WHAT is the value's JSON type, or the number as written.
std::string kind_mismatch(std::string_view kind, const base::JsonValue& found);

// "state not managed for field `KEY` on command `COMMAND`".
std::string state_not_managed(std::string_view key, std::string_view command);

// The whole-number readings of a JSON value, as the argument kinds take them.
std::optional<int64_t> json_i64(const base::JsonValue& v);
std::optional<uint32_t> json_u32(const base::JsonValue& v);

}  // namespace shell
