#pragma once
// Reads a fixed record from JSON: an object (unknown keys skipped, a known key
// twice refused) or an array of exactly the record's fields in order. Error
// texts follow the JSON reader's usual forms: "duplicate field `k`",
// "missing field `k`", "invalid type: F, expected E", "invalid length N,
// expected struct R with M elements".
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace tabs {

struct RecordField {
  std::string_view name;
  bool required;
};

// The value of each field in `fields` order, nullptr for an absent optional one.
base::Result<std::vector<const base::JsonValue*>> read_record(const base::JsonValue& value, std::string_view record,
                                                              std::span<const RecordField> fields);

// "invalid type: <what was found>, expected <expected>".
std::string invalid_type(const base::JsonValue& found, std::string_view expected);

base::Result<bool> read_bool(const base::JsonValue& v);
base::Result<double> read_f64(const base::JsonValue& v);
base::Result<std::string> read_string(const base::JsonValue& v);

}  // namespace tabs
