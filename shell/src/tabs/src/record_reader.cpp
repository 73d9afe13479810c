/*
 * Matches a JSON object or array against a list of field descriptions and returns pointers in
 * field order, so callers pick values by index. The pointers lead into the JSON value passed in,
 * which has to outlive them. read_record checks shape and presence only; the typed readers check
 * each value afterwards, and invalid_type words their errors.
 */
#include "record_reader.h"

#include "base/float_text.h"

namespace tabs {

namespace {

// Judges the spelling, not the value: 5 is an integer, 5.0 and 5e0 are not.
bool is_plain_integer(const base::JsonValue& v) {
  return v.number_text.find_first_of(".eE") == std::string::npos;
}

std::string described(const base::JsonValue& v) {
  using K = base::JsonValue::Kind;
  switch (v.kind) {
    case K::Null: return "null";
    case K::Bool: return std::string("boolean `") + (v.boolean ? "true" : "false") + "`";
    case K::Number:
      return is_plain_integer(v) ? "integer `" + v.number_text + "`" : "floating point `" + base::format_f64(v.number) + "`";
    case K::String: return "string " + base::json_string(v.string);
    case K::Array: return "sequence";
    case K::Object: return "map";
  }
  return "value";
}

}  // namespace

std::string invalid_type(const base::JsonValue& found, std::string_view expected) {
  return "invalid type: " + described(found) + ", expected " + std::string(expected);
}

base::Result<std::vector<const base::JsonValue*>> read_record(const base::JsonValue& value, std::string_view record,
                                                              std::span<const RecordField> fields) {
  std::vector<const base::JsonValue*> out(fields.size(), nullptr);
  const std::string what = "struct " + std::string(record);
  if (value.is_array()) {
    // Has to precede the loop, which indexes the array by the field count. Optional fields need an
    // element here too.
    if (value.array.size() != fields.size())
      return base::fail("invalid length " + std::to_string(value.array.size()) + ", expected " + what + " with " +
                        std::to_string(fields.size()) + " elements");
    for (size_t i = 0; i < fields.size(); ++i) out[i] = &value.array[i];
    return out;
  }
  if (!value.is_object()) return base::fail(invalid_type(value, what));
  for (const base::JsonMember& m : value.object) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (m.first != fields[i].name) continue;
      // A filled slot means the key came before; a null value fills it as well, since the slot
      // holds an address.
      if (out[i]) return base::fail("duplicate field `" + m.first + "`");
      out[i] = &m.second;
    }
  }
  // Runs after the members, so a duplicate is reported before a missing field, and the first
  // missing field in declaration order is named.
  for (size_t i = 0; i < fields.size(); ++i)
    if (!out[i] && fields[i].required) return base::fail("missing field `" + std::string(fields[i].name) + "`");
  return out;
}

base::Result<bool> read_bool(const base::JsonValue& v) {
  if (v.kind != base::JsonValue::Kind::Bool) return base::fail(invalid_type(v, "a boolean"));
  return v.boolean;
}

base::Result<double> read_f64(const base::JsonValue& v) {
  // Integers pass too, as the kind is the same.
  if (v.kind != base::JsonValue::Kind::Number) return base::fail(invalid_type(v, "f64"));
  return v.number;
}

base::Result<std::string> read_string(const base::JsonValue& v) {
  if (!v.is_string()) return base::fail(invalid_type(v, "a string"));
  return v.string;
}

}  // namespace tabs
