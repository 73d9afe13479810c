#include "shell/command_args.h"

#include <charconv>

namespace shell {

namespace {

std::unexpected<std::string> missing_argument(std::string_view key) {
  return base::fail("missing argument " + std::string(key));
}

std::unexpected<std::string> invalid_argument(std::string_view key, std::string_view why) {
  return base::fail("invalid argument " + std::string(key) + ": " + std::string(why));
}

// The value of a JSON number written as a plain integer, when it fits.
std::optional<int64_t> plain_json_integer(const base::JsonValue& v) {
  if (v.kind != base::JsonValue::Kind::Number) return std::nullopt;
  const std::string& t = v.number_text;
  if (t.find_first_of(".eE") != std::string::npos) return std::nullopt;
  int64_t out = 0;
  auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), out);
  if (ec != std::errc() || ptr != t.data() + t.size()) return std::nullopt;
  return out;
}

}  // namespace

const base::JsonValue* CommandArgs::value(std::string_view key) const {
  const base::JsonValue* v = any_value(key);
  return v && !v->is_null() ? v : nullptr;
}

const base::JsonValue* CommandArgs::any_value(std::string_view key) const {
  if (!object_ || !object_->is_object()) return nullptr;
  return object_->find(key);
}

base::Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view key) const {
  const base::JsonValue* v = value(key);
  if (!v) return std::optional<std::string>();
  if (!v->is_string()) return invalid_argument(key, "expected a string");
  return std::optional<std::string>(v->string);
}

base::Result<std::string> CommandArgs::string(std::string_view key) const {
  auto v = optional_string(key);
  if (!v) return std::unexpected(v.error());
  if (!*v) return missing_argument(key);
  return std::move(**v);
}

base::Result<std::optional<bool>> CommandArgs::optional_boolean(std::string_view key) const {
  const base::JsonValue* v = value(key);
  if (!v) return std::optional<bool>();
  if (v->kind != base::JsonValue::Kind::Bool) return invalid_argument(key, "expected a boolean");
  return std::optional<bool>(v->boolean);
}

base::Result<bool> CommandArgs::boolean(std::string_view key) const {
  auto v = optional_boolean(key);
  if (!v) return std::unexpected(v.error());
  if (!*v) return missing_argument(key);
  return **v;
}

base::Result<std::optional<int64_t>> CommandArgs::optional_i64(std::string_view key) const {
  const base::JsonValue* v = value(key);
  if (!v) return std::optional<int64_t>();
  std::optional<int64_t> n = plain_json_integer(*v);
  if (!n) return invalid_argument(key, "expected a 64-bit integer");
  return n;
}

base::Result<int64_t> CommandArgs::i64(std::string_view key) const {
  auto v = optional_i64(key);
  if (!v) return std::unexpected(v.error());
  if (!*v) return missing_argument(key);
  return **v;
}

base::Result<std::optional<uint32_t>> CommandArgs::optional_u32(std::string_view key) const {
  const base::JsonValue* v = value(key);
  if (!v) return std::optional<uint32_t>();
  std::optional<int64_t> n = plain_json_integer(*v);
  if (!n || *n < 0 || *n > 4294967295LL) return invalid_argument(key, "expected an unsigned 32-bit integer");
  return std::optional<uint32_t>(static_cast<uint32_t>(*n));
}

base::Result<uint32_t> CommandArgs::u32(std::string_view key) const {
  auto v = optional_u32(key);
  if (!v) return std::unexpected(v.error());
  if (!*v) return missing_argument(key);
  return **v;
}

base::Result<std::optional<double>> CommandArgs::optional_real(std::string_view key) const {
  const base::JsonValue* v = value(key);
  if (!v) return std::optional<double>();
  if (v->kind != base::JsonValue::Kind::Number) return invalid_argument(key, "expected a number");
  return std::optional<double>(v->number);
}

base::Result<double> CommandArgs::real(std::string_view key) const {
  auto v = optional_real(key);
  if (!v) return std::unexpected(v.error());
  if (!*v) return missing_argument(key);
  return **v;
}

}  // namespace shell
