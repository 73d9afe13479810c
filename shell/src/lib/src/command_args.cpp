/*
 * Reads typed values out of a command's JSON arguments and words the refusals. Optional readers
 * look a key up through value(), which folds null into absent; required readers use any_value(),
 * so a null reaches the kind check and is refused as a mismatch, while an absent key goes to
 * missing(). Whole numbers are parsed from the number's text by json_i64, which json_u32 narrows.
 * Errors pass through refuse(), so they share one prefix.
 */
#include "shell/command_args.h"

#include <charconv>

namespace shell {

namespace {

std::string_view json_type_name(base::JsonValue::Kind kind) {
  switch (kind) {
    case base::JsonValue::Kind::Null: return "null";
    case base::JsonValue::Kind::Bool: return "boolean";
    case base::JsonValue::Kind::Number: return "number";
    case base::JsonValue::Kind::String: return "string";
    case base::JsonValue::Kind::Array: return "array";
    case base::JsonValue::Kind::Object: return "object";
  }
  return "value";
}

}  // namespace

// A number is quoted as written because its type alone would not explain the refusal: asking for
// i64, 1.5 gives "expected i64, found 1.5", while true gives "expected i64, found boolean".
std::string kind_mismatch(std::string_view kind, const base::JsonValue& found) {
  std::string out = "expected " + std::string(kind) + ", found ";
  out += found.kind == base::JsonValue::Kind::Number ? std::string_view(found.number_text) : json_type_name(found.kind);
  return out;
}

std::string state_not_managed(std::string_view key, std::string_view command) {
  return "state not managed for field `" + std::string(key) + "` on command `" + std::string(command) + "`";
}

// Works on the text, not the parsed double, so integers beyond 2^53 stay exact.
std::optional<int64_t> json_i64(const base::JsonValue& v) {
  if (v.kind != base::JsonValue::Kind::Number) return std::nullopt;
  const std::string& t = v.number_text;
  // 1.0 and 1e3 are refused here although their values are whole.
  if (t.find_first_of(".eE") != std::string::npos) return std::nullopt;
  int64_t out = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  // Refuses overflow, such as 9223372036854775808, and text that is not used up to its end.
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return out;
}

std::optional<uint32_t> json_u32(const base::JsonValue& v) {
  std::optional<int64_t> n = json_i64(v);
  // 4294967295 passes; 4294967296 and -1 do not. Reading as i64 first keeps the cast below from
  // wrapping.
  if (!n || *n < 0 || *n > 4294967295LL) return std::nullopt;
  return static_cast<uint32_t>(*n);
}

std::unexpected<std::string> CommandArgs::refuse(std::string_view key, std::string_view reason) const {
  return base::fail("invalid args `" + std::string(key) + "` for command `" + command_ + "`: " + std::string(reason));
}

// For key url and command open the reason reads "command open missing required key url", after the
// prefix refuse() adds.
std::unexpected<std::string> CommandArgs::missing(std::string_view key) const {
  return refuse(key, "command " + command_ + " missing required key " + std::string(key));
}

const base::JsonValue* CommandArgs::value(std::string_view key) const {
  const base::JsonValue* v = any_value(key);
  return v && !v->is_null() ? v : nullptr;
}

const base::JsonValue* CommandArgs::any_value(std::string_view key) const {
  // Without an object every key counts as absent, so optional readers succeed with nothing and
  // required ones report a missing key.
  if (!object_ || !object_->is_object()) return nullptr;
  return object_->find(key);
}

base::Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
  const base::JsonValue* v = value(key);
  // Success holding an empty optional, which callers must tell apart from an error.
  if (!v) return std::optional<std::string>();
  if (!v->is_string()) return refuse(key, kind_mismatch("string", *v));
  return std::optional<std::string>(v->string);
}

base::Result<std::string> CommandArgs::string(std::string_view key) const {
  // With value() here, a null would be reported as a missing key instead of "expected string,
  // found null".
  const base::JsonValue* v = any_value(key);
  if (!v) return missing(key);
  if (!v->is_string()) return refuse(key, kind_mismatch("string", *v));
  return v->string;
}

base::Result<std::optional<bool>> CommandArgs::optional_boolean(std::string_view key) const {
  const base::JsonValue* v = value(key);
  if (!v) return std::optional<bool>();
  if (v->kind != base::JsonValue::Kind::Bool) return refuse(key, kind_mismatch("boolean", *v));
  return std::optional<bool>(v->boolean);
}

base::Result<bool> CommandArgs::boolean(std::string_view key) const {
  const base::JsonValue* v = any_value(key);
  if (!v) return missing(key);
  if (v->kind != base::JsonValue::Kind::Bool) return refuse(key, kind_mismatch("boolean", *v));
  return v->boolean;
}

base::Result<std::optional<int64_t>> CommandArgs::optional_i64(std::string_view key) const {
  const base::JsonValue* v = value(key);
  if (!v) return std::optional<int64_t>();
  std::optional<int64_t> n = json_i64(*v);
  // A number of the right kind but out of range ends here too, with its digits in the message.
  if (!n) return refuse(key, kind_mismatch("i64", *v));
  return n;
}

base::Result<int64_t> CommandArgs::i64(std::string_view key) const {
  const base::JsonValue* v = any_value(key);
  if (!v) return missing(key);
  std::optional<int64_t> n = json_i64(*v);
  if (!n) return refuse(key, kind_mismatch("i64", *v));
  return *n;
}

base::Result<std::optional<uint32_t>> CommandArgs::optional_u32(std::string_view key) const {
  const base::JsonValue* v = value(key);
  if (!v) return std::optional<uint32_t>();
  std::optional<uint32_t> n = json_u32(*v);
  // A negative number is named as sent: "expected u32, found -1".
  if (!n) return refuse(key, kind_mismatch("u32", *v));
  return n;
}

base::Result<uint32_t> CommandArgs::u32(std::string_view key) const {
  const base::JsonValue* v = any_value(key);
  if (!v) return missing(key);
  std::optional<uint32_t> n = json_u32(*v);
  if (!n) return refuse(key, kind_mismatch("u32", *v));
  return *n;
}

base::Result<std::optional<double>> CommandArgs::optional_real(std::string_view key) const {
  const base::JsonValue* v = value(key);
  if (!v) return std::optional<double>();
  if (v->kind != base::JsonValue::Kind::Number) return refuse(key, kind_mismatch("number", *v));
  return std::optional<double>(v->number);
}

base::Result<double> CommandArgs::real(std::string_view key) const {
  const base::JsonValue* v = any_value(key);
  if (!v) return missing(key);
  if (v->kind != base::JsonValue::Kind::Number) return refuse(key, kind_mismatch("number", *v));
  return v->number;
}

// One wrong element refuses the whole list, and the message names that element: ["a",2] gives
// "expected string, found 2". An empty array is a valid, empty list.
base::Result<std::vector<std::string>> CommandArgs::string_list(std::string_view key) const {
  const base::JsonValue* v = any_value(key);
  if (!v) return missing(key);
  if (!v->is_array()) return refuse(key, kind_mismatch("array", *v));
  std::vector<std::string> out;
  out.reserve(v->array.size());
  for (const base::JsonValue& e : v->array) {
    if (!e.is_string()) return refuse(key, kind_mismatch("string", e));
    out.push_back(e.string);
  }
  return out;
}

// Hands out a pointer, not a copy, so the arguments object must outlive its use.
base::Result<const base::JsonValue*> CommandArgs::any(std::string_view key) const {
  const base::JsonValue* v = any_value(key);
  if (!v) return missing(key);
  return v;
}

// The result follows the order of fields, whatever order the object has: for fields x and y,
// {"y":2,"z":0,"x":1} gives pointers to 1 and 2. The pointers refer into the arguments object and
// last no longer than it does.
base::Result<std::vector<const base::JsonValue*>> CommandArgs::optional_record(
    std::string_view key, std::span<const std::string_view> fields, bool fields_required) const {
  const base::JsonValue* v = value(key);
  std::vector<const base::JsonValue*> out;
  if (!v) return out;
  if (v->is_array()) {
    // The array form needs the exact length even when fields_required is false, since position
    // alone tells which field a value belongs to.
    if (v->array.size() != fields.size())
      return refuse(key, "invalid length " + std::to_string(v->array.size()) + ", expected " +
                             std::to_string(fields.size()) + " elements");
    for (const base::JsonValue& e : v->array) out.push_back(&e);
    return out;
  }
  if (!v->is_object()) return refuse(key, kind_mismatch("object", *v));
  // One slot per field; nullptr means not seen yet.
  out.assign(fields.size(), nullptr);
  for (const base::JsonMember& m : v->object) {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (m.first != fields[i]) continue;
      // A field sent as null also fills its slot, so a second one is still a duplicate.
      if (out[i]) return refuse(key, "duplicate field `" + std::string(fields[i]) + "`");
      out[i] = &m.second;
    }
  }
  // Checked only after all members are read, as they may come in any order. When fields are not
  // required, a missing one stays nullptr and the caller must test for it.
  if (fields_required)
    for (size_t i = 0; i < fields.size(); ++i)
      if (!out[i]) return refuse(key, "missing field `" + std::string(fields[i]) + "`");
  return out;
}

}  // namespace shell
